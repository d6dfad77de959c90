// Receives the events of boss 1's phase-3 special-throw clip and forwards them to the thrower and
// to the attack cycle.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class Boss1_Throw_Behav;
class Boss1_Phase3_Additional_Behav;

class Boss1_Phase3_AnimTrigger : public Behaviour {
public:
    Ref<Boss1_Throw_Behav> throwBehav;
    Ref<Boss1_Phase3_Additional_Behav> additionalBehav;

    void Ready();
    void Throw();
    void CheckShootAgainOrNot();
};

} // namespace rf
