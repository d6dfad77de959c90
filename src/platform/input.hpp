// The merged per-frame input state: buttons, axes, pointer and tilt from every device.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rf {

// Where a button or axis value came from. Each source keeps its own state so that
// letting go of a key does not cancel the same button held on the pad.
enum class InputSource : uint8_t { Keyboard, Controller, Touch, Script, Count };

// Devices write into Input between frames; the engine calls Update once per frame and
// every reader then sees the same snapshot until the next Update. Axis and button
// names are plain strings ("Horizontal", "Fire1", "Escape"...); a name nobody has fed
// reads 0 / false. Names are kept in small flat arrays found by a linear scan, and
// nothing is allocated per frame once every name has been seen once.
class Input {
public:
    // Stick values below this magnitude read as 0 (worn pads rest a little off centre).
    static constexpr float kDeadZone = 0.2f;
    // Keyboard-style axes ease towards the held direction and back to rest at this
    // rate, in axis units per second of real time (0 -> 1 takes a third of a second).
    static constexpr float kSensitivity = 3.0f;
    static constexpr float kGravity = 3.0f;
    // Pointer movement in pixels is scaled by this for MouseX, so a flick of a few
    // hundred pixels turns the camera by a few units.
    static constexpr float kPointerScale = 0.1f;

    // ---- feeding (device back ends, the script player), between Updates ----

    // Records down/up edges even if both happen before the next Update, so a tap
    // shorter than a frame is still seen as a press.
    void SetButton(InputSource source, std::string_view button, bool held);
    // value is clamped to -1..1. analog = false for keys and script input (smoothed),
    // true for sticks (dead zone, no smoothing). The value holds until set again.
    void SetAxis(InputSource source, std::string_view axis, float value, bool analog);
    // Accumulates until the next Update, which turns it into this frame's movement.
    void AddPointerDelta(float dxPixels, float dyPixels);
    // Sideways acceleration in g (device tilt); 0 where the device has no sensor.
    void SetTilt(float accelXg);
    // One entry per slot that has ever held a controller, "" for a slot whose pad left.
    void SetControllerNames(std::vector<std::string> names);

    // Samples everything for this frame: button edges, axis smoothing, pointer delta.
    // realDt is the unscaled frame time in seconds, so menus still ease while paused.
    void Update(float realDt);

    // ---- reading: constant for the whole frame, for every reader ----

    float GetAxis(std::string_view axis) const;        // smoothed, -1..1
    float GetAxisRaw(std::string_view axis) const;     // -1, 0 or 1
    bool GetButton(std::string_view button) const;     // held this frame
    bool GetButtonDown(std::string_view button) const; // pressed this frame
    bool GetButtonUp(std::string_view button) const;   // released this frame
    // Whether any button at all is held or was pressed this frame (when not, GetButton and
    // GetButtonDown read false for every name).
    bool AnyButtonHeldOrPressed() const { return anyHeldOrPressed_; }
    float MouseX() const { return mouseX_; } // this frame's horizontal movement, pixels * 0.1
    float MouseY() const { return mouseY_; } // same, vertical
    float TiltX() const { return tiltX_; }
    const std::vector<std::string>& ControllerNames() const { return controllerNames_; }
    // The device the player pressed or pushed something on last, up to this frame (a key, a pad
    // button or stick, a finger or click on an on-screen control); Count until anything is.
    // Script input does not count: it stands in for no device in particular.
    InputSource LastSource() const { return lastSource_; }

    // Forgets every source's state and this frame's snapshot (used between tests and
    // when the app loses focus, so no key stays stuck down).
    void ResetAll();

    // ---- recording (recorded runs) ----

    // One feed of SetButton, SetAxis, SetTilt or SetControllerNames, as onFeed sees it.
    struct Feed {
        enum class Kind : uint8_t { Button, Axis, Tilt, Pads } kind;
        InputSource source = InputSource::Keyboard;
        std::string_view name;
        bool held = false, analog = false;
        float value = 0;
        const std::vector<std::string>* names = nullptr;
    };
    // Told of every feed while set and not muted (a recorded run sets it while the devices are
    // read). A back end that records a pointer event whole mutes the feeds that event makes, since
    // playing the event back makes them again.
    std::function<void(const Feed&)> onFeed;
    int feedMuted = 0;
    struct MuteFeeds {
        explicit MuteFeeds(Input& in) : in_(in) { ++in_.feedMuted; }
        ~MuteFeeds() { --in_.feedMuted; }
        MuteFeeds(const MuteFeeds&) = delete;
        MuteFeeds& operator=(const MuteFeeds&) = delete;
        Input& in_;
    };
    bool Recording() const { return onFeed && feedMuted == 0; }

private:
    static constexpr int kSources = static_cast<int>(InputSource::Count);

    struct Button {
        std::string name;
        uint8_t heldBy = 0;    // one bit per source, live
        bool downSeen = false; // some source went from nobody holding to held since the last Update
        bool upSeen = false;   // and the other way
        // this frame's snapshot
        bool held = false, pressed = false, released = false;
    };
    struct Axis {
        std::string name;
        float value[kSources] = {}; // live, per source
        bool analog[kSources] = {};
        float digital = 0; // eased keyboard/script value, carried between frames
        // this frame's snapshot
        float smoothed = 0, raw = 0;
    };

    void NoteUse(InputSource source);
    Button* FindButton(std::string_view name);
    const Button* FindButton(std::string_view name) const;
    Axis* FindAxis(std::string_view name);
    const Axis* FindAxis(std::string_view name) const;

    std::vector<Button> buttons_;
    std::vector<Axis> axes_;
    float pointerDx_ = 0, pointerDy_ = 0; // live, accumulated
    float tiltLive_ = 0;
    std::vector<std::string> controllerNamesLive_;
    float mouseX_ = 0, mouseY_ = 0, tiltX_ = 0;
    std::vector<std::string> controllerNames_;
    InputSource lastSourceLive_ = InputSource::Count;
    InputSource lastSource_ = InputSource::Count;
    bool anyHeldOrPressed_ = false;
};

// A pointer event of a window's back end in frame pixels, as a recorded run keeps it.
struct PointerFeed {
    enum class Kind : uint8_t { Down, Move, Up, ReleaseAll } kind = Kind::Down;
    int64_t id = 0;
    float x = 0, y = 0, dx = 0, dy = 0;
};

Input& GlobalInput();

} // namespace rf
