// Turns SDL's device events into the engine's input state and interface events.
//
// Keyboard: Left/Right arrows and A/D steer ("Horizontal", eased like a key), Up/Down and W/S give
// "Vertical"; J or Space "Fire1", K "Fire2", L "Fire3", Esc (and a phone's Back) "Escape", F3
// "FrameRate". F11 toggles full screen and F12 saves a screenshot (both handled by the window).
// The interface focus (ui_focus.hpp): the arrows and WASD also hold "NavUp/Down/Left/Right", Enter
// and Space "Submit", Esc and Back "Cancel".
// Game controllers (hot-plugged): the left stick and the d-pad steer as an analog "Horizontal"
// (the larger of the two wins; several pads merge the same way); south "Fire1", east "Fire2",
// west "Fire3", start "Escape"; for the focus the d-pad and the stick (pushed past 0.6) hold the
// "Nav" directions, south "Submit" and east "Cancel". Sticks and buttons are read from their events.
// Their names go to Input::SetControllerNames, one slot per pad that
// has been connected ("" once it left; a new pad takes the first free slot).
// Tilt: an accelerometer sensor, if the device has one, feeds Input::SetTilt in g.
//
// Pointers (mouse and every finger): a press goes to the top-most interface element that takes
// touches (see ui_layout.hpp) and then to the control it belongs to:
//  - on-screen stick: an object with an OnScreenStick. The finger that pressed it drives the
//    stick's axes from the Touch source (analog; "Horizontal" unless the data names others): its
//    distance from the stick's centre along each axis divided by 40% of the stick's width, clamped
//    to -1..1. The stick's first child (the knob) follows the finger within that radius and springs
//    back on release, when the axes return to 0.
//  - on-screen buttons: objects with an OnScreenButton hold its input button while pressed. A
//    press only lands on them while their image's touch target flag is on.
//  - buttons click, and tap images run their bindings, when the pointer is released over the same
//    control it pressed; sliders follow the pointer from the press until the release.
//  - a press that reaches no element goes to the 3D scene: the nearest collider under the pointer
//    seen from the active camera gets OnPointerDown on its object's behaviours, and OnPointerUp when
//    that pointer is released, wherever it is then.
// Pointer movement feeds "Mouse X" (the mouse, and the first finger down).
#pragma once

#include "platform/input.hpp"
#include "platform/sdl/renderer.hpp"
#include "platform/sdl/ui_layout.hpp"
#include "platform/ui_focus.hpp"

#include <SDL.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace rf::sdl {

class DeviceInput {
public:
    DeviceInput();
    ~DeviceInput();
    void OpenSensors();
    // Maps window points (SDL's mouse coordinates) to render-target pixels, and normalised finger
    // coordinates likewise; set by the window each frame.
    std::function<Vec2(float, float)> pointToPixels;
    std::function<Vec2(float, float)> fingerToPixels;
    Vec2 targetSize{1280, 720};

    // One SDL event. Returns true when it was an input event (handled or ignored).
    void Handle(const SDL_Event& e, World& w, Input& in);
    // After the frame's events: sticks, sensor, controller names.
    void Sample(Input& in);
    // Lets go of every key, finger and mouse button (focus lost): nothing stays held.
    void ReleaseAll(World& w, Input& in);

    bool TakeFullscreenToggle() { return std::exchange(toggleFullscreen_, false); }
    bool TakeScreenshotRequest() { return std::exchange(screenshot_, false); }
    const UiFeedback& feedback() const { return feedback_; }
    // First connected pad (for rumble), nullptr without one.
    SDL_GameController* FirstController() const;

    // Told of every pointer event and every release of all (a recorded run), while the input's
    // feeds are recorded; the feeds the event makes are muted meanwhile.
    std::function<void(const PointerFeed&)> onPointer;

    // Pointer events in render-target pixels (tests and the window call these). PointerDown is true
    // when the press landed on a control (not an element that only blocks) or a collider of the scene.
    bool PointerDown(int64_t id, Vec2 px, World& w, Input& in);
    void PointerMove(int64_t id, Vec2 px, Vec2 deltaPx, World& w, Input& in);
    void PointerUp(int64_t id, Vec2 px, World& w, Input& in);
    // Where the focus's controls are on screen (the focus placer of ui_focus.hpp); a press on a
    // button or slider also moves the focus to it.
    void PlaceFocusItems(World& w, std::vector<FocusItem>& items);

private:
    struct Pointer {
        UiControl control;
        ObjRef target; // the control's object, or the collider's object for a 3D hold
        bool scene = false;
        Vec2 last{0};
    };
    struct Pad {
        SDL_GameController* gc = nullptr;
        SDL_JoystickID id = -1;
        int slot = 0;
        std::map<std::string, bool> held;
        float stickX = 0, stickY = 0; // the left stick, -1..1 (y down), from its events
        bool dpadLeft = false, dpadRight = false;
        std::string stickNav; // the focus direction the stick holds, "" none
    };
    void Key(SDL_Scancode sc, bool down, Input& in);
    void PadButton(SDL_JoystickID id, int button, bool down, Input& in);
    void PadHold(SDL_JoystickID id, const std::string& name, bool down, Input& in);
    void PadAxis(SDL_JoystickID id, int axis, int16_t value);
    void StickNav(Pad& p, Input& in);
    void SetMerged(InputSource src, const std::string& button, std::map<std::string, int>& counts, int delta,
                   Input& in);
    void UpdateJoystick(Pointer& p, Vec2 px, World& w, Input& in);
    void UpdateSlider(Pointer& p, Vec2 px, World& w);
    GameObject* PickCollider(World& w, Vec2 px);
    void AddPad(int deviceIndex);
    void RemovePad(SDL_JoystickID id, Input& in);

    std::map<int64_t, Pointer> pointers_;
    std::vector<int64_t> fingerOrder_; // fingers in the order they went down
    std::map<std::string, int> keyCounts_, touchCounts_;
    bool left_ = false, right_ = false, up_ = false, down_ = false;
    std::vector<Pad> pads_;
    std::vector<std::string> names_;
    bool namesDirty_ = true;
    SDL_Sensor* accel_ = nullptr;
    UiFeedback feedback_;
    UiLayout layout_;
    bool toggleFullscreen_ = false, screenshot_ = false;
};

} // namespace rf::sdl
