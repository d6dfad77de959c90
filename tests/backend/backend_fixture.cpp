/*
 * Turns a rendered world into pixels a test can check. Grab draws through the shared window, has
 * the front end write a PNG under ShotDir and loads that file back with ReadPng, so the picture
 * checked is the one kept on disk.
 */
#include "backend_fixture.hpp"

#include "platform/log.hpp"
#include "platform/paths.hpp"

#include <stb_image.h>

#include <cstdlib>
#include <filesystem>

namespace rf::backendtest {

sdl::Frontend& Window() {
    // The initialiser lambda runs on the first call; later calls return the same front end.
    static std::unique_ptr<sdl::Frontend> f = [] {
        // RINGFIRE_TEST_WINDOWED=1 runs the suite in a real window (under xvfb-run, for example)
        const char* windowed = std::getenv("RINGFIRE_TEST_WINDOWED");
        // Exactly "1" opens a real window; unset or another value stays headless.
        const sdl::FrontendOptions o = WindowOptions(1280, 720, !(windowed && std::string(windowed) == "1"));
        std::string err;
        auto fe = sdl::Frontend::Create(o, err);
        if (!fe) {
            std::fprintf(stderr, "no offscreen window: %s\n", err.c_str());
            std::abort();
        }
        return fe;
    }();
    return *f;
}

std::string ShotDir() {
    const char* env = std::getenv("RINGFIRE_SHOT_DIR");
    // An empty variable counts as unset.
    std::string d = env && *env ? env : (std::filesystem::temp_directory_path() / "ringfire-backend-shots").string();
    EnsureDir(d);
    return d;
}

Rgb Picture::Mean(int x0, int y0, int x1, int y1) const {
    Rgb s;
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, h); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, w); ++x, ++n) {
            const Rgb c = At(x, y);
            s.r += c.r, s.g += c.g, s.b += c.b;
        }
    // A box wholly outside the picture covers no pixels: n stays 0 and the result is black.
    if (n) s.r /= float(n), s.g /= float(n), s.b /= float(n);
    return s;
}

bool ReadPng(const std::string& path, Picture& out) {
    int n = 0;
    // The 3 asks for RGB whatever the file holds, matching At's three bytes a pixel.
    unsigned char* d = stbi_load(path.c_str(), &out.w, &out.h, &n, 3);
    if (!d) return false;
    out.rgb.assign(d, d + size_t(out.w) * size_t(out.h) * 3);
    stbi_image_free(d);
    return true;
}

Picture Grab(World& w, const std::string& name) {
    sdl::Frontend& f = Window();
    f.Render(w);
    const std::string path = JoinPath(ShotDir(), name + ".png");
    std::string err;
    Picture p;
    // EXPECT, because gtest's ASSERT needs a function returning void.
    EXPECT_TRUE(f.Screenshot(path, err)) << err;
    EXPECT_TRUE(ReadPng(path, p)) << path;
    return p;
}

} // namespace rf::backendtest
