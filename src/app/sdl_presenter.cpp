// The game window behind the app's Presenter interface: SDL2, OpenGL and the device inputs, all
// in the window back end (platform/sdl/frontend.hpp).
#include "app/presenter.hpp"

#include "platform/sdl/frontend.hpp"

namespace rf {
namespace {

class SdlPresenter : public Presenter {
public:
    explicit SdlPresenter(std::unique_ptr<sdl::Frontend> f) : f_(std::move(f)) {}
    bool PollEvents(World& world, Input& input) override { return f_->PollEvents(world, input); }
    void Render(World& world) override { f_->Render(world); }
    bool Screenshot(const std::string& path, std::string& error) override { return f_->Screenshot(path, error); }
    double FrameTime() override { return f_->FrameTime(); }
    void Tap(World& world, Input& input, float x, float y) override {
        constexpr int64_t kScriptPointer = 1 << 20; // never a real mouse or finger id
        f_->input().PointerDown(kScriptPointer, Vec2(x, y), world, input);
        f_->input().PointerUp(kScriptPointer, Vec2(x, y), world, input);
    }

private:
    std::unique_ptr<sdl::Frontend> f_;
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
    fo.pauseOnFocusLoss = !opts.headless; // a headless run never waits for focus
    auto f = sdl::Frontend::Create(fo, error);
    if (!f) return nullptr;
    return std::make_unique<SdlPresenter>(std::move(f));
}

} // namespace rf
