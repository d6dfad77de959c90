// Boss 1's ordinary bullets.
#include "bosses/boss1/Boss1_Bullet_1_Behav.hpp"

#include "player/EditorPathScript.hpp"

namespace rf {

void Boss1_Bullet_1_Behav::OnFixedStep() {
    GameObject* holder = gameObject()->parent();
    if (!holder) return;
    const float t = world().time().fixedDeltaTime;
    if (moveSpiral) holder->RotateAxis(Vec3(0, 0, 1), MovingPatternSpeed * t, Space::Self);
    if (PlayerWaypoint >= 0) Home(MovingPatternSpeed * t);
    holder->Translate(Vec3(0, 0, -MovingToPlayerSpeed * t), Space::Self);
    if (gameObject()->position().z <= kLeaveZ) {
        PlayerWaypoint = -1;
        holder->SetActive(false);
        gameObject()->SetActive(false);
    }
}

void Boss1_Bullet_1_Behav::Home(float step) {
    GameObject* bullet = gameObject();
    const Vec3 here = bullet->position();
    if (PlayerWaypoint == currentWaypointID) {
        // the ship's recorded point, at the bullet's own depth: the holder's flight keeps the depth
        bullet->SetPosition(MoveTowards(here, Vec3(PlayerPos.x, PlayerPos.y, here.z), step));
        return;
    }
    EditorPathScript* path = PathToFollow.get();
    if (!path || path->Count() == 0) return;
    const Vec3 wp = path->WaypointPosition(currentWaypointID);
    distance = glm::distance(here, wp);
    bullet->SetPosition(MoveTowards(here, wp, step));
    if (distance <= 0.5f) {
        const int n = path->Count();
        if (GoRight) currentWaypointID = currentWaypointID + 1 >= n ? 0 : currentWaypointID + 1;
        else currentWaypointID = currentWaypointID - 1 < 0 ? n - 1 : currentWaypointID - 1;
    }
}

void Boss1_Bullet_1_Behav::OnDisable() {
    GameObject* holder = gameObject()->parent();
    if (holder) holder->SetLocalPosition(Vec3(0));
    currentWaypointID = 0;
    // A bullet that the ship absorbs is switched off on its own, inside a holder that stays on:
    // give the holder back to the pool as well, or every absorbed shot would cost the gun a holder
    // for good. A homing mark must not carry over to the holder's next, ordinary shot either.
    PlayerWaypoint = -1;
    if (holder && holder->activeSelf()) holder->SetActive(false);
}

RF_CLASS(Boss1_Bullet_1_Behav) {
    c.Field("moveSpiral", &Boss1_Bullet_1_Behav::moveSpiral)
        .Field("PathToFollow", &Boss1_Bullet_1_Behav::PathToFollow)
        .Field("MovingToPlayerSpeed", &Boss1_Bullet_1_Behav::MovingToPlayerSpeed)
        .Field("MovingPatternSpeed", &Boss1_Bullet_1_Behav::MovingPatternSpeed)
        .Field("PlayerWaypoint", &Boss1_Bullet_1_Behav::PlayerWaypoint)
        .Field("PlayerPos", &Boss1_Bullet_1_Behav::PlayerPos)
        .Field("currentWaypointID", &Boss1_Bullet_1_Behav::currentWaypointID)
        .Field("GoRight", &Boss1_Bullet_1_Behav::GoRight)
        .Field("distance", &Boss1_Bullet_1_Behav::distance);
}

} // namespace rf
