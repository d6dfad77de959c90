// One of boss 1's ordinary bullets. It sits off-centre inside a holder of the shooter's pool: the
// holder flies toward the camera and, for a spiralling bullet, turns about its forward axis so the
// bullet circles the holder's centre. A semi-homing bullet also walks the ship's waypoint ring to
// where the ship was when it was fired. Contacts are the ship's business.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class EditorPathScript;

class Boss1_Bullet_1_Behav : public Behaviour {
public:
    bool moveSpiral = true;
    Ref<EditorPathScript> PathToFollow;
    float MovingToPlayerSpeed = 0; // units per second toward the camera, set by the shooter
    float MovingPatternSpeed = 0;  // spiral degrees per second; homing units per second
    int PlayerWaypoint = -1;       // -1: not homing
    Vec3 PlayerPos{0};
    int currentWaypointID = 0;
    bool GoRight = false;
    float distance = 0;
    float reachDistance = 0.2f;

    static constexpr float kLeaveZ = -15.2f; // world z past the camera where the bullet returns

    void OnFixedStep() override;
    void OnDisable() override;

private:
    void Home(float step);
};

} // namespace rf
