// One road piece.
#include "stage/RoadScript.hpp"

#include "stage/RoadParentScript.hpp"
#include "state/StaticVal.hpp"

namespace rf {

// Keeps an endless road out of a fixed set of pieces. The piece that is the parent's first child
// slides to the recycle point, is dressed again there and becomes the last child, which makes its
// successor the one that slides. Pieces share the speed in StaticVal and the tunnel flags on the
// road parent, and the first piece to see StartTunnel clears it for the rest.
void RoadScript::OnCreate() {
    RotationArr = {0, 45, 90, 135, 180, 225, 270, 315, 360};
    stationaryTunnel = true;
    StaticVal::RoadSpeed = StaticVal::InitialRoadSpeed;
}

void RoadScript::OnStart() { RandomizeBuilding(); }

void RoadScript::OnUpdate() {
    GameObject* piece = gameObject();
    GameObject* road = piece->parent();
    if (road && road->child(0) == piece) {
        const Vec3 p = piece->localPosition();
        // MoveTowards stops at the target: a 1.2 unit step from -99.5 ends at -100, so the test
        // below is met without overshoot.
        piece->SetLocalPosition(MoveTowards(p, Vec3(p.x, p.y, kRecycleZ), StaticVal::RoadSpeed * DeltaTime()));
    }
    if (piece->localPosition().z <= kRecycleZ) {
        // Cleared before the call, or the first recycling would skip the branch that puts the
        // tunnel parts away.
        stationaryTunnel = false;
        RandomizeBuilding();
        piece->SetAsLastSibling(); // the chain lays it at the far end
    }
}

void RoadScript::RandomizeBuilding() {
    // the buildings appear once the run's opening has been played
    if (StaticVal::spawnBuilding && BuildingParent) BuildingParent->SetActive(true);

    RoadParentScript* road = roadParent.get();
    GameObject* tunnel = TunnelSpawn.get();
    GameObject* entrance = tunnel ? tunnel->child(0) : nullptr;
    GameObject* body = tunnel ? tunnel->child(1) : nullptr;
    const char* state = "none";
    // Tested before SpawnTunnel, so with both flags set one piece becomes the entrance and the
    // next one body.
    if (road && road->StartTunnel) {
        StaticVal::RoadSpeed = kTunnelSpeed;
        if (tunnel) tunnel->SetActive(true);
        if (entrance) entrance->SetActive(true);
        road->StartTunnel = false;
        if (road->TunnelForTransition) road->TunnelForTransition->SetActive(true);
        state = "entrance";
    } else if (road && road->SpawnTunnel) {
        if (tunnel) tunnel->SetActive(true);
        if (entrance) entrance->SetActive(false);
        if (body) body->SetActive(true);
        if (hideRoadWhenTunnelSpawn && RoadPermanentType) RoadPermanentType->SetActive(false);
        state = "body";
    } else if (!stationaryTunnel) {
        if (entrance) entrance->SetActive(false);
        if (body) body->SetActive(false);
        if (hideRoadWhenTunnelSpawn && RoadPermanentType) RoadPermanentType->SetActive(true);
    }
    if (!stationaryTunnel && GlobalTracer().Enabled())
        world().Trace("road_recycled", {{"piece", gameObject()->name()}, {"tunnel", state}});

    if (!BuildingParent || RotationArr.empty()) return;
    for (GameObject* b : BuildingParent->children()) {
        // The upper bound is excluded: nine angles give picks 0 to 8. As 0 and 360 are the same
        // turn, that heading comes up twice as often.
        const int pick = GlobalRandom().Range(0, int(RotationArr.size()));
        b->SetLocalEulerAngles(Vec3(-90, 0, RotationArr[size_t(pick)]));
        const Vec3 p = b->localPosition();
        const float y = GlobalRandom().Range(kBuildingLow, kBuildingHigh);
        b->SetLocalPosition(Vec3(p.x, y, p.z));
    }
}

RF_CLASS(RoadScript) {
    c.Field("roadParent", &RoadScript::roadParent)
        .Field("BuildingParent", &RoadScript::BuildingParent)
        .Field("RoadStarterType", &RoadScript::RoadStarterType)
        .Field("RoadPermanentType", &RoadScript::RoadPermanentType)
        .Field("hideRoadWhenTunnelSpawn", &RoadScript::hideRoadWhenTunnelSpawn)
        .Field("TunnelSpawn", &RoadScript::TunnelSpawn)
        .Field("RotationArr", &RoadScript::RotationArr)
        .Field("stationaryTunnel", &RoadScript::stationaryTunnel)
        .Op("RandomizeBuilding", &RoadScript::RandomizeBuilding);
}

} // namespace rf
