// The render scale switch of the settings panel.
#include "menus/RenderScaleOption.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace rf {
namespace {

constexpr const char* kPref = "renderScale";
constexpr float kChoices[] = {1.f, 0.75f, 0.5f};

} // namespace

void RenderScaleOption::OnEnable() { ShowState(); }

// The next choice; a value stored by hand that is none of them goes back to the full size.
void RenderScaleOption::Cycle() {
    PrefStore& prefs = GlobalPrefs();
    const float now = prefs.GetFloat(kPref, Device().renderScaleDefault);
    const auto* at = std::find(std::begin(kChoices), std::end(kChoices), now);
    const float next = at == std::end(kChoices) || at + 1 == std::end(kChoices) ? kChoices[0] : *(at + 1);
    prefs.SetFloat(kPref, next);
    world().Trace("render_scale", {{"choice", StateText()}});
    ShowState();
}

std::string RenderScaleOption::StateText() {
    const float v = GlobalPrefs().GetFloat(kPref, Device().renderScaleDefault);
    const float shown = std::isfinite(v) ? std::clamp(v, 0.25f, 1.f) : 1.f; // as the window takes it
    return std::to_string(int(std::lround(shown * 100))) + "%";
}

void RenderScaleOption::ShowState() {
    if (!stateLabel) return;
    if (Text* t = stateLabel->Get<Text>()) t->text = StateText();
}

RF_CLASS(RenderScaleOption) {
    c.Field("stateLabel", &RenderScaleOption::stateLabel).Op("Cycle", &RenderScaleOption::Cycle);
}

} // namespace rf
