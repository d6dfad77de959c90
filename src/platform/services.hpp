// Device services the game asks for: vibration, links, quitting, the display, and the
// advertising service. Headless defaults answer sensibly; the window back end and tests
// install their own.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace rf {

struct DeviceService {
    virtual ~DeviceService() = default;
    virtual void Vibrate() {}
    // Opens http(s) links only, without a shell; false when refused or not possible.
    virtual bool OpenURL(const std::string& url);
    virtual void Quit() { quitRequested = true; }
    virtual int ScreenWidth() const { return width; }
    virtual int ScreenHeight() const { return height; }
    virtual void SetResolution(int w, int h, bool fullscreen, int hz) {
        renderWidth = w;
        renderHeight = h;
        this->fullscreen = fullscreen;
        refreshRate = hz;
    }
    virtual void SetVSync(bool on) { vsync = on; }
    virtual void SetTargetFrameRate(int fps) { targetFrameRate = fps; }

    bool quitRequested = false;
    int width = 1280, height = 720; // the screen (window) in pixels
    int renderWidth = 0, renderHeight = 0, refreshRate = 60;
    bool fullscreen = false, vsync = true;
    int targetFrameRate = 60;
    // The share of the frame the 3D scene is drawn at while the player has not chosen one (the
    // window lowers it on a software rasteriser).
    float renderScaleDefault = 1;
    std::vector<std::string> openedLinks; // what was asked to open (tests read it)
    int vibrations = 0;
};

struct AdService {
    virtual ~AdService() = default;
    // Called on every stats creation: repeated initialisation is harmless.
    virtual void Initialize(const std::string& gameId) { this->gameId = gameId; }
    virtual bool IsReady() const { return ready; }
    virtual void Show() {
        ++shown;
        ready = false;
    }
    std::string gameId;
    bool ready = false; // the desktop has no adverts: never ready unless a test says so
    int shown = 0;
};

DeviceService& Device();
AdService& Ads();
void SetDeviceService(std::unique_ptr<DeviceService> d);
void SetAdService(std::unique_ptr<AdService> a);

// True for an absolute http or https link without control characters or spaces.
bool IsSafeLink(const std::string& url);

} // namespace rf
