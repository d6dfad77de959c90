// What the game executable needs from a window (or an offscreen surface): device events in,
// frames out. The headless run without screenshots uses no presenter at all.
#pragma once

#include "platform/input.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace rf {

class World;
class Input;

struct PresenterOptions {
    bool headless = false; // no visible window: render offscreen (screenshots) or not at all
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool pauseOnFocusLoss = true; // a headless run never waits for focus, nor does a replay
    std::string dataDir;          // the game's data folder (fonts, sounds, meshes)
};

class Presenter {
public:
    virtual ~Presenter() = default;
    // Device events of this frame into the input state; false once the player closed the window.
    virtual bool PollEvents(World& world, Input& input) = 0;
    // Draw the active camera's view and the interface of the world's scene.
    virtual void Render(World& world) = 0;
    // Write the last rendered frame as a PNG; false (with the reason in error) when it cannot.
    virtual bool Screenshot(const std::string& path, std::string& error) = 0;
    // Real seconds since the previous call (frame pacing of the windowed game).
    virtual double FrameTime() = 0;

    // Scripted fingers (taps, holds and drags on the on-screen controls, panels and the scene), picked
    // as a real finger would be. (x, y) are pixels from the top-left of a frame of the size asked for
    // (PresenterOptions::width x height: what a headless run renders), scaled onto the frame as it
    // is, so that they name the same spot in a high-DPI, resized or full-screen window or at a lower
    // resolution. PointerDown is false when the press reached nothing: no control of the interface
    // and no collider of the scene. Ids are the caller's, one per finger.
    virtual bool PointerDown(World& world, Input& input, int64_t id, float x, float y) = 0;
    virtual void PointerMove(World& world, Input& input, int64_t id, float x, float y) = 0;
    virtual void PointerUp(World& world, Input& input, int64_t id, float x, float y) = 0;
    // A key pressed or let go through the keyboard's own path (F11 and F12 included). Names are the
    // window system's key names: "Escape", "F11", "Left", "Space", "J". False for a name no key has.
    virtual bool Key(World& world, Input& input, const std::string& name, bool down) = 0;
    virtual bool HasKey(const std::string& name) const = 0;
    // A game controller for scripts: ConnectPad plugs in a virtual one (before the first frame, so
    // that it is open by the time a script presses anything); PadButton holds or lets go of one of
    // its buttons by SDL's name ("a", "b", "start", "dpup", ...). What it does reaches the game
    // through the window's event queue in the next frame, as a real pad's events do. False for a
    // name no button has, or with no pad connected.
    virtual bool ConnectPad(std::string& error) = 0;
    virtual bool PadButton(const std::string& name, bool down) = 0;
    virtual bool HasPadButton(const std::string& name) const = 0;

    // Recorded runs. The devices' pointer events (mouse and fingers, in frame pixels, as they reach
    // the interface and the scene) go to `to` while the input's feeds are recorded; PlayPointer
    // plays one back the same way. The frame's size in pixels; Resize sets it (the window, or the
    // offscreen frame). IgnoreDevices shuts keyboard, mouse, fingers and controllers out (a replay
    // in a window plays only what was recorded).
    virtual void RecordPointers(std::function<void(const PointerFeed&)> to) = 0;
    virtual void PlayPointer(World& world, Input& input, const PointerFeed& e) = 0;
    virtual int FrameWidth() const = 0;
    virtual int FrameHeight() const = 0;
    virtual void Resize(int w, int h) = 0;
    virtual void IgnoreDevices() = 0;
};

// A point of a frame of asked size (askedW x askedH) on a frame of frameW x frameH pixels.
inline void ScaleToFrame(float& x, float& y, int askedW, int askedH, int frameW, int frameH) {
    if (askedW > 0) x = x * float(frameW) / float(askedW);
    if (askedH > 0) y = y * float(frameH) / float(askedH);
}

// The SDL/OpenGL presenter (nullptr with a message in error when no window or context can be made).
std::unique_ptr<Presenter> CreateSdlPresenter(const PresenterOptions& opts, std::string& error);

} // namespace rf
