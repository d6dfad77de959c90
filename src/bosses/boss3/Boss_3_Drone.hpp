// One of boss 3's two ground drones (phases 2 and 3): moves out in front of the boss, walks or
// fires its patterns as the boss says, takes the ship's bullets while it fights, and withdraws
// healed to its resting place when beaten. The shared state (how many stand, whether they walk,
// which end they head for) is the boss's.
#pragma once

#include "platform/platform.hpp"
#include "platform/shots.hpp"

namespace rf {

class Boss_3_Phase_2_Behav;

class Boss_3_Drone : public Behaviour {
public:
    Ref<Boss_3_Phase_2_Behav> bossBehav;
    Ref<Animator> anim; // bool "shoot", trigger "damage"; wired in the scene
    bool ready = false; // in place: walks, fires and takes hits only then
    float speed = 3;    // walking, units per second
    int health = 10;    // set from the boss's droneHealth before the first frame
    std::vector<Ref<ShotController>> shootType;
    std::vector<int> shootWeight; // same order, at least as long as shootType
    // Local to the drone's parent: where it fights, and the second end of its walk with both up.
    Vec3 startPos{0};
    Vec3 goalPos{0};
    bool startMove = false; // kept for the scenes; nothing reads it

    static constexpr float kMoveTime = 2; // seconds to move out or back
    static constexpr float kShootDelay = 1.5f;

    void OnStart() override;
    void OnUpdate() override;
    void OnContactEnter(GameObject* other) override;

    void MoveToPosFunc();
    Sequence MoveToPos();
    void Shoot(bool val);
    void EnableShoot();
    void Dead();
    void MoveBackToPosFunc();
    Sequence MoveBackToPos();

    int droneID() const { return droneID_; }
    int healthCounter() const { return healthCounter_; }
    Vec3 resetPos() const { return resetPos_; }
    Vec3 alonePos1() const { return alonePos1_; }
    Vec3 alonePos2() const { return alonePos2_; }

private:
    Sequence MoveTo(Vec3 goal);

    int droneID_ = 0;
    int healthCounter_ = 0;
    int sumWeight_ = 0;
    int randWeight_ = 0;
    Vec3 resetPos_{0};
    Vec3 alonePos1_{0};
    Vec3 alonePos2_{0};
};

} // namespace rf
