// Boss 3's obstacle rows: the holder of the rows, which sends the next free one down the road at a
// steady rhythm while an attack runs, and the rules every row follows as it raises its blocks.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class ObstacleManager : public Behaviour {
public:
    int minAppear = 5;    // fewest blocks raised in a row
    int maxAppear = 12;   // bound of the blocks raised in a row (excluded)
    bool flat = false;    // blocks rise only to a low height
    int maxInterlude = 3; // longest run of neighbouring raised blocks
    int minHide = 3;      // gap width at which the gap counting stops

    // Rows from 1 s on, one every `interval` s, until stopAttack.
    void startAttack(int interval);
    void stopAttack(); // rows already out keep coming
    void RepeatSpawn();
};

} // namespace rf
