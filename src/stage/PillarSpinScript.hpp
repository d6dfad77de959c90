// A spinning pillar of the scenery: a random turn when it shows, then 20 degrees a second about
// the stage's forward axis.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class PillarSpinScript : public Behaviour {
public:
    int randomRotation = 0;
    bool SpinRight = false;

    static constexpr float kRate = 20; // degrees per second

    void OnCreate() override;
    void OnEnable() override;
    void OnUpdate() override;

private:
    std::vector<ObjRef> parts_;
    // the last frame's turn and its angle
    float spinDeg_ = 0;
    Quat spin_{1, 0, 0, 0};
    bool spinKept_ = false;
};

} // namespace rf
