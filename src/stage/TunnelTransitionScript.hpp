// The tunnel transition piece: once the entrance shows it runs through the scene at half the road
// speed while the next phase loads, and parks itself far ahead again when it has passed.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class TunnelTransitionScript : public Behaviour {
public:
    static constexpr float kGoneZ = -450;
    static inline const Vec3 kParked{0, 0.2f, 135};

    void OnUpdate() override;
};

} // namespace rf
