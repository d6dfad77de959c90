// The render scale switch of the settings panel.
#include "menus/RenderScaleOption.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace rf {
namespace {

constexpr const char* kPref = "renderScale";
constexpr float kChoices[] = {1.f, 0.75f, 0.5f}; // after AUTO, in this order

} // namespace

void RenderScaleOption::OnEnable() { ShowState(); }

// AUTO, then each choice; a stored value that is none of them (set by hand) goes on to AUTO.
void RenderScaleOption::Cycle() {
    PrefStore& prefs = GlobalPrefs();
    if (!prefs.HasKey(kPref)) {
        prefs.SetFloat(kPref, kChoices[0]);
    } else {
        const float now = prefs.GetFloat(kPref, 1.f);
        const auto* at = std::find(std::begin(kChoices), std::end(kChoices), now);
        if (at == std::end(kChoices) || at + 1 == std::end(kChoices)) prefs.DeleteKey(kPref);
        else prefs.SetFloat(kPref, *(at + 1));
    }
    world().Trace("render_scale", {{"choice", StateText()}});
    ShowState();
}

std::string RenderScaleOption::StateText() {
    const PrefStore& prefs = GlobalPrefs();
    if (!prefs.HasKey(kPref)) return "AUTO";
    const float v = prefs.GetFloat(kPref, 1.f);
    if (!std::isfinite(v)) return "AUTO";
    return std::to_string(int(std::lround(std::clamp(v, 0.25f, 1.f) * 100))) + "%";
}

void RenderScaleOption::ShowState() {
    if (!stateLabel) return;
    if (Text* t = stateLabel->Get<Text>()) t->text = StateText();
}

RF_CLASS(RenderScaleOption) {
    c.Field("stateLabel", &RenderScaleOption::stateLabel).Op("Cycle", &RenderScaleOption::Cycle);
}

} // namespace rf
