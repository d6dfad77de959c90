// The lose panel's defeat line.
#include "hud/LosePanelScript.hpp"

namespace rf {

void LosePanelScript::OnEnable() {
    const std::string& s = world().activeSceneName();
    const char* line = nullptr;
    if (s == "Boss_1_Phase_1" || s == "Boss_1_Phase_2" || s == "Boss_1_Phase_3") line = "DIDEZIV defeated you";
    else if (s == "Boss_2_Phase_1" || s == "Boss_2_Phase_2" || s == "Boss_2_Phase_3") line = "VOZIVUDEV defeated you";
    else if (s == "Boss_3_Phase_1" || s == "Boss_3_Phase_2" || s == "Boss_3_Phase_3") line = "VUVEVOVA defeated you";
    // elsewhere (the tutorial) the panel keeps its own text
    if (line && textLose) textLose->text = line;
}

RF_CLASS(LosePanelScript) { c.Field("textLose", &LosePanelScript::textLose); }

} // namespace rf
