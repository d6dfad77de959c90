// A flying drone of boss 3: it waits in the boss's drone bay and, when called, flies out to its
// place, where the gun's nozzles ride on it. It never returns.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class Boss_3_Drone_Fly : public Behaviour {
public:
    Vec3 GoalPos{0};    // its place (local), taken from the scene
    Vec3 NeutralPos{0}; // where it waits (local)

    static constexpr float kFlightTime = 2;

    void OnStart() override;
    void MoveToPosFunc();
    Sequence MoveToPos();
};

} // namespace rf
