// Shared pieces of the window back end's tests: one offscreen window for the whole run (SDL keeps
// one video driver per process), worlds built by hand, and PNG reading for screenshot checks.
#pragma once

#include "platform/components.hpp"
#include "platform/input.hpp"
#include "platform/sdl/frontend.hpp"
#include "platform/world.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#ifndef RINGFIRE_TEST_DIR
#define RINGFIRE_TEST_DIR "tests"
#endif

namespace rf::backendtest {

inline std::string DataDir() { return std::string(RINGFIRE_TEST_DIR) + "/../data"; }

// A test window's options: this size, no vertical sync, no pause when it loses focus, the game's
// data, no device service.
inline sdl::FrontendOptions WindowOptions(int width, int height, bool headless) {
    sdl::FrontendOptions o;
    o.headless = headless;
    o.pauseOnFocusLoss = false;
    o.width = width;
    o.height = height;
    o.vsync = false;
    o.dataDir = DataDir();
    o.installDeviceService = false;
    return o;
}

// The window every test shares (created on first use, at 1280 x 720): offscreen, or a real window
// when RINGFIRE_TEST_WINDOWED=1.
sdl::Frontend& Window();

// Where tests write their pictures (kept after the run, for people to look at).
std::string ShotDir();

struct Rgb {
    float r = 0, g = 0, b = 0;
};
inline float Brightness(Rgb c) { return (c.r + c.g + c.b) / 3; }

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    // pixel (x, y) from the top-left, 0..1
    Rgb At(int x, int y) const {
        const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 3;
        return {rgb[i] / 255.f, rgb[i + 1] / 255.f, rgb[i + 2] / 255.f};
    }
    // Mean colour of a box (x0, y0 inclusive, x1, y1 exclusive).
    Rgb Mean(int x0, int y0, int x1, int y1) const;
};
bool ReadPng(const std::string& path, Picture& out);

// A key event into SDL's queue, as the keyboard sends it (the window reads it at its next poll).
inline void PushKey(SDL_Scancode sc, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
    SDL_PushEvent(&e);
}

// A virtual game controller with every button and axis of SDL's standard pad, under this name.
inline SDL_VirtualJoystickDesc PadDesc(const char* name) {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = name;
    return desc;
}

// Renders the world's current frame and reads it back.
Picture Grab(World& w, const std::string& name);

} // namespace rf::backendtest
