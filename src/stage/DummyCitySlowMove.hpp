// An object of the intro city: at the start of a run it drifts in slowly and speeds up to the road
// as it nears; a looping one comes back later with another of its looks.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class DummyCitySlowMove : public Behaviour {
public:
    float speed = 0.1f; // units per second in the first pass
    bool firstTime = true;
    bool loop = false;
    bool RandomizeAppearTime = false;
    int MinTime = 0;
    int MaxTime = 0; // exclusive
    float SpeedMove = 0;
    std::vector<ObjRef> OBJList;

    static constexpr float kNearZ = 40;
    static constexpr float kGoneZ = -250;
    static constexpr float kReturnZ = 200;

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

    void RandomizeObject();
};

} // namespace rf
