// A small boss-3 phase-2 rig for the drone and cycle tests: the sound object holding the boss,
// the boss with its phase behaviour and controller, two ground drones with one pattern each side
// and a flying drone, the boss's own two patterns, an obstacle manager and a ship.
#pragma once

#include "bosses/boss3/Boss_3_Drone.hpp"
#include "bosses/boss3/Boss_3_Phase_2_Behav.hpp"
#include "test_boss3_fixture.hpp"

namespace rf::boss3test {

// Knobs a test sets before Make; Boss3RigScene writes them into the scene's JSON, so a change
// after loading has no effect.
struct Boss3Rig {
    // The drones' draw runs over whole numbers from 0 to the sum, ends included. With the defaults
    // 1 and 1 it gives 0, 1 or 2, and 0 and 1 mean fire, so they fire two times in three.
    int droneShootWeight = 1;
    int droneMoveWeight = 1;
    int droneHealth = 10;
    int timerGoDown = 10;
    int obstacleTimer = 4;
    // One weight per entry of touhouAttackOBJ, in the same order: index 0 is Spiral, index 1 is
    // Scatter.
    Json touhouWeight = {1, 1};
    Json droneWeight = {1, 2};
};

// The references spell out full paths, so the result works only as a child of Rig/Boss/Ground.
// Model has to stay the first child, because the tests read child(0) to see whether the drone
// shows.
inline Json DroneObj(const std::string& id, float x, float startX) {
    return At(Obj(id,
                  {{{"type", "Animator"}, {"controller", "boss3_drone.controller.json"}},
                   {{"type", "SphereCollider"}, {"radius", 0.8}},
                   {{"type", "Boss_3_Drone"},
                    {"bossBehav", Ref("Rig/Boss")},
                    {"anim", Ref("Rig/Boss/Ground/" + id)},
                    {"startPos", {startX, -1, -3}},
                    {"shootType", {Ref("Rig/Boss/Ground/" + id + "/Fan"), Ref("Rig/Boss/Ground/" + id + "/Ring")}}}},
                  {Inactive(Obj("Model")),
                   Inactive(Obj("Fan", {{{"type", "ShotController"}, {"kind", "Fan"}, {"pool", Ref("Pool")}}})),
                   Inactive(Obj("Ring", {{{"type", "ShotController"}, {"kind", "Ring"}, {"pool", Ref("Pool")}}}))}),
              x, 0, 0);
}

inline Json Boss3RigScene(const Boss3Rig& r) {
    Json d1 = DroneObj("1", 0.5f, 3), d2 = DroneObj("2", -0.5f, -3); // each walks inward to x = +-1
    // Index 2 is the Boss_3_Drone entry in DroneObj's component list; a component inserted before
    // it there would receive the weights instead.
    d1["components"][2]["shootWeight"] = r.droneWeight;
    d2["components"][2]["shootWeight"] = r.droneWeight;
    const Json behav = {{"type", "Boss_3_Phase_2_Behav"},
                        {"bossAudio", Ref("Rig")},
                        {"gamemanager", Ref("GameManager")},
                        {"groundDroneParent", Ref("Rig/Boss/Ground")},
                        {"flyDroneParent", Ref("Rig/Boss/Fly")},
                        {"droneShootWeight", r.droneShootWeight},
                        {"droneMoveWeight", r.droneMoveWeight},
                        {"droneHealth", r.droneHealth},
                        {"shootTimer", 3},
                        {"timingParryShoot", 6},
                        {"obstacleParentOBJ", Ref("Obstacles")},
                        {"obstacleTimer", r.obstacleTimer},
                        {"obstacleDelay", 2},
                        {"touhouAttackOBJ", {Ref("Rig/Boss/Spiral"), Ref("Rig/Boss/Scatter")}},
                        {"touhouAttackWeight", r.touhouWeight},
                        {"timerGoDown", r.timerGoDown}};
    // Obstacles and Pool are root objects because the references above name them without a parent.
    // Rig stands at z 20, while the tests read the boss's position local to Rig, where it starts
    // at (0, 1, 0).
    return Json::array({
        Obj("GameManager", {{{"type", "_GameManager"}, {"delayTime", 1}}}),
        At(Tagged(Obj("Player"), "Player"), 0, 0, 0),
        Obj("Obstacles", {{{"type", "ObstacleManager"}}}),
        Obj("Pool", {{{"type", "ShotPool"}}}),
        At(Obj("Rig", {{{"type", "AudioSource"}}, {{"type", "Boss1_Audio"}, {"asource", Ref("Rig")}}},
               {At(Obj("Boss",
                       {{{"type", "Animator"}, {"controller", "boss3_p2.controller.json"}},
                        behav,
                        {{"type", "Boss_3_Normal_Shoot"}, {"bulletParent", Ref("Rig/Boss/Gun")}},
                        {{"type", "Boss_3_Parry_Shoot"}, {"BossShootOriginOBJ", {Ref("Rig/Boss")}}}},
                       {Obj("Model"), At(Obj("Ground", {}, {d1, d2}), 0, 0, -4),
                        Obj("Fly", {}, {Obj("F", {{{"type", "Boss_3_Drone_Fly"}}})}), Obj("Gun"),
                        Inactive(Obj("Spiral", {{{"type", "ShotController"}, {"pool", Ref("Pool")}}})),
                        Inactive(Obj("Scatter",
                                     {{{"type", "ShotController"}, {"kind", "Scatter"}, {"pool", Ref("Pool")}}}))}),
                   0, 1, 0)}),
           0, 0, 20),
    });
}

class Boss3Cycle : public Boss3World {
protected:
    // Borrowed pointers into the loaded scene, null until Make has run.
    Boss_3_Phase_2_Behav* boss = nullptr;
    Boss_3_Drone* d1 = nullptr;
    Boss_3_Drone* d2 = nullptr;
    // Numbers the bullets from 0 in order of firing, so that each has a name of its own to be
    // found by.
    int bullets = 0;

    // Looks the drones up right after loading, while Ground is still under the boss. Once they
    // move out Ground hangs under Rig, and these paths no longer lead to them.
    void Make(const Boss3Rig& r = {}, const std::string& scene = "Boss_3_Phase_2") {
        Load(Boss3RigScene(r), scene);
        boss = C<Boss_3_Phase_2_Behav>("Rig/Boss");
        d1 = C<Boss_3_Drone>("Rig/Boss/Ground/1");
        d2 = C<Boss_3_Drone>("Rig/Boss/Ground/2");
    }
    // delayTime 1 + 0.5 to the spawn, 2 s moving out: both ready from 3.5 s
    void UntilDronesReady() {
        // An absolute time, so this serves the first cycle only; later cycles count from Now().
        RunUntil(3.6);
        ASSERT_TRUE(d1->ready && d2->ready);
    }
    // One ship bullet touching the drone's volume.
    void Hit(Boss_3_Drone* d) {
        // The contact is delivered by a direct call, with the tag set first so the handler can
        // read it.
        GameObject* b = w.CreateObject("Bullet" + std::to_string(bullets++));
        b->SetTag("BulletNormal");
        d->OnContactEnter(b);
    }
    // A number not fired yet also reads as used, so i must be below bullets.
    bool BulletUsed(int i) const {
        GameObject* b = w.Find("Bullet" + std::to_string(i));
        return b == nullptr; // found only while still active
    }
    // Does nothing to a drone that is not ready. No frame runs between hits, and the cap of 100
    // ends the loop if the drone never falls.
    void Beat(Boss_3_Drone* d) {
        for (int i = 0; i < 100 && d->ready; ++i) Hit(d);
    }
    float BossY() const { return O("Rig/Boss")->localPosition().y; }
};

} // namespace rf::boss3test
