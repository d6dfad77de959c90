// Boss 2's launcher of catchable special shots (phases 2 and 3): takes a shot from its pool and
// flies it in a 1 s arc to the ship or beside it. The ship's shield may catch a shot in flight
// (StopLaunch) and throw it back; a shot that lands vanishes, or lingers and bursts.
#pragma once

#include "platform/platform.hpp"
#include "player/ParryLauncher.hpp"

#include <vector>

namespace rf {

class Boss_2_ParryableShot : public Behaviour, public ParryLauncher {
public:
    float angle = 50;                   // lift of the arc at mid-flight, units
    std::vector<ObjRef> ObjToThrowOBJS; // the pool; a shot is free when inactive in the hierarchy
    ObjRef ObjToThrow;                  // the shot of the latest launch
    SeqHandle corThrow;                 // the flight of the latest launch
    float playerOffsetZPOS = 0;         // added to the ship's z for the landing point
    std::vector<ObjRef> BossShootOriginOBJ;
    int valBossShootOrigin = 0; // the launch point in use: the last one
    bool bulletDissapearInstant = true;
    int bulletDissapearTiming = 0; // seconds a landed shot lingers when it does not vanish at once
    float distance = 0;            // least x distance from the ship of a shot aimed beside it

    static constexpr float kFlightTime = 1.0f;
    static constexpr float kRoadEdge = 6.0f;   // a shot aimed beside the ship lands within +-6
    static constexpr float kRedrawEdge = 5.5f; // past this the other side is drawn instead

    void OnCreate() override;
    void OnStart() override;

    void startAttack(int val);
    void ThrowToPlayer(int val);
    void ThrowToRand(int val);
    void Launch(GameObject* Target, int val);
    void Ready();
    Sequence ThrowObj(ObjRef objToThrow, ObjRef Target, int val, Vec3 start);
    void DisableOBJ(GameObject* objToThrow);
    void StopLaunch() override;
    void StopCorForMoment();
    void StopCor();

    // Where a shot launched now at `target` with `val` comes down (draws for a shot aimed beside it).
    Vec3 LandingPoint(const Vec3& target, int val);
    GameObject* LaunchPoint() const;
    GameObject* player() const { return Player.get(); }
    Vec3 currentPosition() const { return currentPos; }
    int FlightsInAir() const;

private:
    ObjRef Player;
    Vec3 StartPos{0};
    Vec3 currentPos{0};
    // Every shot in the air with its own flight, so that a catch or a relaunch stops the flight of
    // that shot and no other.
    struct Flight {
        ObjRef shot;
        SeqHandle seq;
    };
    std::vector<Flight> flights_;

    void StopFlightOf(GameObject* shot);
    void Vanish(GameObject* shot);
};

} // namespace rf
