// A line that shoots out from this object toward an object at 10 units a second and then follows
// it.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class LineController : public Behaviour {
public:
    ObjRef player;
    ObjRef EndPos;
    Ref<LineRenderer> linerenderer;

    static constexpr float kReachSpeed = 10;

    void OnStart() override;
    void OnUpdate() override;
};

} // namespace rf
