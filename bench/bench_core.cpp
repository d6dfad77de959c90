// Per-frame cost of the engine's core loop (objects, behaviours, physics steps, contacts) with
// pools of bullets flying at the camera, and the cost of building a phase scene from data.
// Prints its figures; run a release build: ./build/bench_core [frames]
#include "platform/components.hpp"
#include "platform/project.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"
#include "platform/world.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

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

static double MeasureFrames(int n, bool spiral, int frames, int& hits) {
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
    const auto t0 = Clock::now();
    for (int i = 0; i < frames; ++i) w.Frame(dt);
    const auto t1 = Clock::now();
    hits = shipHits->hits + bossHits->hits;
    return std::chrono::duration<double, std::milli>(t1 - t0).count() / frames;
}

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(60, std::atoi(argv[1])) : 3000;
    SetLogQuiet(true);
    std::printf("core loop, %d frames of 1/60 s (physics step 0.02 s), one core\n", frames);
    std::printf("%8s %10s %14s %14s %10s\n", "bullets", "flight", "ms / frame", "ns / bullet", "contacts");
    for (bool spiral : {false, true}) {
        for (int n : {500, 2000, 10000}) {
            int hits = 0;
            const double ms = MeasureFrames(n, spiral, frames, hits);
            std::printf("%8d %10s %14.4f %14.1f %10d\n", n, spiral ? "spiral" : "straight", ms, ms * 1e6 / n, hits);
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
