// Keyboard and controller navigation of the interface.
#include "platform/ui_focus.hpp"

#include "platform/input.hpp"
#include "platform/world.hpp"

#include <algorithm>
#include <cmath>

namespace rf {
namespace {

FocusPlacer& Placer() {
    static FocusPlacer placer;
    return placer;
}

bool TakesInput(const GameObject* o) {
    if (!o || !UIInteractable(o)) return false;
    if (const Button* b = o->Get<Button>(); b && b->enabled()) return b->interactable;
    if (const Slider* s = o->Get<Slider>(); s && s->enabled()) return s->interactable;
    return false;
}

void CollectControls(const GameObject* o, const FocusPanel& owner, std::vector<GameObject*>& out) {
    if (!o->activeInHierarchy()) return;
    if (const FocusPanel* inner = o->Get<FocusPanel>(); inner && inner != &owner && inner->enabled()) return;
    if (TakesInput(o)) out.push_back(const_cast<GameObject*>(o));
    for (const GameObject* c : o->children()) CollectControls(c, owner, out);
}

// Whether o is one of the controls CollectControls would list for owner: it takes input, and on the
// way up to the owner no other enabled panel stands (activity is already implied by TakesInput).
bool IsControlOf(const GameObject* o, const FocusPanel& owner) {
    if (!TakesInput(o)) return false;
    for (const GameObject* p = o; p; p = p->parent()) {
        if (p == owner.gameObject()) return true;
        if (const FocusPanel* inner = p->Get<FocusPanel>(); inner && inner != &owner && inner->enabled()) return false;
    }
    return false;
}

// Draw order of an object: its outermost canvas's sort order, then its path of sibling places from
// the roots (a child after its parent, later siblings after earlier ones).
struct DrawKey {
    int sortOrder = 0;
    std::vector<size_t> path;
    bool operator<(const DrawKey& o) const {
        if (sortOrder != o.sortOrder) return sortOrder < o.sortOrder;
        return path < o.path;
    }
};

DrawKey KeyOf(const World& w, const GameObject* o) {
    DrawKey k;
    for (const GameObject* p = o; p; p = p->parent()) {
        if (const Canvas* c = p->Get<Canvas>(); c && c->enabled()) k.sortOrder = c->sortOrder;
        const auto& siblings = p->parent() ? p->parent()->children() : w.roots();
        const auto it = std::find(siblings.begin(), siblings.end(), p);
        k.path.push_back(size_t(it - siblings.begin()));
    }
    std::reverse(k.path.begin(), k.path.end());
    return k;
}

Vec2 Unit(NavDir d) {
    switch (d) {
    case NavDir::Up: return {0, -1};
    case NavDir::Down: return {0, 1};
    case NavDir::Left: return {-1, 0};
    case NavDir::Right: return {1, 0};
    }
    return {0, 0};
}

// The gap between two spans [a0, a1] and [b0, b1]; 0 when they overlap.
float Gap(float a0, float a1, float b0, float b1) { return std::max({0.f, b0 - a1, a0 - b1}); }

const char* NavButton(NavDir d) {
    switch (d) {
    case NavDir::Up: return kNavUp;
    case NavDir::Down: return kNavDown;
    case NavDir::Left: return kNavLeft;
    case NavDir::Right: return kNavRight;
    }
    return kNavUp;
}

} // namespace

void SetFocusPlacer(FocusPlacer placer) { Placer() = std::move(placer); }

int NearestInDirection(const std::vector<FocusItem>& items, int from, NavDir dir) {
    if (from < 0 || from >= int(items.size()) || !items[size_t(from)].placed) return -1;
    const FocusItem& a = items[size_t(from)];
    const Vec2 ca = (a.min + a.max) * 0.5f, u = Unit(dir);
    const bool vertical = u.x == 0;
    // Controls in line with this one (overlapping it across the move) come first: right from a
    // button in a row goes along the row, whatever lies a little higher nearby.
    int best = -1;
    bool bestInLine = false;
    float bestScore = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const FocusItem& b = items[i];
        if (int(i) == from || !b.placed) continue;
        const Vec2 cb = (b.min + b.max) * 0.5f;
        const float along = glm::dot(cb - ca, u);
        if (along < 0.5f) continue;
        const float across =
            vertical ? Gap(a.min.x, a.max.x, b.min.x, b.max.x) : Gap(a.min.y, a.max.y, b.min.y, b.max.y);
        // in line: overlapping by more than a pixel (two controls that only touch are not)
        const float overlap = vertical ? std::min(a.max.x, b.max.x) - std::max(a.min.x, b.min.x)
                                       : std::min(a.max.y, b.max.y) - std::max(a.min.y, b.min.y);
        const bool inLine = overlap > 1;
        const float score = along + 2 * across;
        if (best < 0 || (inLine && !bestInLine) || (inLine == bestInLine && score < bestScore)) {
            best = int(i);
            bestInLine = inLine;
            bestScore = score;
        }
    }
    return best;
}

// ---- panels ----

void FocusPanel::OnEnable() { world().focus().Add(this); }
void FocusPanel::OnDisable() { world().focus().Remove(this); }

void UiFocus::Add(FocusPanel* p) {
    for (const auto& r : panels_)
        if (r.get() == p) return;
    panels_.emplace_back(p);
}

// Also forgets panels whose objects are gone (destroyed objects send no disable hook).
void UiFocus::Remove(FocusPanel* p) {
    panels_.erase(
        std::remove_if(panels_.begin(), panels_.end(), [p](const Ref<FocusPanel>& r) { return !r || r.get() == p; }),
        panels_.end());
}

FocusPanel* UiFocus::TopPanel() const {
    FocusPanel* only = nullptr;
    int open = 0;
    for (const auto& r : panels_) {
        FocusPanel* p = r.get();
        if (!p || !p->enabled() || !UIInteractable(p->gameObject())) continue;
        only = p;
        ++open;
    }
    if (open < 2) return only; // one open panel (a fight's HUD, most menus): no draw order to weigh
    FocusPanel* top = nullptr;
    DrawKey topKey;
    for (const auto& r : panels_) {
        FocusPanel* p = r.get();
        if (!p || !p->enabled() || !UIInteractable(p->gameObject())) continue;
        const GameObject* o = p->gameObject();
        DrawKey k = KeyOf(o->world(), o);
        if (!top || topKey < k) {
            top = p;
            topKey = std::move(k);
        }
    }
    return top;
}

std::vector<GameObject*> UiFocus::Controls(const FocusPanel& p) {
    std::vector<GameObject*> out;
    CollectControls(p.gameObject(), p, out);
    return out;
}

void UiFocus::Clear() {
    focused_ = nullptr;
    panel_ = nullptr;
    backTaken_ = false;
}

void UiFocus::Focus(World& w, GameObject* control) {
    (void)w;
    FocusPanel* top = TopPanel();
    if (!top || !control) return;
    const auto controls = Controls(*top);
    if (std::find(controls.begin(), controls.end(), control) == controls.end()) return;
    panel_ = top;
    focused_ = control;
}

void UiFocus::FocusDefault(const FocusPanel& p, const std::vector<GameObject*>& controls) {
    GameObject* first = p.firstSelected.get();
    if (first && std::find(controls.begin(), controls.end(), first) != controls.end()) focused_ = first;
    else focused_ = controls.empty() ? nullptr : controls.front();
}

bool UiFocus::DirectionFires(const Input& in, NavDir d, double now) {
    const int i = int(d);
    const char* name = NavButton(d);
    if (in.GetButtonDown(name)) {
        downAt_[i] = lastFire_[i] = now;
        return true;
    }
    if (!in.GetButton(name) || now - downAt_[i] < kRepeatDelay || now - lastFire_[i] < kRepeatEvery) return false;
    lastFire_[i] = now;
    return true;
}

void UiFocus::Move(World& w, NavDir d, const std::vector<GameObject*>& controls) {
    GameObject* cur = focused_.get();
    if (!cur) return;
    if (Slider* s = cur->Get<Slider>(); s && s->enabled() && (d == NavDir::Left || d == NavDir::Right)) {
        const float step = (s->maxValue - s->minValue) * std::clamp(panel_->sliderStep, 0.f, 1.f);
        s->SetValue(s->value() + (d == NavDir::Right ? step : -step));
        return;
    }
    const auto at = std::find(controls.begin(), controls.end(), cur);
    if (at == controls.end()) return;
    const int from = int(at - controls.begin());
    std::vector<FocusItem> items(controls.size());
    for (size_t i = 0; i < controls.size(); ++i) items[i].obj = controls[i];
    if (const FocusPlacer& place = Placer()) {
        place(w, items);
        const int to = NearestInDirection(items, from, d);
        if (to >= 0) focused_ = controls[size_t(to)];
        return;
    }
    const int to = from + ((d == NavDir::Down || d == NavDir::Right) ? 1 : -1);
    if (to >= 0 && to < int(controls.size())) focused_ = controls[size_t(to)];
}

void UiFocus::Back(FocusPanel& p) {
    bool did = false;
    if (GameObject* b = p.back.get())
        if (Button* button = b->Get<Button>()) did = button->Click();
    // The calls may close this panel: walk a copy.
    const auto calls = p.onBack;
    for (const UIBinding& c : calls) c.Invoke(p.gameObject());
    backTaken_ = did || !calls.empty();
}

void UiFocus::Step(World& w, const Input& in) {
    backTaken_ = false;
    if (panels_.size() > 16) Remove(nullptr); // scenes come and go: drop the dead now and then
    FocusPanel* top = TopPanel();
    if (top != panel_.get()) {
        panel_ = top;
        focused_ = nullptr;
    }
    if (!top) return;
    // The panel's controls are gathered only when they are needed: the focus is checked in place
    // every frame, and the list is walked when the focus has to move.
    std::vector<GameObject*> controls;
    bool listed = false;
    auto list = [&]() -> const std::vector<GameObject*>& {
        if (!listed) controls = Controls(*top);
        listed = true;
        return controls;
    };
    if (!IsControlOf(focused_.get(), *top)) FocusDefault(*top, list());

    // Nothing held or pressed (most frames of a fight): no direction fires, nothing is submitted
    // or cancelled.
    if (!in.AnyButtonHeldOrPressed()) return;
    const double now = w.time().realTime;
    for (NavDir d : {NavDir::Up, NavDir::Down, NavDir::Left, NavDir::Right})
        if (DirectionFires(in, d, now)) Move(w, d, list());
    if (in.GetButtonDown(kNavSubmit))
        if (GameObject* f = focused_.get())
            if (Button* b = f->Get<Button>(); b && b->enabled()) b->Click();
    if (in.GetButtonDown(kNavCancel)) {
        // a submit may have closed the panel: back goes to the one on top now
        if (FocusPanel* now_top = TopPanel()) Back(*now_top);
    }
}

void RegisterFocusClasses(Registry& r) {
    r.Define<FocusPanel>("FocusPanel", [](ClassBuilder<FocusPanel>& c) {
        c.Field("firstSelected", &FocusPanel::firstSelected)
            .Field("back", &FocusPanel::back)
            .Field("onBack", &FocusPanel::onBack)
            .Field("sliderStep", &FocusPanel::sliderStep);
    });
}

} // namespace rf
