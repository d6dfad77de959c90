// The road.
#include "stage/RoadParentScript.hpp"

#include <cmath>
#include <limits>

namespace rf {

namespace {
// a == b, answered by the bits first: a part given its placement again mostly has the very bits it
// was measured with, and comparing those is a few loads instead of a float compare a component.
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

bool RoadParentScript::NoneGained(const Extent& e, const GameObject* piece) {
    if (piece->components().size() != e.components) return false;
    for (const Undrawn& u : e.undrawn)
        if (u.obj->components().size() != u.components) return false;
    return true;
}

bool RoadParentScript::StillFits(Extent& e, const GameObject* piece) {
    // the same piece (a new object in a freed one's place has another id) with the same children
    if (e.piece.Bits() != piece->id().Bits() || piece->childListChanges() != e.childList) return false;
    if (const uint32_t made = Behaviour::madeCount(); made != e.made) {
        if (!NoneGained(e, piece)) return false;
        e.made = made;
    }
    for (Watched& w : e.watched) {
        const GameObject* c = w.obj;
        if (c->changes() == w.changes) continue;
        const Drawn& d = e.drawn[size_t(&w - e.watched.data())];
        if (c->activeInHierarchy() != d.on || d.renderer->enabled() != d.drawn ||
            !Same(c->localPosition(), d.position) || !Same(c->localRotation(), d.rotation) ||
            !Same(c->localScale(), d.scale))
            return false;
        w.changes = c->changes(); // written to, but as it was
    }
    return true;
}

float RoadParentScript::Measure(GameObject* piece, Extent& e) {
    const float far = FarEnd(piece);
    e.piece = {};
    e.watched.clear();
    e.drawn.clear();
    e.undrawn.clear();
    if (!Keepable(piece)) return far; // measured every time
    e.piece = piece->id();
    e.childList = piece->childListChanges();
    e.made = Behaviour::madeCount();
    e.components = piece->components().size();
    e.reach = far - piece->position().z;
    for (const GameObject* c : piece->children()) {
        if (const MeshRenderer* r = c->Get<MeshRenderer>()) {
            e.watched.push_back({c, c->changes()});
            e.drawn.push_back(
                {r, c->activeInHierarchy(), r->enabled(), c->localPosition(), c->localRotation(), c->localScale()});
        } else {
            e.undrawn.push_back({c, c->components().size()});
        }
    }
    return far;
}

float RoadParentScript::CachedFarEnd(GameObject* piece, Extent& e) {
    // a plain piece's world position, brought up to date the short way a moved piece allows
    if (const Vec3* at = piece->plainPosition(); at && StillFits(e, piece)) return at->z + e.reach;
    return Measure(piece, e);
}

void RoadParentScript::ChainPieces() {
    GameObject* road = gameObject();
    const std::vector<GameObject*>& pieces = road->children(); // moving them leaves the list as it is
    if (extents_.size() < pieces.size()) extents_.resize(pieces.size());
    for (size_t i = 1; i < pieces.size(); ++i) {
        GameObject* piece = pieces[i];
        const Vec3 p = piece->localPosition();
        // the road parent sits unrotated at the origin, so a world z serves as a local one
        piece->SetLocalPosition(Vec3(p.x, p.y, CachedFarEnd(pieces[i - 1], extents_[i - 1])));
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
