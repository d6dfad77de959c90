#include "platform/sdl/frontend.hpp"

#include "platform/file_io.hpp"
#include "platform/input.hpp"
#include "platform/log.hpp"
#include "platform/paths.hpp"
#include "platform/prefs.hpp"
#include "platform/sdl/audio_openal.hpp"
#include "platform/sdl/gl_util.hpp"
#include "platform/sdl/mesh_data.hpp"
#include "platform/services.hpp"
#include "platform/world.hpp"

#include <SDL.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <vector>

namespace rf::sdl {
namespace {

class WindowDevice : public DeviceService {
public:
    explicit WindowDevice(Frontend* f) : f_(f) {}
    void Vibrate() override {
        ++vibrations;
        if (f_) f_->Rumble();
    }
    bool OpenURL(const std::string& url) override {
        if (!IsSafeLink(url)) {
            Log("refused to open a link that is not a plain http(s) address");
            return false;
        }
        openedLinks.push_back(url);
        if (SDL_OpenURL(url.c_str()) != 0) {
            Log(std::string("cannot open the link: ") + SDL_GetError());
            return false;
        }
        return true;
    }
    int ScreenWidth() const override { return f_ ? f_->width() : width; }
    int ScreenHeight() const override { return f_ ? f_->height() : height; }
    void SetResolution(int w, int h, bool full, int hz) override {
        DeviceService::SetResolution(w, h, full, hz);
        if (f_) f_->SetRenderSize(w, h);
    }
    void SetVSync(bool on) override {
        DeviceService::SetVSync(on);
        if (f_) f_->SetVSync(on);
    }
    Frontend* f_;
};

OpenALAudio* CurrentOpenAL() { return dynamic_cast<OpenALAudio*>(CurrentAudio()); }

// Whether a GL_RENDERER string names a rasteriser that runs on the processor.
bool IsSoftwareRenderer(std::string_view name) {
    // Mesa's, Google's, Apple's ("Software Renderer") and Windows' own ("GDI Generic", WARP's driver)
    for (std::string_view soft :
         {"llvmpipe", "softpipe", "SwiftShader", "swrast", "Software", "GDI Generic", "Basic Render Driver"})
        if (name.find(soft) != std::string_view::npos) return true;
    return false;
}

} // namespace

std::unique_ptr<DeviceService> MakeWindowDevice(Frontend* f) { return std::make_unique<WindowDevice>(f); }

std::unique_ptr<Frontend> Frontend::Create(const FrontendOptions& opts, std::string& error) {
    std::unique_ptr<Frontend> f(new Frontend());
    if (!f->Init(opts, error)) return nullptr;
    return f;
}

bool Frontend::Init(const FrontendOptions& opts, std::string& error) {
    opts_ = opts;
    opts_.width = std::max(opts_.width, 16);
    opts_.height = std::max(opts_.height, 16);
    if (opts_.headless && !std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // Pads keep working while another window has focus (virtual screens never give focus).
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_SetHint(SDL_HINT_ACCELEROMETER_AS_JOYSTICK, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        const std::string first = SDL_GetError();
        // No display server: draw offscreen rather than not at all.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            error = "SDL video: " + first;
            return false;
        }
        Log(LogLevel::Info, "no display (" + first + "): rendering offscreen");
    }
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log(std::string("no game controller support: ") + SDL_GetError());
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) SDL_ClearError();

    auto makeWindow = [&](bool es) -> bool {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        // No depth buffer: every frame is drawn offscreen (with one) and then stretched or copied into
        // the window, and a software rasteriser does that by its fast path only into a window without one.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (opts_.headless) flags |= SDL_WINDOW_HIDDEN;
        else if (opts_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ = SDL_CreateWindow(opts_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, opts_.width,
                                   opts_.height, flags);
        if (!window_) return false;
        gl_ = SDL_GL_CreateContext(window_);
        if (!gl_) {
            SDL_DestroyWindow(window_);
            window_ = nullptr;
            return false;
        }
        gles_ = es;
        return true;
    };
    const bool wantEs = std::getenv("RINGFIRE_GLES") && std::string(std::getenv("RINGFIRE_GLES")) == "1";
    if (!makeWindow(wantEs) && !makeWindow(!wantEs)) {
        error = std::string("no OpenGL 3.3 or GLES 3.0 window: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(window_, gl_);
    SetVSync(opts_.vsync);

    UpdateTarget();
    renderer_ = std::make_unique<Renderer>();
    if (!renderer_->Init(opts_.dataDir, gles_, error)) return false;
    InstallMeshBounds(opts_.dataDir);
    input_.OpenSensors();
    input_.pointToPixels = [this](float x, float y) {
        const float sx = winW_ > 0 ? float(drawW_) / float(winW_) : 1.f,
                    sy = winH_ > 0 ? float(drawH_) / float(winH_) : 1.f;
        const float px = x * sx - float(viewX_), py = y * sy - float(drawH_ - viewY_ - viewH_);
        return Vec2(px * float(targetW_) / float(std::max(viewW_, 1)),
                    py * float(targetH_) / float(std::max(viewH_, 1)));
    };
    input_.fingerToPixels = [this](float x, float y) {
        return input_.pointToPixels(x * float(winW_), y * float(winH_));
    };
    SetFocusPlacer([this](World& w, std::vector<FocusItem>& items) { input_.PlaceFocusItems(w, items); });
    const char* ver = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* rend = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!opts_.headless && rend && IsSoftwareRenderer(rend)) defaultSceneScale_ = kSoftwareSceneScale;
    if (opts_.installDeviceService) {
        auto d = std::make_unique<WindowDevice>(this);
        d->vsync = vsync_;
        d->renderScaleDefault = defaultSceneScale_;
        SetDeviceService(std::move(d));
    }
    Log(LogLevel::Info, std::string("window: ") + SDL_GetCurrentVideoDriver() + ", " + (ver ? ver : "?") + " on " +
                            (rend ? rend : "?") + (opts_.headless ? ", offscreen" : ""));
    return true;
}

Frontend::~Frontend() {
    if (renderer_) SetFocusPlacer({});
    if (opts_.installDeviceService)
        if (auto* d = dynamic_cast<WindowDevice*>(&Device()); d && d->f_ == this) {
            auto plain = std::make_unique<DeviceService>();
            plain->quitRequested = d->quitRequested;
            SetDeviceService(std::move(plain));
        }
    if (gl_) {
        SDL_GL_MakeCurrent(window_, gl_);
        renderer_.reset();
        frame_.Destroy();
        stretch_.Destroy();
        SDL_GL_DeleteContext(gl_);
    }
    if (window_) SDL_DestroyWindow(window_);
}

void Frontend::SetVSync(bool on) {
    vsync_ = on;
    if (gl_ && SDL_GL_SetSwapInterval(on ? 1 : 0) != 0 && on) SDL_ClearError();
}

bool Frontend::presented() const { return offscreen_ && renderer_ && renderer_->presented(); }

void Frontend::SetSkippedPasses(unsigned passes) {
    skipped_ = passes;
    if (renderer_) renderer_->SetSkippedPasses(passes);
}

void Frontend::SetFullscreen(bool on) {
    if (!window_ || opts_.headless) return;
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    UpdateTarget();
}

void Frontend::SetRenderSize(int w, int h) {
    if (opts_.headless) return; // screenshots keep the size they were asked for
    // The size asked for is a share of the window as it is now (the game derives it from the screen
    // size it reads); it is kept as that share, so resizing (or turning the phone) keeps the
    // proportion and never letterboxes. Asking again for the same size gives the same share.
    UpdateTarget();
    renderShare_ =
        (w > 0 && h > 0) ? std::clamp(std::min(float(w) / float(drawW_), float(h) / float(drawH_)), 0.25f, 1.f) : 1.f;
    UpdateTarget();
}

void Frontend::Resize(int w, int h) {
    w = std::max(w, 16);
    h = std::max(h, 16);
    opts_.width = w;
    opts_.height = h;
    if (window_) SDL_SetWindowSize(window_, w, h);
    UpdateTarget();
}

void Frontend::UpdateTarget() {
    if (opts_.headless) {
        winW_ = drawW_ = opts_.width;
        winH_ = drawH_ = opts_.height;
    } else {
        SDL_GetWindowSize(window_, &winW_, &winH_);
        SDL_GL_GetDrawableSize(window_, &drawW_, &drawH_);
    }
    drawW_ = std::max(drawW_, 1);
    drawH_ = std::max(drawH_, 1);
    targetW_ = std::max(1, int(std::lround(float(drawW_) * renderShare_)));
    targetH_ = std::max(1, int(std::lround(float(drawH_) * renderShare_)));
    viewX_ = viewY_ = 0;
    viewW_ = drawW_;
    viewH_ = drawH_;
    input_.targetSize = Vec2(float(targetW_), float(targetH_));
    if (auto* d = dynamic_cast<WindowDevice*>(&Device()); d && d->f_ == this) {
        d->width = targetW_;
        d->height = targetH_;
    }
}

bool Frontend::EnsureFbo(int w, int h) {
    if (frame_.fbo && frame_.width == w && frame_.height == h) return true;
    frame_.bgra = !gles_ && !opts_.headless; // headless frames are read back, never shown
    const bool ok = frame_.Ensure(w, h);
    if (!ok) LogOnce("the offscreen frame buffer is incomplete");
    return ok;
}

void Frontend::Present() {
    if (!swapPending_) return;
    swapPending_ = false;
    SDL_GL_SwapWindow(window_);
}

void Frontend::SetPaused(World* w, Input* in, bool on) {
    if (paused_ == on) return;
    paused_ = on;
    if (on && w && in) input_.ReleaseAll(*w, *in);
    if (OpenALAudio* a = CurrentOpenAL()) a->SetPaused(on);
    Log(LogLevel::Info, on ? "paused: the window lost focus" : "resumed");
}

bool Frontend::PollEvents(World& w, Input& in) {
    SDL_GL_MakeCurrent(window_, gl_);
    Present();
    UpdateTarget();
    bool alive = true;
    auto dispatch = [&](const SDL_Event& e) {
        if (e.type == SDL_QUIT) {
            alive = false;
            return;
        }
        if (e.type == SDL_WINDOWEVENT) {
            const bool mayPause = opts_.pauseOnFocusLoss;
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_MINIMIZED:
                if (mayPause) SetPaused(&w, &in, true);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_RESTORED: SetPaused(&w, &in, false); break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED: UpdateTarget(); break;
            default: break;
            }
            return;
        }
        if (e.type == SDL_APP_WILLENTERBACKGROUND && opts_.pauseOnFocusLoss) SetPaused(&w, &in, true);
        if (e.type == SDL_APP_DIDENTERFOREGROUND) SetPaused(&w, &in, false);
        input_.Handle(e, w, in);
    };
    SDL_Event e;
    // while paused, wait for events instead of spinning
    if (paused_ && SDL_WaitEventTimeout(&e, 100)) dispatch(e);
    while (SDL_PollEvent(&e)) dispatch(e);
    if (input_.TakeFullscreenToggle() && !opts_.headless)
        SetFullscreen(!(SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)));
    input_.Sample(in);
    return alive;
}

void Frontend::Render(World& w) {
    SDL_GL_MakeCurrent(window_, gl_);
    UpdateTarget();
    offscreen_ = EnsureFbo(targetW_, targetH_);
    glBindFramebuffer(GL_FRAMEBUFFER, offscreen_ ? frame_.fbo : 0);
    renderer_->SetFlatTarget(offscreen_ ? frame_.flatFbo : 0);
    // a smaller scene goes up into the window at once, rather than into the frame and then again
    const bool shown = offscreen_ && !opts_.headless;
    renderer_->SetWindowTarget(0, shown ? viewW_ : 0, shown ? viewH_ : 0);
    renderer_->SetSceneScale(sceneScale_ >= 0 ? sceneScale_
                                              : GlobalPrefs().GetFloat("renderScale", defaultSceneScale_));
    renderer_->Render(w, targetW_, targetH_, input_.feedback());
    rendered_ = true;
    if (input_.TakeScreenshotRequest()) {
        char stamp[64];
        const std::time_t now = std::time(nullptr);
        std::strftime(stamp, sizeof stamp, "screenshot-%Y%m%d-%H%M%S.png", std::localtime(&now));
        std::string err;
        const std::string dir = w.saveDir().empty() ? "." : w.saveDir();
        EnsureDir(dir);
        const std::string path = JoinPath(dir, stamp);
        if (Screenshot(path, err)) Log(LogLevel::Info, "screenshot saved: " + path);
        else Log("screenshot: " + err);
    }
    if (opts_.headless) {
        // Nothing is ever swapped offscreen: without a flush the driver keeps queueing frames.
        glFlush();
        return;
    }
    if (offscreen_ && !presented() && !(skipped_ & kPassWindowStretch)) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        stretch_.Draw(frame_.color, viewX_, viewY_, viewW_, viewH_, gles_);
    }
    swapPending_ = true; // shown at the next PollEvents, so a screenshot can still read this frame
}

bool Frontend::Screenshot(const std::string& path, std::string& error) {
    if (!rendered_) {
        error = "nothing has been drawn yet";
        return false;
    }
    SDL_GL_MakeCurrent(window_, gl_);
    // a frame whose scene went straight into the window is read from there, at the window's size
    const bool fromFrame = offscreen_ && !presented();
    const int w = fromFrame ? frame_.width : drawW_, h = fromFrame ? frame_.height : drawH_;
    if (fromFrame) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_.fbo);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
    }
    // RGBA is the one read-back format every GL and GLES must offer; the picture keeps RGB
    std::vector<unsigned char> rgba(size_t(w) * size_t(h) * 4), px(size_t(w) * size_t(h) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // a blue-first frame is read as it is stored (a conversion on the way is a draw of its own)
    const bool bgra = fromFrame && frame_.bgra;
    glReadPixels(0, 0, w, h, bgra ? GL_BGRA : GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    if (glGetError() != GL_NO_ERROR) {
        error = "reading the frame back failed";
        return false;
    }
    for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i)
        for (size_t k = 0; k < 3; ++k) px[i * 3 + k] = rgba[i * 4 + (bgra ? 2 - k : k)];
    stbi_flip_vertically_on_write(1); // GL rows run bottom to top
    // Encoded in memory and written like a save, so a full disk or an unwritable folder is
    // reported (the library's own file writer does not check its writes).
    std::string png;
    const int encoded = stbi_write_png_to_func(
        [](void* out, void* data, int size) {
            static_cast<std::string*>(out)->append(static_cast<char*>(data), size_t(size));
        },
        &png, w, h, 3, px.data(), w * 3);
    stbi_flip_vertically_on_write(0);
    if (!encoded) {
        error = path + ": cannot encode the picture";
        return false;
    }
    return ReplaceFileAtomically(path, png, error);
}

double Frontend::FrameTime() {
    const double freq = double(SDL_GetPerformanceFrequency());
    uint64_t now = SDL_GetPerformanceCounter();
    if (firstFrame_) {
        firstFrame_ = false;
        lastTick_ = now;
        return paused_ ? 0.0 : 1.0 / 60;
    }
    const int fps = Device().targetFrameRate;
    if (!vsync_ && fps > 0 && !opts_.headless) {
        // hold the frame rate without vertical sync: sleep most of the wait, spin the last bit
        const double target = 1.0 / fps;
        for (;;) {
            const double elapsed = double(now - lastTick_) / freq;
            if (elapsed >= target) break;
            const double left = target - elapsed;
            if (left > 0.002) SDL_Delay(Uint32((left - 0.001) * 1000));
            now = SDL_GetPerformanceCounter();
        }
    }
    const double dt = double(now - lastTick_) / freq;
    lastTick_ = now;
    return paused_ ? 0.0 : dt;
}

void Frontend::Flush() {
    SDL_GL_MakeCurrent(window_, gl_);
    glFlush();
}

void Frontend::Finish() {
    SDL_GL_MakeCurrent(window_, gl_);
    glFinish();
}

void Frontend::Rumble() {
    if (SDL_GameController* gc = input_.FirstController()) SDL_GameControllerRumble(gc, 0xA000, 0xC000, 250);
}

} // namespace rf::sdl
