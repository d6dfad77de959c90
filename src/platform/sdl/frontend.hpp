// The game window: SDL2 with an OpenGL 3.3 core context (GLES 3.0 where that is all there is),
// device events into the input state, the renderer, frame pacing, screenshots and the device
// services (rumble, links, screen size, resolution, vertical sync).
//
// Headless (for screenshots and tests) uses SDL's offscreen driver unless SDL_VIDEODRIVER says
// otherwise, and always draws into its own framebuffer, so it needs no X server. The windowed game
// draws each frame offscreen at its size (a share of the window once DeviceService::SetResolution
// asks for one) and then copies or stretches it into the window; a scene drawn smaller still goes
// straight into the window, under the interface drawn there.
// Losing focus (or being minimised) pauses: keys and touches are let go, the sound device pauses
// and FrameTime reports 0 until focus returns.
#pragma once

#include "platform/sdl/device_input.hpp"
#include "platform/sdl/gl_util.hpp"
#include "platform/sdl/renderer.hpp"

#include <memory>
#include <string>

struct SDL_Window;

namespace rf {
class World;
class Input;
struct DeviceService;
} // namespace rf

namespace rf::sdl {

struct FrontendOptions {
    bool headless = false;
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool vsync = true;
    std::string dataDir;
    bool pauseOnFocusLoss = true;
    bool installDeviceService = true;
    std::string title = "Ringfire";
};

class Frontend {
public:
    // nullptr with the reason when no window or GL context can be made.
    static std::unique_ptr<Frontend> Create(const FrontendOptions& opts, std::string& error);
    ~Frontend();

    bool PollEvents(World& w, Input& in);
    void Render(World& w);
    bool Screenshot(const std::string& path, std::string& error);
    double FrameTime();
    // Hands the frame to the GPU (Flush) or waits until it is drawn (Finish): for benchmarks, which
    // have no buffer swap to do either.
    void Flush();
    void Finish();
    // The share of the frame's size the 3D scene is drawn at (the interface is always drawn at the
    // full size). Unless set here, each frame takes the "renderScale" preference, by default
    // defaultSceneScale(): in a window kDefaultSceneScale on a graphics card and kSoftwareSceneScale
    // on a software rasteriser (which pays for every pixel: three quarters of each side is half
    // the pixels, and the busiest scene keeps its frame rate on two cores); 1 headless (screenshots
    // show every pixel).
    static constexpr float kDefaultSceneScale = 1.f;
    static constexpr float kSoftwareSceneScale = 0.75f;
    float defaultSceneScale() const { return defaultSceneScale_; }
    // Whether the last frame's smaller scene went straight into the window (the frame itself was then
    // only laid out, and a screenshot is taken of the window).
    bool presented() const;
    void SetSceneScale(float scale) { sceneScale_ = scale; }
    // Leaves parts of each frame out (RenderPass bits), for measuring what they cost.
    void SetSkippedPasses(unsigned passes);

    // The frame's size in pixels (the render target).
    int width() const { return targetW_; }
    int height() const { return targetH_; }
    bool headless() const { return opts_.headless; }
    bool paused() const { return paused_; }
    bool gles() const { return gles_; }
    void SetFullscreen(bool on);
    void SetPauseOnFocusLoss(bool on) { opts_.pauseOnFocusLoss = on; }
    void SetVSync(bool on);
    // Renders at w x h, kept as that share of the window (0, 0: the window's own size). Ignored headless.
    void SetRenderSize(int w, int h);
    // Resizes the window, or the offscreen frame when headless.
    void Resize(int w, int h);

    DeviceInput& input() { return input_; }
    Renderer& renderer() { return *renderer_; }
    const RenderStats& stats() const { return renderer_->stats(); }
    SDL_Window* window() const { return window_; }
    // The controller rumble of DeviceService::Vibrate (nothing without a pad).
    void Rumble();

private:
    Frontend() = default;
    bool Init(const FrontendOptions& opts, std::string& error);
    void UpdateTarget();
    bool EnsureFbo(int w, int h);
    void Present();
    void SetPaused(World* w, Input* in, bool on);

    FrontendOptions opts_;
    SDL_Window* window_ = nullptr;
    void* gl_ = nullptr;
    bool gles_ = false;
    std::unique_ptr<Renderer> renderer_;
    DeviceInput input_;
    OffscreenTarget frame_; // every frame is drawn here, then (in a window) stretched or copied into the window
    Stretcher stretch_;
    bool offscreen_ = false; // the last frame went to frame_ (always, unless it could not be made)
    int targetW_ = 0, targetH_ = 0, drawW_ = 0, drawH_ = 0, winW_ = 0, winH_ = 0;
    float renderShare_ = 1;                             // of the window's pixels that are rendered (SetResolution)
    float sceneScale_ = -1;                             // below 0: the preference
    float defaultSceneScale_ = 1;                       // without the preference
    unsigned skipped_ = 0;                              // RenderPass bits left out
    int viewX_ = 0, viewY_ = 0, viewW_ = 0, viewH_ = 0; // where the frame lands in the window
    bool swapPending_ = false, rendered_ = false;
    bool vsync_ = true, paused_ = false;
    uint64_t lastTick_ = 0;
    bool firstFrame_ = true;
};

// The device services backed by a window (installed by Create unless the options say otherwise):
// rumble on the first pad, http(s) links through the system browser, the frame's size, the render
// resolution (a share of the screen; ignored headless, and its full-screen flag is left to the
// player: --fullscreen and F11) and vertical sync.
std::unique_ptr<DeviceService> MakeWindowDevice(Frontend* f);

} // namespace rf::sdl
