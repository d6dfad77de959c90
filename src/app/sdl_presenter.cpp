// The game window behind the app's Presenter interface: SDL2, OpenGL and the device inputs, all
// in the window back end (platform/sdl/frontend.hpp).
#include "app/presenter.hpp"

#include "platform/sdl/frontend.hpp"

#include <map>
#include <set>

namespace rf {
namespace {

// Puts the app's Presenter interface on top of one sdl::Frontend. Plain calls such as polling,
// rendering and resizing are forwarded, while the input a script makes takes three routes.
// Pointers are scaled from the asked window size to frame pixels and handed to the front end's
// DeviceInput, and keys become SDL events given to that same object without passing through SDL's
// queue. Pad buttons are set on a virtual SDL joystick, which ConnectPad must have opened first.
// Replayed pointer feeds skip both the scaling and the stored finger positions.
class SdlPresenter : public Presenter {
public:
    SdlPresenter(std::unique_ptr<sdl::Frontend> f, int askedW, int askedH)
        : f_(std::move(f)), askedW_(askedW), askedH_(askedH) {}
    bool PollEvents(World& world, Input& input) override { return f_->PollEvents(world, input); }
    void Render(World& world) override { f_->Render(world); }
    bool Screenshot(const std::string& path, std::string& error) override { return f_->Screenshot(path, error); }
    double FrameTime() override { return f_->FrameTime(); }

    bool PointerDown(World& world, Input& input, int64_t id, float x, float y) override {
        const Vec2 px = ToFrame(x, y);
        last_[id] = px;
        return f_->input().PointerDown(id, px, world, input);
    }
    void PointerMove(World& world, Input& input, int64_t id, float x, float y) override {
        const Vec2 px = ToFrame(x, y);
        // The old point is copied out before it is overwritten, since the step is the difference:
        // from (100,100) to (130,90) in frame pixels gives (30,-10). A finger with no stored point
        // moves by zero and is tracked from here on.
        auto it = last_.find(id);
        const Vec2 from = it != last_.end() ? it->second : px;
        last_[id] = px;
        f_->input().PointerMove(id, px, px - from, world, input);
    }
    void PointerUp(World& world, Input& input, int64_t id, float x, float y) override {
        last_.erase(id);
        f_->input().PointerUp(id, ToFrame(x, y), world, input);
    }

    // False means only that SDL does not know the name. Down, down, up, up returns true four times
    // but passes on two events, the first down and the first up, because held_ filters the rest.
    bool Key(World& world, Input& input, const std::string& name, bool down) override {
        const SDL_Scancode sc = SDL_GetScancodeFromName(name.c_str());
        if (sc == SDL_SCANCODE_UNKNOWN) return false;
        // a keyboard never presses a held key again (it repeats, which the game ignores)
        if (down ? !held_.insert(sc).second : held_.erase(sc) == 0) return true;
        // Zeroed so that the fields not set below, the repeat flag among them, read as 0. The
        // event goes straight to Handle, so the filter set by IgnoreDevices does not drop it.
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = sc;
        e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
        f_->input().Handle(e, world, input);
        return true;
    }
    bool HasKey(const std::string& name) const override {
        return SDL_GetScancodeFromName(name.c_str()) != SDL_SCANCODE_UNKNOWN;
    }

    void RecordPointers(std::function<void(const PointerFeed&)> to) override { f_->input().onPointer = std::move(to); }
    void PlayPointer(World& world, Input& input, const PointerFeed& e) override {
        sdl::DeviceInput& d = f_->input();
        switch (e.kind) {
        case PointerFeed::Kind::Down: d.PointerDown(e.id, Vec2(e.x, e.y), world, input); break;
        // The recorded step is passed as it stands; last_ is neither read nor changed here.
        case PointerFeed::Kind::Move: d.PointerMove(e.id, Vec2(e.x, e.y), Vec2(e.dx, e.dy), world, input); break;
        case PointerFeed::Kind::Up: d.PointerUp(e.id, Vec2(e.x, e.y), world, input); break;
        case PointerFeed::Kind::ReleaseAll: d.ReleaseAll(world, input); break;
        }
    }
    int FrameWidth() const override { return f_->width(); }
    int FrameHeight() const override { return f_->height(); }
    void Resize(int w, int h) override { f_->Resize(w, h); }
    void IgnoreDevices() override {
        // dropped before the back end sees them; pads are never opened, so no stick is read either
        SDL_SetEventFilter(
            [](void*, SDL_Event* e) -> int {
                switch (e->type) {
                case SDL_KEYDOWN:
                case SDL_KEYUP:
                case SDL_TEXTINPUT:
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP:
                case SDL_MOUSEMOTION:
                case SDL_MOUSEWHEEL:
                case SDL_FINGERDOWN:
                case SDL_FINGERUP:
                case SDL_FINGERMOTION:
                case SDL_CONTROLLERDEVICEADDED:
                case SDL_CONTROLLERBUTTONDOWN:
                case SDL_CONTROLLERBUTTONUP:
                case SDL_CONTROLLERAXISMOTION: return 0;
                // Everything else, such as quit and window events, still gets through.
                default: return 1;
                }
            },
            nullptr);
    }

    bool ConnectPad(std::string& error) override {
        // A second call keeps the pad already open instead of attaching another.
        if (pad_) return true;
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Script Pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index < 0 || !(pad_ = SDL_JoystickOpen(index))) {
            error = std::string("no virtual game controller: ") + SDL_GetError();
            return false;
        }
        return true;
    }
    bool PadButton(const std::string& name, bool down) override {
        const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(name.c_str());
        if (!pad_ || b == SDL_CONTROLLER_BUTTON_INVALID) return false;
        // The controller button's enum value serves as the raw button index, which stays in range
        // because the pad was declared with SDL_CONTROLLER_BUTTON_MAX buttons.
        return SDL_JoystickSetVirtualButton(pad_, b, down ? 1 : 0) == 0;
    }
    bool HasPadButton(const std::string& name) const override {
        return SDL_GameControllerGetButtonFromString(name.c_str()) != SDL_CONTROLLER_BUTTON_INVALID;
    }
    ~SdlPresenter() override {
        // The destructor's body runs before the members are destroyed, so the pad is closed while
        // f_ still exists.
        if (pad_) SDL_JoystickClose(pad_);
    }

private:
    Vec2 ToFrame(float x, float y) const {
        // The frame size is read on each call, so points follow a Resize, while the asked size
        // stays as constructed.
        ScaleToFrame(x, y, askedW_, askedH_, f_->width(), f_->height());
        return Vec2(x, y);
    }

    std::unique_ptr<sdl::Frontend> f_;
    int askedW_, askedH_;
    std::map<int64_t, Vec2> last_; // each scripted finger's last point, in frame pixels
    std::set<SDL_Scancode> held_;  // keys the script holds down
    SDL_Joystick* pad_ = nullptr;  // the scripts' virtual controller
};

} // namespace

std::unique_ptr<Presenter> CreateSdlPresenter(const PresenterOptions& opts, std::string& error) {
    sdl::FrontendOptions fo;
    fo.headless = opts.headless;
    fo.width = opts.width;
    fo.height = opts.height;
    fo.fullscreen = opts.fullscreen;
    fo.vsync = opts.vsync;
    fo.dataDir = opts.dataDir;
    // A headless run never asks for the pause, whatever the option says.
    fo.pauseOnFocusLoss = !opts.headless && opts.pauseOnFocusLoss;
    auto f = sdl::Frontend::Create(fo, error);
    if (!f) return nullptr;
    return std::make_unique<SdlPresenter>(std::move(f), opts.width, opts.height);
}

} // namespace rf
