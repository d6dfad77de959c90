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
    // moves. Measured anew: a piece laid at another place in the chain (recycled), a child added,
    // taken away or put in another order, a drawn part turned on or off, moved, turned or scaled, a
    // renderer switched on or off, a component added to the piece or to a child without a
    // renderer, and a turned, scaled or drawn piece (every time). A part's mesh is taken to stay
    // the one it has.
    //
    // The engine's change counts tell in a compare that nothing was done to a drawn part; one that
    // was written to is compared with what it was when measured, so a part given the placement it
    // had (or turned off and on again) keeps the reach, just as if nobody had touched it.
    struct Watched {
        const GameObject* obj; // a child with a renderer
        uint32_t changes;      // its change count when last found as measured
    };
    struct Drawn {
        const MeshRenderer* renderer; // the one measured
        bool on;                      // the part's activity when measured
        bool drawn;                   // its renderer's enabled state then
        Vec3 position;
        Quat rotation;
        Vec3 scale;
    };
    struct Undrawn {
        const GameObject* obj; // a child without a renderer
        size_t components;     // its components when measured
    };
    struct Extent {
        ObjectId piece{}; // not set: nothing kept
        uint32_t childList = 0;
        uint32_t made = 0;     // Behaviour::madeCount() when the components were last counted
        size_t components = 0; // the piece's
        float reach = 0;
        std::vector<Watched> watched;
        std::vector<Drawn> drawn; // by the same index
        std::vector<Undrawn> undrawn;
    };
    float CachedFarEnd(GameObject* piece, Extent& e);
    static float Measure(GameObject* piece, Extent& e);
    static bool StillFits(Extent& e, const GameObject* piece);
    // Whether no component was added to the piece or a child that had no renderer.
    static bool NoneGained(const Extent& e, const GameObject* piece);
    // Whether a piece's reach can be kept at all: an unturned, unscaled piece not drawn itself.
    static bool Keepable(const GameObject* piece);

    std::vector<Extent> extents_;
    int xvec = 0;
};

} // namespace rf
