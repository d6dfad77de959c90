// The ship's skills (first version).
#include "player/Player_Skill.hpp"

#include "player/EditorPathScript.hpp"
#include "player/Player_Controller.hpp"

namespace rf {

void Player_Skill::UseDash(int, EditorPathScript*) {}

Sequence Player_Skill::ShieldParry() { co_await WaitGame(2.0); }

RF_CLASS(Player_Skill) {
    c.Field("playerController", &Player_Skill::playerController)
        .Field("ableToUseSkill", &Player_Skill::ableToUseSkill)
        .Field("useSkillFlag", &Player_Skill::useSkillFlag);
}

} // namespace rf
