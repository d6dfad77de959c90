// The lose panel's defeat line.
#include "hud/LosePanelScript.hpp"

#include "state/Stage.hpp"

namespace rf {

void LosePanelScript::OnEnable() {
    const StageEntry& stage = CurrentStage();
    const std::string_view boss = stage.IsPhase() ? StageTable::Boss(stage.boss).name : std::string_view();
    // elsewhere (the tutorial) the panel keeps its own text
    if (!boss.empty() && textLose) textLose->text = std::string(boss) + " defeated you";
}

RF_CLASS(LosePanelScript) { c.Field("textLose", &LosePanelScript::textLose); }

} // namespace rf
