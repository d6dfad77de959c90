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
    int xvec = 0;
};

} // namespace rf
