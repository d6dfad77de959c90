// Keyboard and controller navigation of the interface: a focus that the arrows and the d-pad move
// between the controls of the panel on top, a press for the focused control, and a back.
//
// Who hosts it: the world owns one UiFocus and steps it once a frame, in step 3, right after the
// input snapshot and the queued clicks; so the clicks it makes land before any per-frame hook, and a
// behaviour that reads the same key later in the frame can ask backTaken() first.
//
// Panels: an object with an enabled FocusPanel is a panel. Its controls are the buttons and sliders
// under it that take input (active, enabled, interactable, every panel group above interactable),
// in tree order, leaving out those under another panel inside it. The panel on top is the open one
// (active, every panel group above interactable) drawn last: canvases by sort order, then depth
// first, later siblings and children over earlier ones. Only the panel on top is navigated.
//
// Each step:
//  - when another panel comes on top, or the focused control stops taking input, the focus goes to
//    the panel's firstSelected if that takes input, else to its first control (none without any).
//  - a direction pressed ("NavUp", "NavDown", "NavLeft", "NavRight"; held, it repeats after
//    kRepeatDelay every kRepeatEvery, on real time so it works while paused): a focused slider takes
//    left and right as a step of sliderStep of its range; otherwise the focus moves to the nearest
//    control that way, by the screen rectangles the placer gives (the window back end installs one).
//    Without a placer (headless runs without a window) down and right go to the next control in tree
//    order, up and left to the previous one.
//  - "Submit" pressed: the focused button is clicked (Button::Click: nothing if it cannot take it).
//  - "Cancel" pressed: the panel's back button is clicked, then its onBack calls run. If either did
//    something, backTaken() holds for the rest of the frame.
// Nothing is traced and nothing else changes while none of those buttons is pressed.
#pragma once

#include "platform/components.hpp"

#include <functional>
#include <vector>

namespace rf {

class Input;

// An interface panel that keyboard and controller can work (see above). Set in data.
class FocusPanel : public Behaviour {
public:
    ObjRef firstSelected;          // focused when the panel comes on top (else its first control)
    ObjRef back;                   // a button that back clicks: the panel's CLOSE, BACK or NO
    std::vector<UIBinding> onBack; // calls that back makes after that button's click
    float sliderStep = 0.1f;       // share of a slider's range that one left or right press moves it

    void OnEnable() override;
    void OnDisable() override;
};

// The input buttons the focus reads (the device back end feeds them).
inline constexpr const char* kNavUp = "NavUp";
inline constexpr const char* kNavDown = "NavDown";
inline constexpr const char* kNavLeft = "NavLeft";
inline constexpr const char* kNavRight = "NavRight";
inline constexpr const char* kNavSubmit = "Submit";
inline constexpr const char* kNavCancel = "Cancel";

enum class NavDir { Up, Down, Left, Right };

// Where a control is on screen: pixels from the top-left, y down.
struct FocusItem {
    GameObject* obj = nullptr;
    Vec2 min{0}, max{0};
    bool placed = false; // false: not laid out (then it cannot be reached by direction)
};

// Fills in where each item is on screen this frame.
using FocusPlacer = std::function<void(World&, std::vector<FocusItem>&)>;
// Installed by the window back end while it lives (an empty function removes it).
void SetFocusPlacer(FocusPlacer placer);

// The item a move from items[from] in direction dir lands on, or -1 when none lies that way. A
// candidate lies that way when its centre is past the current centre in that direction. Those in
// line (overlapping the current item across the move) win over the others; among either kind the
// nearest wins by the distance along the direction plus twice the gap across it, ties going to the
// earlier item.
int NearestInDirection(const std::vector<FocusItem>& items, int from, NavDir dir);

class UiFocus {
public:
    static constexpr double kRepeatDelay = 0.45; // seconds a direction is held before it repeats
    static constexpr double kRepeatEvery = 0.12;

    void Step(World& w, const Input& in);

    GameObject* focused() const { return focused_.get(); }
    FocusPanel* panel() const { return panel_.get(); }
    // A panel used this frame's back (game code that reads the same key leaves it then).
    bool backTaken() const { return backTaken_; }
    // A pointer press on a control of the panel on top moves the focus there; others are ignored.
    void Focus(World& w, GameObject* control);
    void Clear();

    // Panels register while enabled and active (FocusPanel does this itself).
    void Add(FocusPanel* p);
    void Remove(FocusPanel* p);

    // The panel on top now, and the controls of a panel in tree order (tests read them too).
    FocusPanel* TopPanel() const;
    static std::vector<GameObject*> Controls(const FocusPanel& p);

private:
    void FocusDefault(const FocusPanel& p, const std::vector<GameObject*>& controls);
    void Move(World& w, NavDir d, const std::vector<GameObject*>& controls);
    void Back(FocusPanel& p);
    bool DirectionFires(const Input& in, NavDir d, double now);

    std::vector<Ref<FocusPanel>> panels_; // weak: a destroyed panel reads as null
    ObjRef focused_;
    Ref<FocusPanel> panel_;
    bool backTaken_ = false;
    double downAt_[4] = {0, 0, 0, 0};
    double lastFire_[4] = {0, 0, 0, 0};
};

// Defines FocusPanel in the registry (called with the engine's other classes).
void RegisterFocusClasses(Registry& r);

} // namespace rf
