// The road: its children are the road pieces, end to end. Only the first piece moves by itself;
// every frame the others are laid behind it. A boss's end sets the two tunnel flags: the next
// recycled piece becomes the tunnel entrance, the ones after it tunnel body.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class RoadParentScript : public Behaviour {
public:
    int ChangeRoadType = 0;
    bool StartChangeRoad = false;
    bool EndChangeRoad = false;
    int ThisObjectIndex = 0;
    int NextObjectIndex = 0;
    bool StartTunnel = false; // the next recycled piece is the entrance; cleared by it
    bool SpawnTunnel = false; // every recycled piece after the entrance is tunnel; never cleared
    ObjRef TunnelForTransition;

    void OnStart() override;
    // After the pieces have moved this frame, so the chain never shows a seam.
    void OnLateUpdate() override;

    // Lays every piece from the second on at the far end of the one before it.
    void ChainPieces();
    // The far end (largest world z) of a piece's rendered parts.
    static float FarEnd(GameObject* piece);

private:
    // How far a piece reaches past its own position, measured once and kept while the piece only
    // moves. Measured anew: a piece laid at another place in the chain (recycled), a part added,
    // taken away or turned on or off, a drawn part moved, turned or scaled, a renderer switched on
    // or off, and a turned, scaled or drawn piece (every time). A part's mesh is taken to stay the
    // one it has.
    struct Part {
        const GameObject* obj;
        const MeshRenderer* renderer;
        bool on;    // the part's activity when measured
        bool drawn; // its renderer's enabled state then
        Vec3 position;
        Quat rotation;
        Vec3 scale;
    };
    struct Extent {
        const GameObject* piece = nullptr;
        float reach = 0;
        std::vector<GameObject*> children; // the piece's children when measured
        std::vector<Part> parts;           // those of them with a renderer
    };
    float CachedFarEnd(GameObject* piece, size_t place);
    static bool StillFits(const Extent& e, const GameObject* piece);
    // Whether a piece's reach can be kept at all: an unturned, unscaled piece not drawn itself.
    static bool Keepable(const GameObject* piece);

    std::vector<Extent> extents_;
    int xvec = 0;
};

} // namespace rf
