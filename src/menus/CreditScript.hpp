// The rolling credits inside the menu's credits panel: each child of this object is one card,
// which rises into view, pauses, and rises out (the last one just goes after its pause).
#pragma once

#include "platform/platform.hpp"

#include <string>

namespace rf {

class CreditScript : public Behaviour {
public:
    static constexpr float kMove = 1.5f;  // seconds of each rise
    static constexpr float kPause = 0.5f; // seconds a card rests in view
    static constexpr float kBelow = -800; // anchored y of a card waiting below the view
    static constexpr float kInView = 10;
    static constexpr float kAbove = 800;

    int childcount = 0;      // the cards, counted when enabled
    std::string websiteLink; // the maker's web page, opened in the system browser

    void OnEnable() override;

    void openWebsite();
    Sequence rolloutcredit();
};

} // namespace rf
