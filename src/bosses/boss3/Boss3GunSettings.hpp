// What boss 3's gun reads of the phase behaviour beside it on the boss object: whether all its
// nozzles fire in the same volley. Boss_3_Phase_1_Behav and Boss_3_Phase_2_Behav implement it
// beside Behaviour; the gun asks the one of the current phase.
#pragma once

namespace rf {

class Boss3GunSettings {
public:
    virtual ~Boss3GunSettings() = default;
    virtual bool NormalShootAllAtTheSameTime() const = 0;
};

} // namespace rf
