// The lose panel's defeat line, naming the boss of the current scene.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class LosePanelScript : public Behaviour {
public:
    Ref<Text> textLose;
    void OnEnable() override;
};

} // namespace rf
