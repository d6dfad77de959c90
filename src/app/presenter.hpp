// What the game executable needs from a window (or an offscreen surface): device events in,
// frames out. The headless run without screenshots uses no presenter at all.
#pragma once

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
    std::string dataDir; // the game's data folder (fonts, sounds, meshes)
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
    // A pointer pressed and released at (x, y), in pixels of the rendered frame from its top-left,
    // picked as a finger would be (scripted taps on the on-screen controls and panels).
    virtual void Tap(World& world, Input& input, float x, float y) = 0;
};

// The SDL/OpenGL presenter (nullptr with a message in error when no window or context can be made).
std::unique_ptr<Presenter> CreateSdlPresenter(const PresenterOptions& opts, std::string& error);

} // namespace rf
