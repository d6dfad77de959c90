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
    // Anchored heights of a card rising in from below the view, resting, and leaving above it: beyond
    // the panel's edges on the tallest phone held upright (half a canvas height of about 1060).
    static constexpr float kBelow = -1300;
    static constexpr float kInView = 10;
    static constexpr float kAbove = 1300;

    int childcount = 0;      // the cards, counted when enabled
    std::string websiteLink; // the maker's web page, opened in the system browser

    void OnEnable() override;

    void openWebsite();
    Sequence rolloutcredit();
};

} // namespace rf
