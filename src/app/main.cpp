// The game executable: windowed by default, --headless for tests, benchmarks and automated play
// (fixed frame time, scripted input, an event trace). See README.md for the command line.
#include "app/presenter.hpp"
#include "platform/components.hpp"
#include "platform/input.hpp"
#include "platform/input_script.hpp"
#include "platform/log.hpp"
#include "platform/paths.hpp"
#include "platform/prefs.hpp"
#include "platform/project.hpp"
#include "platform/random.hpp"
#include "platform/scene.hpp"
#include "platform/services.hpp"
#include "platform/world.hpp"
#include "state/StaticVal.hpp"

#if RINGFIRE_HAS_WINDOW
#include "platform/sdl/audio_openal.hpp"
#include "platform/sdl/mesh_data.hpp"
#endif

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

struct Shot {
    std::string file;
    double at = 0;
    bool done = false;
};

struct Options {
    bool headless = false;
    std::string scene = "0";
    std::optional<double> seconds;
    int fps = 60;
    uint64_t seed = 1;
    std::string dataDir;  // saves and preferences
    std::string gameData; // the game's own data (scenes, templates, sounds)
    std::string inputFile;
    std::string traceFile;
    std::vector<std::string> sets;
    std::vector<Shot> shots;
    uint64_t maxFrames = 0;
    bool checkData = false;
    int width = 1280, height = 720;
    bool fullscreen = false;
};

const char* kUsage = "usage: ringfire [--headless] [--scene NAME|INDEX] [--seconds S] [--fps N] [--seed N]\n"
                     "                [--data-dir DIR] [--game-data DIR] [--input FILE] [--trace FILE]\n"
                     "                [--set [OBJECT/]Class.field=VALUE]... [--screenshot FILE --at S]...\n"
                     "                [--width W] [--height H] [--fullscreen] [--max-frames N] [--check-data]\n";

int Fail(int code, const std::string& msg) {
    std::fprintf(stderr, "ringfire: %s\n", msg.c_str());
    return code;
}

bool ParseNumber(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end && *end == 0;
}

std::string DefaultGameData(const char* argv0) {
    if (const char* env = std::getenv("RINGFIRE_GAME_DATA")) return env;
    std::error_code ec;
    auto exe = std::filesystem::canonical("/proc/self/exe", ec);
    if (!ec) {
        for (auto dir : {exe.parent_path() / "data", exe.parent_path().parent_path() / "share/ringfire/data"})
            if (std::filesystem::exists(dir / "build.json", ec)) return dir.string();
    }
    (void)argv0;
    return RINGFIRE_DATA_DIR;
}

// Parses the command line; returns an error message, empty when fine.
std::string ParseArgs(int argc, char** argv, Options& o) {
    auto need = [&](int& i, const char* flag) -> std::optional<std::string> {
        if (i + 1 >= argc) return std::nullopt;
        (void)flag;
        return std::string(argv[++i]);
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        std::optional<std::string> v;
        double num = 0;
        if (a == "--headless") o.headless = true;
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--check-data") o.checkData = true;
        else if (a == "--help" || a == "-h") return "help";
        else if (a == "--scene" || a == "--seconds" || a == "--fps" || a == "--seed" || a == "--data-dir" ||
                 a == "--game-data" || a == "--input" || a == "--trace" || a == "--set" || a == "--screenshot" ||
                 a == "--at" || a == "--width" || a == "--height" || a == "--max-frames") {
            v = need(i, a.c_str());
            if (!v) return a + " needs a value";
            if (a == "--scene") o.scene = *v;
            else if (a == "--data-dir") o.dataDir = *v;
            else if (a == "--game-data") o.gameData = *v;
            else if (a == "--input") o.inputFile = *v;
            else if (a == "--trace") o.traceFile = *v;
            else if (a == "--set") o.sets.push_back(*v);
            else if (a == "--screenshot") o.shots.push_back({*v, -1, false});
            else {
                if (!ParseNumber(*v, num)) return a + ": '" + *v + "' is not a number";
                if (a == "--seconds") {
                    if (num < 0) return "--seconds must be 0 or more";
                    o.seconds = num;
                } else if (a == "--fps") {
                    if (num < 1 || num > 1000 || num != int(num)) return "--fps must be a whole number from 1 to 1000";
                    o.fps = int(num);
                } else if (a == "--seed") {
                    if (num < 0 || num != double(uint64_t(num))) return "--seed must be a whole number, 0 or more";
                    o.seed = uint64_t(num);
                } else if (a == "--at") {
                    if (o.shots.empty() || o.shots.back().at >= 0) return "--at must follow a --screenshot";
                    if (num < 0) return "--at must be 0 or more";
                    o.shots.back().at = num;
                } else if (a == "--width" || a == "--height") {
                    if (num < 64 || num > 16384) return a + " must be between 64 and 16384";
                    (a == "--width" ? o.width : o.height) = int(num);
                } else if (a == "--max-frames") {
                    if (num < 1) return "--max-frames must be 1 or more";
                    o.maxFrames = uint64_t(num);
                }
            }
        } else {
            return "unknown argument '" + a + "'";
        }
    }
    for (auto& s : o.shots)
        if (s.at < 0) return "--screenshot " + s.file + " needs --at SECONDS";
    return {};
}

// "[OBJECT/]Class.field=VALUE": VALUE is JSON when it parses as JSON, else a string.
std::string ParseSet(const std::string& s, rf::FieldOverride& out) {
    const size_t eq = s.find('=');
    if (eq == std::string::npos) return "--set " + s + ": expected [OBJECT/]Class.field=VALUE";
    std::string lhs = s.substr(0, eq), rhs = s.substr(eq + 1);
    const size_t slash = lhs.rfind('/');
    if (slash != std::string::npos) {
        out.object = lhs.substr(0, slash);
        lhs = lhs.substr(slash + 1);
    }
    const size_t dot = lhs.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 >= lhs.size())
        return "--set " + s + ": expected [OBJECT/]Class.field=VALUE";
    out.className = lhs.substr(0, dot);
    out.field = lhs.substr(dot + 1);
    const rf::ClassInfo* ci = rf::Registry::Get().Find(out.className);
    if (!ci) return "--set " + s + ": no class named '" + out.className + "'";
    if (!ci->FindField(out.field)) return "--set " + s + ": " + out.className + " has no field '" + out.field + "'";
    out.value = rhs;
    return {};
}

} // namespace

int main(int argc, char** argv) {
    Options opt;
    if (std::string err = ParseArgs(argc, argv, opt); !err.empty()) {
        if (err == "help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        std::fputs(kUsage, stderr);
        return Fail(2, err);
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (opt.gameData.empty()) opt.gameData = DefaultGameData(argv[0]);

    if (opt.checkData) {
        std::string err;
        if (!rf::CheckAllScenes(opt.gameData, err)) return Fail(1, err);
        std::printf("all scenes of %s/build.json build\n", opt.gameData.c_str());
        return 0;
    }

    // Saves and preferences.
    rf::DataPaths paths = rf::ResolveDataPaths(opt.dataDir);
    if (!rf::EnsureDir(paths.dataDir) || !rf::EnsureDir(paths.configDir))
        return Fail(1, "cannot create the data folders " + paths.dataDir + " and " + paths.configDir);

    rf::World world;
    world.MakeCurrent();
    if (!opt.traceFile.empty()) {
        std::string err;
        if (!rf::GlobalTracer().Open(opt.traceFile, err)) return Fail(2, err);
    }
    {
        std::string err;
        if (!rf::GlobalPrefs().Open(rf::JoinPath(paths.configDir, "prefs.txt"), err)) rf::Log(err);
        rf::GlobalPrefs().onWrite = [&world](const std::string& key, const std::string& value) {
            rf::TraceFields f;
            f["key"] = key;
            double d = 0;
            if (ParseNumber(value, d)) f["value"] = d;
            else f["value"] = value;
            world.Trace("pref_written", f);
        };
    }
    rf::GlobalRandom().Seed(opt.seed);
    world.SetSaveDir(paths.dataDir);

    for (const std::string& s : opt.sets) {
        rf::FieldOverride ov;
        if (std::string err = ParseSet(s, ov); !err.empty()) return Fail(2, err);
        world.overrides().push_back(std::move(ov));
    }
    {
        std::string err;
        if (!rf::LoadProject(world, opt.gameData, err)) return Fail(1, err);
    }
    int startIndex = world.BuildIndexOf(opt.scene);
    if (startIndex < 0) {
        double num = 0;
        if (ParseNumber(opt.scene, num) && num == int(num) && num >= 0 && num < double(world.buildList().size()))
            startIndex = int(num);
        else return Fail(2, "--scene: no scene named or numbered '" + opt.scene + "' in the build list");
    }

    std::optional<rf::ScriptPlayer> script;
    if (!opt.inputFile.empty()) {
        std::string err;
        auto parsed = rf::ParseInputScript(opt.inputFile, err);
        if (!parsed) return Fail(1, err);
        script.emplace(std::move(*parsed));
    }

    // A window, or an offscreen surface when a headless run takes screenshots.
    std::unique_ptr<rf::Presenter> presenter;
    if (!opt.headless || !opt.shots.empty()) {
        rf::PresenterOptions po;
        po.headless = opt.headless;
        po.width = opt.width;
        po.height = opt.height;
        po.fullscreen = opt.fullscreen;
        po.dataDir = opt.gameData;
        std::string err;
        presenter = rf::CreateSdlPresenter(po, err);
        if (!presenter) {
            if (!opt.headless) return Fail(1, "cannot open the game window: " + err);
            return Fail(1, "cannot render screenshots: " + err);
        }
    }

#if RINGFIRE_HAS_WINDOW
    // Model bounds (the road chains its pieces by them) are needed headless too.
    rf::sdl::InstallMeshBounds(opt.gameData);
    // Sound in the windowed game; without a device it runs silent and says so once.
    std::unique_ptr<rf::sdl::OpenALAudio> audio;
    if (!opt.headless) {
        audio = rf::sdl::OpenALAudio::Open(rf::JoinPath(opt.gameData, "sounds"));
        rf::SetAudioEngine(audio.get());
    }
#endif
    world.onAudio = [] {
        if (auto* a = rf::CurrentAudio()) a->Update();
    };

    rf::Input& input = rf::GlobalInput();
    world.onInput = [&] { input.Update(world.time().unscaledDeltaTime); };

    {
        std::string err;
        if (!world.LoadSceneNow(startIndex, err)) return Fail(1, err);
    }

    const double fixedDt = 1.0 / opt.fps;
    float lastHealth = -1;
    std::vector<rf::ScriptEvent> due;
    bool quit = false;
    while (!quit && !g_stop) {
        if (presenter && !presenter->PollEvents(world, input)) break;
        if (script) {
            due.clear();
            script->Due(world.time().gameTime, world.time().realTime, due);
            for (const rf::ScriptEvent& e : due) {
                using V = rf::ScriptEvent::Verb;
                rf::TraceFields f;
                switch (e.verb) {
                case V::Press: input.SetButton(rf::InputSource::Script, e.name, true); break;
                case V::Release: input.SetButton(rf::InputSource::Script, e.name, false); break;
                case V::Axis: input.SetAxis(rf::InputSource::Script, e.name, e.value, false); break;
                case V::Click: world.QueueClick(e.name); break;
                case V::Tap:
                    if (presenter) presenter->Tap(world, input, e.x, e.y);
                    else
                        rf::LogOnce("tap: taps need the window's picking (a window, or --screenshot in headless runs)");
                    break;
                case V::Quit: quit = true; break;
                }
                f["line"] = e.line;
                f["name"] = e.name;
                if (e.verb == V::Axis) f["value"] = e.value;
                if (e.verb == V::Tap) {
                    f["x"] = e.x;
                    f["y"] = e.y;
                }
                static const char* verbs[] = {"press", "release", "axis", "click", "tap", "quit"};
                f["verb"] = verbs[int(e.verb)];
                world.Trace("input", f);
            }
            if (quit) break;
        }
        const double dt = opt.headless ? fixedDt : presenter->FrameTime();
        world.Frame(dt);
        if (!world.fatalError().empty()) return Fail(1, world.fatalError());
        if (rf::StaticVal::playerhealth != lastHealth) {
            lastHealth = rf::StaticVal::playerhealth;
            world.Trace("player_health", {{"value", lastHealth}});
        }
        if (presenter) {
            presenter->Render(world);
            for (Shot& s : opt.shots) {
                if (s.done || world.time().gameTime + 1e-9 < s.at) continue;
                s.done = true;
                std::string err;
                if (!presenter->Screenshot(s.file, err)) rf::Log("screenshot " + s.file + ": " + err);
                else world.Trace("screenshot", {{"file", s.file}});
            }
        }
        if (rf::Device().quitRequested) break;
        if (opt.seconds && world.time().gameTime + 1e-9 >= *opt.seconds) break;
        if (opt.maxFrames && world.time().frame >= opt.maxFrames) break;
    }
    world.Trace("exit");
    rf::GlobalTracer().Close();
    return 0;
}
