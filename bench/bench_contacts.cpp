// Timing of trigger contacts for a bullet-heavy stage: bullets flying at the camera past the ship and the
// boss.
//
// Bullets are spheres r 0.3 in layer 1 (mask skips layer 1) moving toward the camera along -z, half in
// straight lines and half spiralling, recycled past z = -15 back to z = 100. The ship (layer 2) weaves
// near z = 0 and the boss (layer 3) turns slowly near z = 90. Prints mean and median microseconds per
// Step, per-collider nanoseconds, and the cost of copying the shapes in (SetShape) for comparison.
//
// Extra rows: "pooled" recycles bullets by Remove + Add instead of moving them (layer lists rebuilt every
// step), "vs shots" adds 400 player shots in layer 4 that hit bullets, so two big layers meet in the
// sorted sweep.
#include "platform/contacts.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace rf;
using Clock = std::chrono::steady_clock;

struct Rng {
    uint64_t s;
    float Next(float lo, float hi) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return lo + (hi - lo) * float(s >> 40) * (1.0f / 16777216.0f);
    }
};

struct Bullet {
    ColliderId id;
    float x, y, z;
    float speed;       // units per step along -z
    float orbit, spin; // spiral radius and turn per step (radians); orbit 0 flies straight
    float phase;
};

enum class Mode { Moving, Pooled, VsShots };

struct Figures {
    double meanUs, medianUs, shapeNsPerCollider, eventsPerStep;
    size_t colliders;
};

constexpr float kDt = 1.0f / 60.0f;
constexpr int kWarmSteps = 120;
constexpr int kSteps = 2000;

Figures Run(int n, Mode mode) {
    ContactWorld world;
    Rng rng{0x9e3779b97f4a7c15ull ^ uint64_t(n)};
    const uint32_t bulletMask = ~(1u << 1);

    auto spawn = [&](Bullet& b, float z) {
        b.id = world.Add(1, bulletMask);
        world.SetEnabled(b.id, true);
        b.x = rng.Next(-8, 8);
        b.y = rng.Next(-6, 6);
        b.z = z;
    };
    std::vector<Bullet> bullets(static_cast<size_t>(n));
    for (size_t i = 0; i < bullets.size(); ++i) {
        Bullet& b = bullets[i];
        spawn(b, rng.Next(-15, 100));
        b.speed = rng.Next(20, 40) * kDt;
        b.orbit = (i & 1) ? rng.Next(0.5f, 3) : 0.0f;
        b.spin = rng.Next(2, 6) * kDt;
        b.phase = rng.Next(0, 6.283f);
    }

    // Player shots fly away from the camera and can hit bullets.
    struct Shot {
        ColliderId id;
        float x, y, z;
    };
    std::vector<Shot> shots;
    if (mode == Mode::VsShots) {
        for (int i = 0; i < 400; ++i) {
            Shot s{world.Add(4, 1u << 1), rng.Next(-8, 8), rng.Next(-6, 6), rng.Next(0, 100)};
            world.SetEnabled(s.id, true);
            shots.push_back(s);
        }
    }

    const ColliderId ship = world.Add(2, 1u << 1);
    const ColliderId boss = world.Add(3, 1u << 1);
    world.SetEnabled(ship, true);
    world.SetEnabled(boss, true);

    std::vector<ContactEvent> events;
    std::vector<double> stepUs;
    stepUs.reserve(kSteps);
    double shapeNs = 0;
    size_t eventCount = 0;

    std::vector<Vec3> centers(bullets.size());
    ColliderShape sphere;
    sphere.kind = ShapeKind::Sphere;
    sphere.radius = 0.3f;
    for (int step = 0; step < kWarmSteps + kSteps; ++step) {
        const float t = float(step) * kDt;
        for (Bullet& b : bullets) {
            b.z -= b.speed;
            b.phase += b.spin;
            if (b.z < -15) {
                if (mode == Mode::Pooled) {
                    world.Remove(b.id);
                    spawn(b, b.z + 115);
                } else {
                    b.z += 115;
                }
            }
        }
        for (Shot& s : shots) {
            s.z += 60 * kDt;
            if (s.z > 100) s.z -= 100;
        }

        for (size_t i = 0; i < bullets.size(); ++i) {
            const Bullet& b = bullets[i];
            centers[i] = Vec3(b.x + b.orbit * std::cos(b.phase), b.y + b.orbit * std::sin(b.phase), b.z);
        }

        // What the engine does every step: copy each collider's world shape in. Timed apart from Step.
        const auto shape0 = Clock::now();
        for (size_t i = 0; i < bullets.size(); ++i) {
            sphere.center = centers[i];
            world.SetShape(bullets[i].id, sphere);
        }
        for (const Shot& s : shots) {
            ColliderShape box;
            box.center = Vec3(s.x, s.y, s.z);
            box.halfExtents = Vec3(0.1f, 0.1f, 0.6f);
            world.SetShape(s.id, box);
        }
        ColliderShape shipBox;
        shipBox.center = Vec3(3 * std::sin(t), 2 * std::cos(0.7f * t), 0);
        shipBox.halfExtents = Vec3(1.2f, 0.4f, 1.5f);
        shipBox.rotation = glm::angleAxis(0.3f * std::sin(2 * t), Vec3(0, 0, 1));
        world.SetShape(ship, shipBox);
        ColliderShape bossBox;
        bossBox.center = Vec3(0, 0, 90);
        bossBox.halfExtents = Vec3(6, 5, 4);
        bossBox.rotation = glm::angleAxis(0.2f * t, Vec3(0, 1, 0));
        world.SetShape(boss, bossBox);
        const auto step0 = Clock::now();
        world.Step(events);
        const auto step1 = Clock::now();

        if (step >= kWarmSteps) {
            stepUs.push_back(std::chrono::duration<double, std::micro>(step1 - step0).count());
            shapeNs += std::chrono::duration<double, std::nano>(step0 - shape0).count();
            eventCount += events.size();
        }
    }

    Figures f{};
    f.colliders = bullets.size() + shots.size() + 2;
    for (double us : stepUs) f.meanUs += us;
    f.meanUs /= double(stepUs.size());
    std::nth_element(stepUs.begin(), stepUs.begin() + stepUs.size() / 2, stepUs.end());
    f.medianUs = stepUs[stepUs.size() / 2];
    f.shapeNsPerCollider = shapeNs / double(kSteps) / double(f.colliders);
    f.eventsPerStep = double(eventCount) / double(kSteps);
    return f;
}

} // namespace

// Optional arguments (for profiling one case): a scenario name prefix, then a bullet count.
int main(int argc, char** argv) {
    const char* only = argc > 1 ? argv[1] : "";
    const int onlyN = argc > 2 ? std::atoi(argv[2]) : 0;
    struct Row {
        const char* name;
        Mode mode;
    };
    const Row rows[] = {{"moving", Mode::Moving}, {"pooled", Mode::Pooled}, {"vs shots", Mode::VsShots}};
    std::printf("%-9s %7s %10s %10s %12s %14s %10s\n", "scenario", "bullets", "mean us", "median us", "ns/collider",
                "SetShape ns/c", "events");
    for (const Row& row : rows) {
        if (std::strncmp(row.name, only, std::strlen(only)) != 0) continue;
        for (int n : {500, 2000, 10000}) {
            if (onlyN && n != onlyN) continue;
            const Figures f = Run(n, row.mode);
            std::printf("%-9s %7d %10.2f %10.2f %12.2f %14.2f %10.1f\n", row.name, n, f.meanUs, f.medianUs,
                        f.meanUs * 1000.0 / double(f.colliders), f.shapeNsPerCollider, f.eventsPerStep);
        }
    }
    return 0;
}
