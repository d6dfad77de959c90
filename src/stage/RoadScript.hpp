// One road piece: the first piece of the road slides toward the camera at the road speed; a piece
// that reaches local z -100 gets fresh buildings, takes its tunnel state from the road's flags and
// goes to the far end of the road.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class RoadParentScript;

class RoadScript : public Behaviour {
public:
    Ref<RoadParentScript> roadParent;
    ObjRef BuildingParent;
    ObjRef RoadStarterType;
    ObjRef RoadPermanentType; // the surface, hidden inside the tunnel when asked
    bool hideRoadWhenTunnelSpawn = false;
    ObjRef TunnelSpawn;             // child 0 the entrance, child 1 the body
    std::vector<float> RotationArr; // degrees a building may be turned by
    bool stationaryTunnel = true;   // never recycled yet

    static constexpr float kRecycleZ = -100;
    static constexpr float kTunnelSpeed = 75;
    static constexpr float kBuildingLow = -8.5f, kBuildingHigh = -5.8f;

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

    void RandomizeBuilding();
};

} // namespace rf
