// What single and wave craft share: they come down the road at its speed, one player bullet
// brings them down, and their explosion plays for 2 s before they go back to their pool. A single
// craft is its own pooled object; a wave craft rides in an animated container that is.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class MinorCraft : public Behaviour {
public:
    static constexpr float kGoneZ = -240; // local z of the pooled object at which it has passed
    static constexpr float kWreckTime = 2;

    void OnEnable() override;
    void OnUpdate() override;
    void OnContactEnter(GameObject* other) override;
    void DisableOBJ();

protected:
    // The object that travels, is tested against kGoneZ and goes back to the pool.
    virtual GameObject* Carrier() const = 0;
};

} // namespace rf
