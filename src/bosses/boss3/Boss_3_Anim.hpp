// Boss 3's animation events: a clip shows and hides effect objects by index (its explosions), and
// the two explosion effects bring their sounds.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class Boss1_Audio;

class Boss_3_Anim : public Behaviour {
public:
    Ref<Boss1_Audio> bossaud;    // may be empty: the effects then show without sound
    std::vector<ObjRef> animObj; // addressed by the events' index
    bool forceRotate = false;    // give every shown or hidden effect the world rotation below
    Vec3 forceRotateEuler{0};    // degrees
    bool playAudio = false;      // kept for the scenes; no event reads it

    void EnableAnimOBJ(int i);
    void DisableAnimOBJ(int i);

private:
    GameObject* Effect(int i) const;
};

} // namespace rf
