// Key badges on the on-screen controls.
#include "hud/KeyHints.hpp"

#include "platform/input.hpp"

namespace rf {

void KeyHints::OnUpdate() {
    const InputSource last = GlobalInput().LastSource();
    if (last == InputSource::Count) return;
    const bool on = last == InputSource::Keyboard;
    // Tests the badge's own flag, not its visibility, so one under a hidden control isn't switched
    // again every frame; empty references are skipped.
    for (const ObjRef& h : hints)
        if (h && h->activeSelf() != on) h->SetActive(on);
}

RF_CLASS(KeyHints) { c.Field("hints", &KeyHints::hints); }

} // namespace rf
