// Destroys its object a set time after it starts.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class SM_destroyThisTimedN : public Behaviour {
public:
    float destroyTime = 5; // seconds of game time

    void OnStart() override;
};

} // namespace rf
