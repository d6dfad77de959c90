// A trail drawn from this object: its end creeps toward an object at one unit a second and one
// point of its path is recorded behind the head.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class TrailController : public Behaviour {
public:
    ObjRef player;
    ObjRef EndPos;
    int linecounter = 0;
    Ref<LineRenderer> line;
    std::vector<Vec3> points;

    void OnCreate() override;
    void OnUpdate() override;

    void AddPoint(Vec3 position);
};

} // namespace rf
