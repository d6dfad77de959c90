// What the stage flow asks of the ship: to stand on its starting waypoint again, level, before
// the stat-up choice opens. Player_Controller implements this beside Behaviour; _GameManager finds
// it on the object tagged "Player".
#pragma once

namespace rf {

class StageShip {
public:
    virtual ~StageShip() = default;
    virtual void ResetPlayer() = 0;
};

} // namespace rf
