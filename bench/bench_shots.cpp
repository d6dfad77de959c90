// Per-frame cost of pattern bullets: a shot pool of N live bullets flying at the camera, meeting a
// ship that uses up what touches it and a few walls, beside the same N bullets as scene objects
// (a trigger sphere and a per-frame mover each) measured in the same run.
// Prints its figures; run a release build pinned to one core:
//   taskset -c 2 ./build-rel/bench_shots [frames]
#include "platform/components.hpp"
#include "platform/registry.hpp"
#include "platform/shots.hpp"
#include "platform/world.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace rf {

constexpr float kSpeed = 20, kFar = 100, kNear = -15;

// Where bullet i of n starts: spread over a ring of radius 1 to 4.6 and the whole depth.
Vec3 BenchStart(int i, int n) {
    const float a = float(i) * 2.399963f; // golden angle
    const float r = 1.0f + float(i % 7) * 0.6f;
    return Vec3(r * std::cos(a), r * std::sin(a), kNear + (kFar - kNear) * (float(i) + 0.5f) / float(n));
}
// A bullet that was used up comes back at the far end, so that n stay in flight; both paths take
// the places in the same order.
int g_respawns = 0;
Vec3 BenchRespawn() {
    const int k = g_respawns++;
    const float a = float(k) * 2.399963f;
    const float r = 1.0f + float(k % 7) * 0.6f;
    return Vec3(r * std::cos(a), r * std::sin(a), kFar - 0.5f);
}

// The ship, for pattern bullets: uses up every bullet it meets.
class BenchShipReceiver : public Behaviour, public ShotReceiver {
public:
    int hits = 0;
    bool OnShotContact(const ShotInfo&) override {
        ++hits;
        return true;
    }
};

// The object path: a bullet object moved in its per-frame hook, gone (back to the far end) past
// the camera or on touching a wall; the ship sends back what touches it.
class BenchObjectBullet : public Behaviour {
public:
    void Respawn() { gameObject()->SetPosition(BenchRespawn()); }
    void OnUpdate() override {
        GameObject* o = gameObject();
        Vec3 p = o->position();
        p.z -= kSpeed * DeltaTime();
        o->SetPosition(p);
        if (p.z <= kNear) Respawn();
    }
    void OnContactEnter(GameObject* other) override {
        if (other->CompareTag("Wall")) Respawn();
    }
};
class BenchShipObject : public Behaviour {
public:
    int hits = 0;
    void OnContactEnter(GameObject* other) override {
        if (!other->CompareTag("Bullet_Boss_1")) return;
        ++hits;
        if (auto* b = other->Get<BenchObjectBullet>()) b->Respawn();
    }
};

RF_CLASS(BenchShipReceiver) {}
RF_CLASS(BenchObjectBullet) {}
RF_CLASS(BenchShipObject) {}

} // namespace rf

using namespace rf;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kDt = 1.0 / 60;

// The stage both paths share: the game's layers, a ship and three walls across the ring.
GameObject* Stage(World& w) {
    w.MakeCurrent();
    w.SetLayers({"Default", "Player", "PlayerBullet", "Boss", "BossBullet", "Effect"},
                {{"BossBullet", "BossBullet"}, {"BossBullet", "Boss"}, {"PlayerBullet", "BossBullet"}});
    GameObject* ship = w.CreateObject("Player");
    ship->SetTag("Player");
    ship->SetActive(false); // hidden while built: colliders read their layer when first shown
    ship->SetPosition(Vec3(0, -3, 0));
    w.AddComponent<SphereCollider>(ship)->layer = "Player";
    for (int k = 0; k < 3; ++k) {
        GameObject* wall = w.CreateObject("Wall");
        wall->SetTag("Wall");
        wall->SetActive(false);
        const float a = glm::radians(90.f + 120.f * float(k));
        wall->SetPosition(Vec3(3.4f * std::cos(a), 3.4f * std::sin(a), 40));
        w.AddComponent<BoxCollider>(wall)->size = Vec3(1.5f, 1.5f, 1);
        wall->SetActive(true);
    }
    return ship;
}

struct Figures {
    double frameMs = 0; // the whole frame
    double stepMs = 0;  // the pool's own step (package path)
    int hits = 0;
    int live = 0;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Frames are timed in blocks; the median block stands for the run (a shared machine has outliers).
template <class Frame> std::vector<double> TimeBlocks(int frames, Frame&& frame) {
    for (int i = 0; i < 60; ++i) frame(); // warm up
    const int blocks = 7, per = std::max(1, frames / blocks);
    std::vector<double> ms;
    for (int b = 0; b < blocks; ++b) {
        const auto t0 = Clock::now();
        for (int i = 0; i < per; ++i) frame();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / per);
    }
    return ms;
}

Figures Package(int n, int frames) {
    World w;
    GameObject* ship = Stage(w);
    auto* receiver = w.AddComponent<BenchShipReceiver>(ship);
    ship->SetActive(true);
    GameObject* po = w.CreateObject("PatternPool");
    ShotPool* pool = w.AddComponent<ShotPool>(po);
    pool->capacity = n;
    pool->maxZ = kFar;
    pool->minZ = kNear;
    pool->SetEnabled(false); // stepped by hand below, so that its own time can be read
    for (int i = 0; i < n; ++i) pool->Fire(BenchStart(i, n), Vec3(0, 0, -kSpeed), 0);
    g_respawns = 0;
    std::vector<double> steps;
    steps.reserve(size_t(frames) + 60);
    auto step = [&] {
        w.Frame(kDt);
        const auto t0 = Clock::now();
        pool->Step(DeltaTime());
        steps.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        while (pool->Live() < n) pool->Fire(BenchRespawn(), Vec3(0, 0, -kSpeed), 0);
    };
    Figures f;
    f.frameMs = Median(TimeBlocks(frames, step));
    steps.erase(steps.begin(), steps.begin() + 60); // the warm-up
    f.stepMs = Median(steps);
    f.hits = receiver->hits;
    f.live = pool->Live();
    return f;
}

Figures Objects(int n, int frames) {
    World w;
    GameObject* ship = Stage(w);
    auto* receiver = w.AddComponent<BenchShipObject>(ship);
    ship->SetActive(true);
    g_respawns = 0;
    GameObject* parent = w.CreateObject("Bullets");
    for (int i = 0; i < n; ++i) {
        GameObject* b = w.CreateObject("Bullet", parent);
        b->SetTag("Bullet_Boss_1");
        b->SetActive(false);
        b->SetPosition(BenchStart(i, n));
        auto* c = w.AddComponent<SphereCollider>(b);
        c->layer = "BossBullet";
        c->radius = 0.4f;
        w.AddComponent<BenchObjectBullet>(b);
        b->SetActive(true);
    }
    Figures f;
    f.frameMs = Median(TimeBlocks(frames, [&] { w.Frame(kDt); }));
    f.hits = receiver->hits;
    f.live = n;
    return f;
}

double Empty(int frames) {
    World w;
    Stage(w)->SetActive(true);
    return Median(TimeBlocks(frames, [&] { w.Frame(kDt); }));
}

} // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(70, std::atoi(argv[1])) : 3500;
    SetLogQuiet(true);
    const double base = Empty(frames);
    std::printf("pattern bullets, %d frames of 1/60 s, a ship and 3 walls; empty stage %.4f ms/frame\n", frames, base);
    std::printf("(frame figures are over the empty stage, medians of 7 blocks; 'pool step' is the median of the\n"
                " pool's own step alone; hits: bullets the ship used up)\n");
    std::printf("%8s %12s %12s %12s %12s %12s %8s %8s %8s\n", "bullets", "pool step", "package", "objects", "step ns/b",
                "objects ns/b", "hits", "obj hits", "ratio");
    for (int n : {500, 2000, 10000}) {
        const Figures p = Package(n, frames);
        const Figures o = Objects(n, frames);
        const double pk = std::max(0.0, p.frameMs - base), ob = std::max(0.0, o.frameMs - base);
        std::printf("%8d %10.4fms %10.4fms %10.4fms %12.2f %12.1f %8d %8d %7.0fx\n", n, p.stepMs, pk, ob,
                    p.stepMs * 1e6 / n, ob * 1e6 / n, p.hits, o.hits, ob / std::max(pk, 1e-9));
    }
    return 0;
}
