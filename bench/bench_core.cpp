// Per-frame cost of the engine's core loop (objects, behaviours, physics steps, contacts) with
// pools of bullets flying at the camera, and the cost of building a phase scene from data.
// Beside each engine figure it prints the same workload written by hand as structure-of-arrays loops
// (the floor the engine's per-object cost is measured against).
// Prints its figures; run a release build: ./build/bench_core [frames [bullets]]. Given a bullet
// count it measures only that size, straight, engine then by hand, with nothing else in the run.
// Beside the times it prints the user-space instructions per bullet and frame of the measured frames
// (warm-up excluded), from the processor's counter where the kernel offers one; on machines without
// one (most virtual machines) run it under callgrind, which counts them instead:
//   valgrind --tool=callgrind ./build/bench_core 300
// (each measured part is dumped as its own profile part and read back from the working directory).
#include "platform/components.hpp"
#include "platform/project.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"
#include "platform/world.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#if defined(__linux__)
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#define RF_BENCH_PERF 1
#endif
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define RF_BENCH_CALLGRIND 1
#endif

namespace rf {

// A pooled bullet: flies toward the camera along its own axes, straight or turning about the
// stage's forward axis (a spiral), and goes back to the far end once it passes the camera.
class BenchBullet : public Behaviour {
public:
    float speed = 45;
    float spin = 0; // degrees a second about the world forward axis
    void OnFixedStep() override {
        GameObject* o = gameObject();
        const float step = world().time().fixedDeltaTime;
        if (spin != 0) {
            const Vec3 p = o->localPosition();
            const float a = glm::radians(spin * step);
            const float c = std::cos(a), s = std::sin(a);
            o->SetLocalPosition(Vec3(p.x * c - p.y * s, p.x * s + p.y * c, p.z - speed * step));
        } else {
            o->Translate(Vec3(0, 0, -speed * step));
        }
        if (o->localPosition().z <= -15) {
            Vec3 p = o->localPosition();
            p.z += 115;
            o->SetLocalPosition(p);
        }
    }
};

class BenchTarget : public Behaviour {
public:
    int hits = 0;
    void OnContactEnter(GameObject*) override { ++hits; }
};

RF_CLASS(BenchBullet) { c.Field("speed", &BenchBullet::speed).Field("spin", &BenchBullet::spin); }
RF_CLASS(BenchTarget) {}

} // namespace rf

using namespace rf;
using Clock = std::chrono::steady_clock;

namespace {

// User-space instructions retired between Start and Stop: the processor's counter, or callgrind's
// count when running under it; neither: Available() is false and Why() says what was missing.
class InstructionCounter {
public:
    InstructionCounter() {
#ifdef RF_BENCH_CALLGRIND
        if (RUNNING_ON_VALGRIND) {
            callgrind_ = true;
            return;
        }
#endif
#ifdef RF_BENCH_PERF
        perf_event_attr a{};
        a.type = PERF_TYPE_HARDWARE;
        a.size = sizeof(a);
        a.config = PERF_COUNT_HW_INSTRUCTIONS;
        a.disabled = 1;
        a.exclude_kernel = 1;
        a.exclude_hv = 1;
        fd_ = int(syscall(SYS_perf_event_open, &a, 0, -1, -1, 0));
        if (fd_ < 0) why_ = std::string("no instruction counter (perf_event_open: ") + std::strerror(errno) + ")";
#else
        why_ = "no instruction counter on this system";
#endif
    }
    ~InstructionCounter() {
#ifdef RF_BENCH_PERF
        if (fd_ >= 0) close(fd_);
#endif
    }
    InstructionCounter(const InstructionCounter&) = delete;
    InstructionCounter& operator=(const InstructionCounter&) = delete;

    bool Available() const { return callgrind_ || fd_ >= 0; }
    const std::string& Why() const { return why_; }

    void Start() {
#ifdef RF_BENCH_CALLGRIND
        if (callgrind_) {
            CALLGRIND_ZERO_STATS;
            return;
        }
#endif
#ifdef RF_BENCH_PERF
        if (fd_ >= 0) {
            ioctl(fd_, PERF_EVENT_IOC_RESET, 0);
            ioctl(fd_, PERF_EVENT_IOC_ENABLE, 0);
        }
#endif
    }
    // The count since Start; -1 when there is none.
    double Stop() {
#ifdef RF_BENCH_CALLGRIND
        if (callgrind_) {
            CALLGRIND_DUMP_STATS;
            return ReadDump(++dumps_);
        }
#endif
#ifdef RF_BENCH_PERF
        if (fd_ >= 0) {
            ioctl(fd_, PERF_EVENT_IOC_DISABLE, 0);
            uint64_t n = 0;
            if (read(fd_, &n, sizeof(n)) == ssize_t(sizeof(n))) return double(n);
        }
#endif
        return -1;
    }

private:
    // Callgrind writes each dump as callgrind.out.PID.PART (its default name) with a totals line.
    double ReadDump([[maybe_unused]] int part) {
#ifdef RF_BENCH_PERF
        std::ifstream in("callgrind.out." + std::to_string(getpid()) + "." + std::to_string(part));
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("totals:", 0) == 0) return std::atof(line.c_str() + 7);
#endif
        why_ = "callgrind's dump not found in the working directory (its default output name is needed)";
        callgrind_ = false;
        return -1;
    }

    int fd_ = -1;
    bool callgrind_ = false;
    int dumps_ = 0;
    std::string why_;
};

InstructionCounter& Counter() {
    static InstructionCounter c;
    return c;
}

// One measured workload: milliseconds a frame, and instructions per bullet and frame (-1: not counted).
struct Figures {
    double ms = 0;
    double insPerBullet = -1;
    int hits = 0;
};

// Times `frames` calls of frame() and counts their instructions.
template <class F> Figures Measure(int n, int frames, F&& frame) {
    Figures f;
    Counter().Start();
    const auto t0 = Clock::now();
    for (int i = 0; i < frames; ++i) frame();
    const auto t1 = Clock::now();
    const double ins = Counter().Stop();
    f.ms = std::chrono::duration<double, std::milli>(t1 - t0).count() / frames;
    if (ins >= 0) f.insPerBullet = ins / (double(frames) * double(n));
    return f;
}

std::string InsText(double v) {
    if (v < 0) return "-";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

} // namespace

static Figures MeasureFrames(int n, bool spiral, int frames) {
    World w;
    w.MakeCurrent();
    w.SetLayers({"Default", "PlayerBullet", "Player", "Boss"}, {{"PlayerBullet", "PlayerBullet"}});
    // objects are built hidden so that their colliders read their layer when first shown
    GameObject* ship = w.CreateObject("Player");
    ship->SetActive(false);
    ship->SetPosition(Vec3(0, -3, 0));
    auto* sc = w.AddComponent<SphereCollider>(ship);
    sc->layer = "Player";
    auto* shipHits = w.AddComponent<BenchTarget>(ship);
    GameObject* boss = w.CreateObject("Boss");
    boss->SetActive(false);
    boss->SetPosition(Vec3(0, 0, 80));
    auto* bc = w.AddComponent<BoxCollider>(boss);
    bc->layer = "Boss";
    bc->size = Vec3(8, 6, 4);
    auto* bossHits = w.AddComponent<BenchTarget>(boss);
    ship->SetActive(true);
    boss->SetActive(true);
    GameObject* pool = w.CreateObject("Pool");
    for (int i = 0; i < n; ++i) {
        GameObject* b = w.CreateObject("Bullet", pool);
        const float a = float(i) * 2.399963f; // golden angle: an even spread over the ring
        const float r = 1.0f + float(i % 7) * 0.6f;
        b->SetLocalPosition(Vec3(r * std::cos(a), r * std::sin(a), -15.f + 115.f * float(i) / float(n)));
        b->SetActive(false);
        auto* col = w.AddComponent<SphereCollider>(b);
        col->layer = "PlayerBullet";
        col->radius = 0.3f;
        auto* bb = w.AddComponent<BenchBullet>(b);
        bb->spin = spiral ? 90.f : 0.f;
        b->SetActive(true);
    }
    const double dt = 1.0 / 60;
    for (int i = 0; i < 60; ++i) w.Frame(dt); // warm up: caches, sorted sweep order
    Figures f = Measure(n, frames, [&] { w.Frame(dt); });
    f.hits = shipHits->hits + bossHits->hits;
    return f;
}

// The same workload by hand: positions and radii in flat arrays, one loop moving the bullets at the
// physics step and one testing them against the ship (sphere) and the boss (box, no rotation), with
// the same enter-once bookkeeping a trigger pair needs.
static Figures MeasureHandWritten(int n, bool spiral, int frames) {
    const size_t m = static_cast<size_t>(n);
    std::vector<float> x(m), y(m), z(m);
    std::vector<uint8_t> inShip(m, 0), inBoss(m, 0);
    for (int i = 0; i < n; ++i) {
        const float a = float(i) * 2.399963f;
        const float r = 1.0f + float(i % 7) * 0.6f;
        x[size_t(i)] = r * std::cos(a);
        y[size_t(i)] = r * std::sin(a);
        z[size_t(i)] = -15.f + 115.f * float(i) / float(n);
    }
    const float speed = 45, radius = 0.3f, shipR = 0.5f;
    const float shipY = -3, bossZ = 80, bhx = 4, bhy = 3, bhz = 2;
    const double step = 0.02, dt = 1.0 / 60;
    double acc = 0;
    int count = 0;
    auto frame = [&] {
        acc += dt;
        while (acc + 1e-9 >= step) {
            acc -= step;
            const float s = float(step);
            if (spiral) {
                const float a = glm::radians(90.f * s);
                const float c = std::cos(a), sn = std::sin(a);
                for (int i = 0; i < n; ++i) {
                    const float px = x[size_t(i)], py = y[size_t(i)];
                    x[size_t(i)] = px * c - py * sn;
                    y[size_t(i)] = px * sn + py * c;
                }
            }
            for (int i = 0; i < n; ++i) {
                float pz = z[size_t(i)] - speed * s;
                if (pz <= -15) pz += 115;
                z[size_t(i)] = pz;
            }
            for (int i = 0; i < n; ++i) {
                const float dx = x[size_t(i)], dy = y[size_t(i)] - shipY, dz = z[size_t(i)];
                const float rr = radius + shipR;
                const uint8_t inS = (dx * dx + dy * dy + dz * dz) <= rr * rr;
                const float ox = std::max(std::fabs(x[size_t(i)]) - bhx, 0.f);
                const float oy = std::max(std::fabs(y[size_t(i)]) - bhy, 0.f);
                const float oz = std::max(std::fabs(z[size_t(i)] - bossZ) - bhz, 0.f);
                const uint8_t inB = (ox * ox + oy * oy + oz * oz) <= radius * radius;
                count += (inS & !inShip[size_t(i)]) + (inB & !inBoss[size_t(i)]);
                inShip[size_t(i)] = inS;
                inBoss[size_t(i)] = inB;
            }
        }
    };
    for (int i = 0; i < 60; ++i) frame();
    Figures f = Measure(n, frames, frame);
    f.hits = count;
    return f;
}

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(60, std::atoi(argv[1])) : 3000;
    SetLogQuiet(true);
    const bool counted = Counter().Available();
    if (argc > 2) {
        const int n = std::max(1, std::atoi(argv[2]));
        const bool handOnly = argc > 3 && std::string(argv[3]) == "hand";
        const Figures e = handOnly ? Figures{} : MeasureFrames(n, false, frames);
        const Figures h = handOnly ? MeasureHandWritten(n, false, frames) : Figures{};
        std::printf("%d bullets, %d frames: engine %.4f ms/frame, by hand %.4f ms/frame\n", n, frames, e.ms, h.ms);
        if (counted)
            std::printf("instructions per bullet and frame: engine %s, by hand %s\n", InsText(e.insPerBullet).c_str(),
                        InsText(h.insPerBullet).c_str());
        else std::printf("instructions: %s\n", Counter().Why().c_str());
        return 0;
    }
    std::printf("core loop, %d frames of 1/60 s (physics step 0.02 s), one core\n", frames);
    if (!counted)
        std::printf("instructions: %s; under valgrind --tool=callgrind they are counted\n", Counter().Why().c_str());
    std::printf("%8s %10s %10s %10s %9s %9s %9s %9s %8s %8s %7s\n", "bullets", "flight", "engine ms", "hand ms",
                "engine", "hand", "engine", "hand", "contacts", "by hand", "ratio");
    std::printf("%8s %10s %10s %10s %9s %9s %9s %9s %8s %8s %7s\n", "", "", "/frame", "/frame", "ns/b", "ns/b", "ins/b",
                "ins/b", "", "", "");
    for (bool spiral : {false, true}) {
        for (int n : {500, 2000, 10000}) {
            const Figures e = MeasureFrames(n, spiral, frames);
            const Figures h = MeasureHandWritten(n, spiral, frames);
            std::printf("%8d %10s %10.4f %10.4f %9.1f %9.1f %9s %9s %8d %8d %6.1fx\n", n,
                        spiral ? "spiral" : "straight", e.ms, h.ms, e.ms * 1e6 / n, h.ms * 1e6 / n,
                        InsText(e.insPerBullet).c_str(), InsText(h.insPerBullet).c_str(), e.hits, h.hits, e.ms / h.ms);
        }
    }

    // Building a phase scene from its data file (parse + objects + hooks), as a switch does.
    World w;
    w.MakeCurrent();
    std::string err;
    if (!LoadProject(w, RINGFIRE_DATA_DIR, err)) {
        std::printf("scene load: %s\n", err.c_str());
        return 1;
    }
    const int idx = w.BuildIndexOf("Boss_1_Phase_1");
    const int loads = 20;
    double total = 0, worst = 0;
    size_t objects = 0;
    for (int i = 0; i < loads; ++i) {
        const auto a = Clock::now();
        if (!w.LoadSceneNow(idx, err)) {
            std::printf("scene load: %s\n", err.c_str());
            return 1;
        }
        w.Frame(1.0 / 60); // first frame: first-frame hooks (the ship fills its bullet pool)
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - a).count();
        total += ms;
        worst = std::max(worst, ms);
        objects = 0;
        std::vector<GameObject*> stack(w.roots().begin(), w.roots().end());
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            ++objects;
            for (auto* c : o->children()) stack.push_back(c);
        }
    }
    std::printf(
        "scene load Boss_1_Phase_1 (%zu objects after the first frame): mean %.3f ms, worst %.3f ms over %d loads\n",
        objects, total / loads, worst, loads);
    return 0;
}
