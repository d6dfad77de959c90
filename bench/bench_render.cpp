// Render benchmark: the showcase scene with about 2,000 glowing shots, particle effects, a line
// renderer and the interface, drawn offscreen at 1280x720 with vertical sync off. Prints frames per
// second and where the time goes. Run on two cores as the target asks:
//   env -u DISPLAY SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null taskset -c 0,1 ./bench_render
// Options: --frames N (600), --shots N (2000), --width W --height H (1280x720), --shot FILE.png,
// --finish 0 (hand frames over without waiting for each to be drawn; the default waits, which is
// the steadier measure, except for a game scene in a window, which hands them over as the game's
// buffer swap does), --scale S (the share of the frame the 3D scene is drawn at; the default
// measures the window's default scale and then the full size, or the full size and then half of
// it where that is the default, in the same run).
// --scene NAME draws a scene of the game instead (Boss_3_Phase_3, say): loaded as the game loads it,
// played by the autopilot on an unhurt ship, --warmup S seconds of play first (8) without drawing,
// then the measured frames, each one a frame of play at 1/60 s. Target: 120 fps at the default scale.
// --share S draws into a window instead (on SDL's offscreen driver), the frame at that share of the
// window and stretched into it as the game's menu sets it up (0.7 up to 960 pixels high), each frame
// shown with a buffer swap.
// --skip PASS[,PASS...] leaves parts of each frame out (opaque, shots, sky, stars, see-through, glow,
// lines, sprites, interface, window): what a part costs is the difference to a run without --skip.
// Runs replay the same frames, so under callgrind the instruction counts compare exactly:
//   valgrind --tool=callgrind --instr-atstart=no ./bench_render --scene Boss_3_Phase_3 --share 0.7
//       --frames 60 --scale 1 --skip sky  (one line)
#include "autopilot/Autopilot.hpp"
#include "platform/components.hpp"
#include "platform/input.hpp"
#include "platform/log.hpp"
#include "platform/project.hpp"
#include "platform/random.hpp"
#include "platform/registry.hpp"
#include "platform/sdl/frontend.hpp"
#include "platform/sdl/mesh_data.hpp"
#include "platform/sdl/showcase.hpp"
#include "platform/world.hpp"

#include <sys/resource.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h> // under callgrind (--instr-atstart=no) only the measured frames count
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// "sky,interface" as RenderPass bits; false for a name it does not know
bool ParsePasses(const std::string& list, unsigned& out) {
    static const std::pair<const char*, unsigned> kNames[] = {
        {"opaque", rf::sdl::kPassOpaque},
        {"shots", rf::sdl::kPassShots},
        {"sky", rf::sdl::kPassSky},
        {"stars", rf::sdl::kPassStars},
        {"see-through", rf::sdl::kPassSeeThrough},
        {"glow", rf::sdl::kPassGlow},
        {"lines", rf::sdl::kPassLines},
        {"sprites", rf::sdl::kPassSprites},
        {"interface", rf::sdl::kPassInterface},
        {"window", rf::sdl::kPassWindowStretch},
    };
    out = 0;
    size_t at = 0;
    while (at <= list.size()) {
        const size_t end = std::min(list.find(',', at), list.size());
        const std::string name = list.substr(at, end - at);
        bool known = false;
        for (const auto& [n, bit] : kNames)
            if (name == n) out |= bit, known = true;
        if (!known) return false;
        at = end + 1;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    unsigned skipped = 0;
    int frames = 600, shots = 2000, width = 1280, height = 720;
    int finishArg = -1; // --finish 0 or 1; unset: 1, but 0 for a game scene in a window (as the game does)
    float scale = -1;
    double warmup = 8, share = 0;
    std::string shot, sceneName;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i], v = argv[i + 1];
        if (a == "--frames") frames = std::max(1, std::atoi(v.c_str()));
        else if (a == "--shots") shots = std::max(0, std::atoi(v.c_str()));
        else if (a == "--width") width = std::max(64, std::atoi(v.c_str()));
        else if (a == "--height") height = std::max(64, std::atoi(v.c_str()));
        else if (a == "--shot") shot = v;
        else if (a == "--finish") finishArg = v == "1" ? 1 : 0;
        else if (a == "--scale") scale = float(std::atof(v.c_str()));
        else if (a == "--scene") sceneName = v;
        else if (a == "--warmup") warmup = std::max(0.0, std::atof(v.c_str()));
        else if (a == "--share") share = std::clamp(std::atof(v.c_str()), 0.0, 1.0);
        else if (a == "--skip") {
            if (!ParsePasses(v, skipped)) {
                std::fprintf(stderr, "--skip: passes are opaque, shots, sky, stars, see-through, glow, lines, "
                                     "sprites, interface, window\n");
                return 2;
            }
        } else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            return 2;
        }
    }
    const bool finishEach = finishArg >= 0 ? finishArg == 1 : (sceneName.empty() || share <= 0);
    rf::sdl::FrontendOptions o;
    o.headless = share <= 0;
    o.width = width;
    o.height = height;
    o.vsync = false;
    o.dataDir = RINGFIRE_DATA_DIR;
    o.installDeviceService = false;
    std::string err;
    auto fe = rf::sdl::Frontend::Create(o, err);
    if (!fe) {
        std::fprintf(stderr, "bench_render: %s\n", err.c_str());
        return 1;
    }
    if (share > 0) fe->SetRenderSize(int(width * share), int(height * share));
    fe->SetSkippedPasses(skipped);
    rf::World w;
    w.MakeCurrent();
    // one frame of the world: the showcase animated, or the game's scene played by the autopilot
    std::function<void()> step;
    std::function<int()> liveParticles;
    std::function<bool()> restart = [] { return true; };
    rf::sdl::Showcase s;
    std::optional<rf::Autopilot> pilot;
    rf::Input& input = rf::GlobalInput();
    if (sceneName.empty()) {
        rf::sdl::ShowcaseOptions so;
        so.shots = shots;
        s = rf::sdl::BuildShowcase(w, so);
        step = [&] {
            w.Frame(1.0 / 60);
            s.Animate(w.time().gameTime);
        };
        liveParticles = [&] {
            int live = 0;
            for (auto* p : s.effects) live += int(p->particles().size());
            return live;
        };
    } else {
        // as the game's own start path: its classes, overrides, model bounds, then the scene
        rf::FieldOverride unhurt;
        unhurt.className = "Player_Stats";
        unhurt.field = "Attackable";
        unhurt.value = "false";
        w.overrides().push_back(unhurt);
        if (!rf::LoadProject(w, RINGFIRE_DATA_DIR, err)) {
            std::fprintf(stderr, "bench_render: %s\n", err.c_str());
            return 1;
        }
        rf::sdl::InstallMeshBounds(RINGFIRE_DATA_DIR);
        const int index = w.BuildIndexOf(sceneName);
        if (index < 0) {
            std::fprintf(stderr, "bench_render: no scene named %s in the build list\n", sceneName.c_str());
            return 2;
        }
        w.onInput = [&] { input.Update(w.time().unscaledDeltaTime); };
        step = [&] {
            pilot->Step(w, input);
            w.Frame(1.0 / 60);
        };
        liveParticles = [] { return -1; };
        // each scale plays the same frames: the scene loaded afresh, the same draws, the same pilot
        restart = [&, index]() -> bool {
            rf::GlobalRandom().Seed(1);
            if (!w.LoadSceneNow(index, err)) {
                std::fprintf(stderr, "bench_render: %s\n", err.c_str());
                return false;
            }
            pilot.emplace(rf::AutopilotSkill{}, 1);
            for (int i = 0; i < int(warmup * 60); ++i) step();
            return true;
        };
    }

    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    // By default the window's default scale and then the full size beside it (or, where the default is
    // the full size, half of it), in the same run.
    const float byDefault = fe->defaultSceneScale();
    std::vector<float> scales = {scale};
    if (scale < 0) scales = {byDefault, byDefault < 1 ? 1.f : 0.5f};
    for (const float sc : scales) {
        if (!restart()) return 1;
        fe->SetSceneScale(sc);
        std::vector<double> frameMs;
        double worldMs = 0, renderMs = 0, swapMs = 0;
        // a few frames to warm caches, compile shaders and fill the glyph atlas
        for (int i = 0; i < 10; ++i) {
            step();
            fe->Render(w);
        }
        fe->Finish();
        auto cpuSeconds = [](int who = RUSAGE_SELF) {
            rusage u{};
            getrusage(who, &u);
            return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                   double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
        };
        const double cpu0 = cpuSeconds(), main0 = cpuSeconds(RUSAGE_THREAD);
        const auto start = Clock::now();
        CALLGRIND_START_INSTRUMENTATION;
        double fps = 0;
        for (int i = 0; i < frames; ++i) {
            const auto t0 = Clock::now();
            step();
            if (sceneName.empty()) {
                char label[64];
                std::snprintf(label, sizeof label, "%.0f fps", fps);
                rf::GuiLabel(10, 10, 300, 40, label, 28, {1, 1, 0.6f, 1});
            }
            const auto t1 = Clock::now();
            fe->Render(w);
            const auto shown = Clock::now();
            // like a buffer swap: the frame goes to the rasteriser, which draws it while the next is prepared
            if (share > 0) fe->PollEvents(w, input); // shows the last frame, as the game's loop does
            if (finishEach) fe->Finish();
            else fe->Flush();
            const auto t2 = Clock::now();
            swapMs += ms(t2 - shown);
            worldMs += ms(t1 - t0);
            renderMs += ms(t2 - t1);
            frameMs.push_back(ms(t2 - t0));
            fps = 1000.0 / std::max(frameMs.back(), 1e-3);
        }
        fe->Finish();
        CALLGRIND_STOP_INSTRUMENTATION;
        const double total = ms(Clock::now() - start) / 1000.0;
        const double cpu = cpuSeconds() - cpu0, mainCpu = cpuSeconds(RUSAGE_THREAD) - main0;
        if (!shot.empty() && !fe->Screenshot(shot, err)) std::fprintf(stderr, "screenshot: %s\n", err.c_str());
        std::sort(frameMs.begin(), frameMs.end());
        const rf::sdl::RenderStats& st = fe->stats();
        if (share > 0)
            std::printf("bench_render: a window of %dx%d, the frame laid out at %dx%d and stretched into it%s\n", width,
                        height, fe->width(), fe->height(),
                        fe->presented() ? " (the scene straight into the window, the interface over it there)" : "");
        if (sceneName.empty())
            std::printf("bench_render: %dx%d, the 3D scene at %.2f of that, %d frames, %d shots, %d particles alive\n",
                        width, height, double(sc), frames, shots, liveParticles());
        else
            std::printf("bench_render: %s at %dx%d, the 3D scene at %.2f of that, %d frames after %.0f s of play\n",
                        sceneName.c_str(), width, height, double(sc), frames, warmup);
        const bool atDefault = sc == byDefault;
        std::printf("  %.1f fps (%.2f ms a frame; median %.2f, 95th percentile %.2f)%s\n", frames / total,
                    total * 1000 / frames, frameMs[frameMs.size() / 2], frameMs[frameMs.size() * 95 / 100],
                    skipped                           ? "  (parts of each frame left out)"
                    : sceneName.empty() || !atDefault ? ""
                    : frames / total >= 120           ? "  target 120 at the default scale: met"
                                                      : "  target 120 at the default scale: MISSED");
        std::printf("  world step %.2f ms, render call %.2f ms a frame%s, %.2f ms of it %s\n", worldMs / frames,
                    renderMs / frames, finishEach ? " (waiting for each frame)" : "", swapMs / frames,
                    share > 0 ? "in the buffer swap and the wait" : "in the wait");
        // CPU time of all threads (the rasteriser's included): on a busy machine this is the steadier figure
        std::printf("  %.2f ms of CPU time a frame, all threads (%.2f cores busy); %.2f ms of it on the main thread\n",
                    cpu * 1000 / frames, cpu / total, mainCpu * 1000 / frames);
        std::printf("  last frame: %d meshes drawn, %d culled, %d shots, %d particles, %d line segments, %d interface "
                    "quads, %d draw calls, %d triangles\n",
                    st.meshes, st.culled, st.shots, st.particles, st.lineSegments, st.uiQuads, st.drawCalls,
                    st.triangles);
    }
    return 0;
}
