// The keys beside the on-screen controls, for a player on the keyboard: small badges naming the
// key that does what each control does (K for the dash, L for the shield and so on). They show
// while a key was the last thing the player pressed and go at a touch or click on the controls or
// at a pad; before anything is pressed they stay as the scene left them (hidden).
#pragma once

#include "platform/platform.hpp"

#include <vector>

namespace rf {

class KeyHints : public Behaviour {
public:
    std::vector<ObjRef> hints; // the badges, each under the control it names a key for

    void OnUpdate() override;
};

} // namespace rf
