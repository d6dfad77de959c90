// What boss 2's stats, hit volumes and gun ask of the phase behaviour of their scene
// (Boss_2_Phase_1_Behav, Boss_2_Phase_2_Behav, Boss_2_Phase_3_Behav). Each phase behaviour
// implements this beside Behaviour; Boss_2_Stats holds them in bossBehav, bossBehav2 and bossBehav3,
// and the hit volumes and the gun find the one on the boss object.
#pragma once

namespace rf {

class Boss2PhaseBehav {
public:
    virtual ~Boss2PhaseBehav() = default;

    // The boss is dead: its attacks, scheduled calls and sequences stop.
    virtual void StopEverything() = 0;
    // A returned special shot struck the living boss (phase 2 faints; the others ignore it).
    virtual void GotAttackedParryFaint() {}
    // A pattern of the gun (Boss_2_NormalShoot) has ended (phase 3 schedules the next one).
    virtual void delayNormalShootFunc() {}
};

} // namespace rf
