// The road.
#include "stage/RoadParentScript.hpp"

#include <cmath>
#include <limits>

namespace rf {

void RoadParentScript::OnStart() { ChainPieces(); }

void RoadParentScript::OnLateUpdate() { ChainPieces(); }

float RoadParentScript::FarEnd(GameObject* piece) {
    // The piece's own renderer if it has one, else its direct children's: the surface, kerbs and
    // tunnel parts all span the piece's length, and the buildings never stick out past it.
    if (auto* r = piece->Get<MeshRenderer>(); r && r->enabled()) return r->WorldMaxZ();
    float far = -std::numeric_limits<float>::infinity();
    for (GameObject* c : piece->children()) {
        if (!c->activeInHierarchy()) continue;
        if (auto* r = c->Get<MeshRenderer>(); r && r->enabled()) far = std::max(far, r->WorldMaxZ());
    }
    return std::isfinite(far) ? far : piece->position().z;
}

void RoadParentScript::ChainPieces() {
    GameObject* road = gameObject();
    for (int i = 1; i < road->childCount(); ++i) {
        GameObject* prev = road->child(i - 1);
        GameObject* piece = road->child(i);
        const Vec3 p = piece->localPosition();
        // the road parent sits unrotated at the origin, so a world z serves as a local one
        piece->SetLocalPosition(Vec3(p.x, p.y, FarEnd(prev)));
    }
}

RF_CLASS(RoadParentScript) {
    c.Field("ChangeRoadType", &RoadParentScript::ChangeRoadType)
        .Field("StartChangeRoad", &RoadParentScript::StartChangeRoad)
        .Field("EndChangeRoad", &RoadParentScript::EndChangeRoad)
        .Field("ThisObjectIndex", &RoadParentScript::ThisObjectIndex)
        .Field("NextObjectIndex", &RoadParentScript::NextObjectIndex)
        .Field("StartTunnel", &RoadParentScript::StartTunnel)
        .Field("SpawnTunnel", &RoadParentScript::SpawnTunnel)
        .Field("TunnelForTransition", &RoadParentScript::TunnelForTransition);
}

} // namespace rf
