// The road.
#include "stage/RoadParentScript.hpp"

#include <cmath>
#include <limits>

namespace rf {

namespace {
// a == b, answered by the bits first: a part that was not touched has the very bits it was
// measured with, and comparing those is a few loads instead of a float compare a component.
template <class V> bool Same(const V& a, const V& b) { return SameBits(a, b) || a == b; }
} // namespace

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

bool RoadParentScript::Keepable(const GameObject* piece) {
    return piece->plainPlacement() && !piece->Get<MeshRenderer>();
}

bool RoadParentScript::StillFits(const Extent& e, const GameObject* piece) {
    if (e.piece != piece || piece->children() != e.children || !Keepable(piece)) return false;
    for (const Part& p : e.parts) {
        const GameObject* c = p.obj;
        if (c->activeInHierarchy() != p.on || p.renderer->enabled() != p.drawn ||
            !Same(c->localPosition(), p.position) || !Same(c->localRotation(), p.rotation) ||
            !Same(c->localScale(), p.scale))
            return false;
    }
    return true;
}

float RoadParentScript::CachedFarEnd(GameObject* piece, size_t place) {
    if (extents_.size() <= place) extents_.resize(place + 1);
    Extent& e = extents_[place];
    if (StillFits(e, piece)) return piece->position().z + e.reach;
    const float far = FarEnd(piece);
    e.piece = nullptr;
    e.parts.clear();
    if (!Keepable(piece)) return far; // measured every time
    e.piece = piece;
    e.reach = far - piece->position().z;
    e.children = piece->children();
    for (const GameObject* c : piece->children())
        if (const MeshRenderer* r = c->Get<MeshRenderer>())
            e.parts.push_back(
                {c, r, c->activeInHierarchy(), r->enabled(), c->localPosition(), c->localRotation(), c->localScale()});
    return far;
}

void RoadParentScript::ChainPieces() {
    GameObject* road = gameObject();
    for (int i = 1; i < road->childCount(); ++i) {
        GameObject* prev = road->child(i - 1);
        GameObject* piece = road->child(i);
        const Vec3 p = piece->localPosition();
        // the road parent sits unrotated at the origin, so a world z serves as a local one
        piece->SetLocalPosition(Vec3(p.x, p.y, CachedFarEnd(prev, size_t(i - 1))));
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
