// What Boss 2's phase-3 death clip calls: three explosions, the last of which hides the body; the
// wreck then drives off down the road.
#pragma once

#include "platform/platform.hpp"

#include <vector>

namespace rf {

class Boss1_Audio;

class Boss_2_Phase_3_Anime_Trigger : public Behaviour {
public:
    Ref<Boss1_Audio> audioboss;
    std::vector<ObjRef> explosion;
    ObjRef Mesh; // the body; once it is hidden the parent drives forward

    static constexpr float kExplosionTime = 0.7f;
    static constexpr float kDriveSpeed = 30.f; // units per second along the parent's forward

    void OnUpdate() override;
    void EnableExplosion(int val);

private:
    void Sound(int clip);
    Sequence HideExplosion(int val);
};

} // namespace rf
