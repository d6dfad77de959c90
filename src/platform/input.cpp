// The merged per-frame input state: buttons, axes, pointer and tilt from every device.
#include "platform/input.hpp"

#include <cmath>
#include <cstdio>

namespace rf {
namespace {

// A misbehaving back end feeding made-up names must not grow the tables forever.
constexpr size_t kMaxNames = 64;

float Sign(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }

// Lands exactly on `to` once the gap is within maxStep, so an eased axis settles at 0 or 1 and
// never swings past it. A maxStep of 0 leaves the value where it was.
float MoveTowards(float from, float to, float maxStep) {
    float d = to - from;
    if (std::fabs(d) <= maxStep) return to;
    return from + Sign(d) * maxStep;
}

// Infinity becomes 0 rather than the nearest end of the range: 1.7 gives 1, but +inf gives 0.
float CleanAxisValue(float v) {
    if (!std::isfinite(v)) return 0;
    return v < -1 ? -1 : (v > 1 ? 1 : v);
}

// T is named by the caller instead of deduced, so that the const finders can ask for a const
// Button or const Axis.
template <class T, class Vec> T* FindIn(Vec& items, std::string_view name) {
    for (auto& it : items)
        if (it.name == name) return &it;
    return nullptr;
}

// The lookup comes before the limit, so names already in the table keep working when it is full;
// only a new one gets null. The pointer leads into the vector and is good only until the next name
// is added.
template <class Vec> auto* FindOrAdd(Vec& items, std::string_view name, const char* what) {
    using T = typename Vec::value_type;
    if (T* found = FindIn<T>(items, name)) return found;
    if (items.size() >= kMaxNames) {
        std::fprintf(stderr, "input: too many %s names, ignoring '%.*s'\n", what, static_cast<int>(name.size()),
                     name.data());
        return static_cast<T*>(nullptr);
    }
    items.emplace_back();
    items.back().name = std::string(name);
    return &items.back();
}

// The result serves as a bit number and an array index, so callers must give up on -1, which Count
// or anything above it yields.
int SourceIndex(InputSource s) {
    int i = static_cast<int>(s);
    return i < static_cast<int>(InputSource::Count) ? i : -1;
}

} // namespace

Input::Button* Input::FindButton(std::string_view name) { return FindIn<Button>(buttons_, name); }
const Input::Button* Input::FindButton(std::string_view name) const { return FindIn<const Button>(buttons_, name); }
Input::Axis* Input::FindAxis(std::string_view name) { return FindIn<Axis>(axes_, name); }
const Input::Axis* Input::FindAxis(std::string_view name) const { return FindIn<const Axis>(axes_, name); }

void Input::SetButton(InputSource source, std::string_view button, bool held) {
    // Reported before any check, so the hook also sees feeds that are then ignored. The name is a
    // view of the caller's text: a hook that keeps it must copy it.
    if (Recording()) onFeed(Feed{Feed::Kind::Button, source, button, held, false, 0, nullptr});
    int si = SourceIndex(source);
    if (si < 0) return;
    Button* b = FindOrAdd(buttons_, button, "button");
    if (!b) return;
    bool wasAny = b->heldBy != 0;
    uint8_t bit = static_cast<uint8_t>(1u << si);
    // With Keyboard as bit 0 and Controller as bit 1, key down gives 1, pad down 3, key up 2 and
    // pad up 0. Only the first step sets downSeen and only the last sets upSeen.
    b->heldBy = held ? (b->heldBy | bit) : (b->heldBy & ~bit);
    bool isAny = b->heldBy != 0;
    // Edges are of the merged button: a second device pressing a held button is not a
    // new press, and letting one of two go is not a release.
    if (!wasAny && isAny) b->downSeen = true;
    if (held) NoteUse(source);
    if (wasAny && !isAny) b->upSeen = true;
}

void Input::SetAxis(InputSource source, std::string_view axis, float value, bool analog) {
    if (Recording()) onFeed(Feed{Feed::Kind::Axis, source, axis, false, analog, value, nullptr});
    int si = SourceIndex(source);
    if (si < 0) return;
    Axis* a = FindOrAdd(axes_, axis, "axis");
    if (!a) return;
    a->value[si] = CleanAxisValue(value);
    a->analog[si] = analog;
    // Resting noise from a stick, say 0.15, must not make the pad the last used device.
    if (std::fabs(a->value[si]) >= (analog ? kDeadZone : 0.5f)) NoteUse(source);
}

void Input::NoteUse(InputSource source) {
    if (source != InputSource::Script) lastSourceLive_ = source;
}

// The two directions are checked separately, so a bad dx does not lose a good dy. These movements
// are not passed to onFeed.
void Input::AddPointerDelta(float dxPixels, float dyPixels) {
    if (std::isfinite(dxPixels)) pointerDx_ += dxPixels;
    if (std::isfinite(dyPixels)) pointerDy_ += dyPixels;
}

void Input::SetTilt(float accelXg) {
    if (Recording()) onFeed(Feed{Feed::Kind::Tilt, InputSource::Controller, {}, false, false, accelXg, nullptr});
    tiltLive_ = std::isfinite(accelXg) ? accelXg : 0.0f;
}

void Input::SetControllerNames(std::vector<std::string> names) {
    // Must come before the move below, which would leave the hook an emptied list. The pointer
    // holds only during the call.
    if (Recording()) onFeed(Feed{Feed::Kind::Pads, InputSource::Controller, {}, false, false, 0, &names});
    controllerNamesLive_ = std::move(names);
}

void Input::Update(float realDt) {
    // A bad or negative frame time counts as 0: no easing step is taken, but button edges are
    // still handed over.
    float dt = (std::isfinite(realDt) && realDt > 0) ? realDt : 0.0f;
    lastSource_ = lastSourceLive_;

    anyHeldOrPressed_ = false;
    for (Button& b : buttons_) {
        b.held = b.heldBy != 0;
        // A press and release between two Updates gives pressed and released both true with held
        // false. Clearing the live flags makes each edge last one frame.
        b.pressed = b.downSeen;
        b.released = b.upSeen;
        b.downSeen = b.upSeen = false;
        anyHeldOrPressed_ |= b.held || b.pressed;
    }

    for (Axis& a : axes_) {
        // Per kind, the source pushing hardest wins.
        float digitalIn = 0, analogIn = 0;
        for (int s = 0; s < kSources; ++s) {
            float v = a.value[s];
            if (a.analog[s]) {
                if (std::fabs(v) < kDeadZone) v = 0;
                // The comparison is strict, so on equal strength the source listed first in
                // InputSource wins. The dead zone cuts without rescaling: 0.19 reads 0, while 0.3
                // stays 0.3.
                if (std::fabs(v) > std::fabs(analogIn)) analogIn = v;
            } else if (std::fabs(v) > std::fabs(digitalIn)) {
                digitalIn = v;
            }
        }
        float merged = std::fabs(digitalIn) >= std::fabs(analogIn) ? digitalIn : analogIn;
        a.raw = Sign(merged);

        // Keys and script steer the eased value towards full deflection; turning round
        // drops it to the centre at once so what it steers does not drift the old way first.
        float target = Sign(digitalIn);
        // With digital at 0.8 and the opposite key now held, the value drops to 0 and, at 1/60 s,
        // this same Update moves it to -0.05.
        if (target != 0 && Sign(a.digital) == -target) a.digital = 0;
        a.digital = MoveTowards(a.digital, target, (target != 0 ? kSensitivity : kGravity) * dt);

        // Stick values skip the easing. A released key's value still fading at 0.6 outweighs a
        // stick at 0.5 until it falls below that.
        a.smoothed = std::fabs(a.digital) >= std::fabs(analogIn) ? a.digital : analogIn;
    }

    mouseX_ = pointerDx_ * kPointerScale;
    mouseY_ = pointerDy_ * kPointerScale;
    pointerDx_ = pointerDy_ = 0;
    tiltX_ = tiltLive_;
    // Comparing first avoids copying the strings on every frame.
    if (controllerNames_ != controllerNamesLive_) controllerNames_ = controllerNamesLive_;
}

float Input::GetAxis(std::string_view axis) const {
    const Axis* a = FindAxis(axis);
    return a ? a->smoothed : 0.0f;
}

float Input::GetAxisRaw(std::string_view axis) const {
    const Axis* a = FindAxis(axis);
    return a ? a->raw : 0.0f;
}

bool Input::GetButton(std::string_view button) const {
    const Button* b = FindButton(button);
    return b && b->held;
}

bool Input::GetButtonDown(std::string_view button) const {
    const Button* b = FindButton(button);
    return b && b->pressed;
}

bool Input::GetButtonUp(std::string_view button) const {
    const Button* b = FindButton(button);
    return b && b->released;
}

// Dropping the buttons makes no release edge, so GetButtonUp reads false afterwards. The onFeed
// hook and its mute count are kept.
void Input::ResetAll() {
    buttons_.clear();
    anyHeldOrPressed_ = false;
    axes_.clear();
    pointerDx_ = pointerDy_ = 0;
    tiltLive_ = 0;
    controllerNamesLive_.clear();
    mouseX_ = mouseY_ = tiltX_ = 0;
    controllerNames_.clear();
    lastSourceLive_ = lastSource_ = InputSource::Count;
}

Input& GlobalInput() {
    static Input input;
    return input;
}

} // namespace rf
