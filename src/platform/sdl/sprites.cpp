/*
 * Turns a sprite name into pixels packed into one shared sheet. SpriteSheet::Get answers from its
 * entries if it can, otherwise tries a PNG in the data directory, then the built-in shapes, and
 * passes the picture to Place, which copies it in and marks the sheet dirty. Built-in shapes are
 * distance functions sampled on a Canvas whose coordinates run from -1 to 1 with y upwards. Both
 * sources give premultiplied RGBA, which Place copies unchanged.
 */
#include "platform/sdl/sprites.hpp"

#include "platform/file_io.hpp"
#include "platform/log.hpp"
#include "platform/paths.hpp"

#include <stb_image.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <vector>

namespace rf::sdl {
namespace {

// Distance from p to the stretch between a and b. Clamping h makes points past an end measure to
// that end; a and b must differ, or the division is 0/0.
float Segment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 pa = p - a, ba = b - a;
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.f, 1.f);
    return glm::length(pa - ba * h);
}

// Signed distance to a closed polygon (negative inside).
float Polygon(Vec2 p, const std::vector<Vec2>& v) {
    // d stays a squared distance until the return, so one square root serves the whole polygon.
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const Vec2 e = v[j] - v[i], w = p - v[i];
        const Vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.f, 1.f);
        d = std::min(d, glm::dot(b, b));
        // Each edge crossed by a horizontal line going one way from p flips the sign, so an odd
        // count means inside. Clockwise and anticlockwise points give the same result, so mirrored
        // shapes work.
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// Draws white shapes by coverage: each layer is (signed distance in unit space, its opacity).
struct Canvas {
    int size;
    std::vector<float> a;
    explicit Canvas(int s) : size(s), a(size_t(s) * size_t(s), 0) {}
    void Layer(const std::function<float(Vec2)>& dist, float opacity) {
        const float px = 2.0f / float(size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const Vec2 p((float(x) + 0.5f) * px - 1, 1 - (float(y) + 0.5f) * px);
                // The edge is smoothed over one pixel: a pixel centre on the edge gets 0.5, one
                // half a pixel inside gets 1 and one half a pixel outside gets 0.
                const float cov = std::clamp(0.5f - dist(p) / px, 0.f, 1.f) * opacity;
                float& d = a[size_t(y) * size_t(size) + size_t(x)];
                // The new layer goes over the old one: 0.35 over 0.75 gives 0.35 + 0.75 * 0.65 =
                // 0.8375.
                d = cov + d * (1 - cov);
            }
    }
    void Shade(const std::function<float(Vec2)>& alpha) {
        const float px = 2.0f / float(size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const Vec2 p((float(x) + 0.5f) * px - 1, 1 - (float(y) + 0.5f) * px);
                a[size_t(y) * size_t(size) + size_t(x)] = std::clamp(alpha(p), 0.f, 1.f);
            }
    }
    SpriteImage Image() const {
        SpriteImage img;
        img.w = img.h = size;
        img.rgba.resize(a.size() * 4);
        for (size_t i = 0; i < a.size(); ++i) {
            const uint8_t v = uint8_t(std::lround(a[i] * 255)); // premultiplied white
            img.rgba[i * 4 + 0] = img.rgba[i * 4 + 1] = img.rgba[i * 4 + 2] = img.rgba[i * 4 + 3] = v;
        }
        return img;
    }
};

auto Disc(float r) {
    return [r](Vec2 p) { return glm::length(p) - r; };
}
auto RingAt(float r, float halfWidth) {
    return [r, halfWidth](Vec2 p) { return std::fabs(glm::length(p) - r) - halfWidth; };
}

} // namespace

bool BuiltinSprite(const std::string& name, SpriteImage& out) {
    if (name == "clear") { // nothing at all: an element that shows only under another look
        Canvas c(8);
        out = c.Image();
    } else if (name == "circle") {
        Canvas c(128);
        c.Layer(Disc(0.97f), 1);
        out = c.Image();
    } else if (name == "ring") {
        Canvas c(128);
        c.Layer(RingAt(0.86f, 0.1f), 1);
        out = c.Image();
    } else if (name == "glow") {
        Canvas c(128);
        c.Shade([](Vec2 p) {
            const float r = glm::length(p);
            // The bell curve is still about 0.04 at r = 0.85, so the second factor takes it down
            // to 0 at r = 1 and no edge shows.
            return std::exp(-r * r * 4.5f) * (1 - std::clamp((r - 0.85f) / 0.15f, 0.f, 1.f));
        });
        out = c.Image();
    } else if (name == "rounded") {
        Canvas c(128);
        c.Layer(
            [](Vec2 p) {
                // Measures against an inner box of half side 0.67, then the radius 0.3 is
                // subtracted to grow it back to 0.97 with round corners.
                const Vec2 q = glm::abs(p) - Vec2(0.97f - 0.3f);
                return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.f) - 0.3f;
            },
            1);
        out = c.Image();
    } else if (name == "joystick_ring") {
        // Steering is sideways only: the ring carries a left and a right arrow.
        Canvas c(256);
        c.Layer(Disc(0.86f), 0.22f);
        c.Layer(RingAt(0.9f, 0.045f), 1);
        for (float s : {-1.f, 1.f})
            c.Layer(
                [s](Vec2 p) {
                    return Polygon(p, {Vec2(s * 0.74f, 0), Vec2(s * 0.6f, 0.12f), Vec2(s * 0.6f, -0.12f)});
                },
                0.9f);
        out = c.Image();
    } else if (name == "joystick_knob") {
        Canvas c(256);
        c.Layer(Disc(0.94f), 0.75f);
        c.Layer(Disc(0.62f), 0.35f);
        c.Layer(RingAt(0.9f, 0.04f), 1);
        out = c.Image();
    } else if (name == "button_chevrons" || name == "button_crest") {
        Canvas c(256);
        c.Layer(Disc(0.9f), 0.28f);
        c.Layer(RingAt(0.9f, 0.05f), 1);
        if (name == "button_chevrons") {
            for (float dx : {-0.2f, 0.16f})
                c.Layer(
                    [dx](Vec2 p) {
                        const Vec2 a(dx - 0.14f, 0.32f), m(dx + 0.16f, 0), b(dx - 0.14f, -0.32f);
                        return std::min(Segment(p, a, m), Segment(p, m, b)) - 0.075f;
                    },
                    1);
        } else {
            const std::vector<Vec2> crest = {{0, 0.5f},     {0.38f, 0.36f},   {0.34f, -0.06f},
                                             {0.0f, -0.5f}, {-0.34f, -0.06f}, {-0.38f, 0.36f}};
            c.Layer([&](Vec2 p) { return Polygon(p, crest); }, 0.45f);
            c.Layer([&](Vec2 p) { return std::fabs(Polygon(p, crest)) - 0.05f; }, 1);
        }
        out = c.Image();
    } else {
        return false;
    }
    return true;
}

bool LoadImageFile(const std::string& path, SpriteImage& out, std::string& error) {
    std::string file;
    if (!ReadFileOfKind(path, file_kind::kImage, file, error)) return false;
    if (file.size() > size_t(INT_MAX)) return error = path + ": too large to decode", false;
    int w = 0, h = 0, n = 0;
    unsigned char* data =
        stbi_load_from_memory(reinterpret_cast<const unsigned char*>(file.data()), int(file.size()), &w, &h, &n, 4);
    if (!data) {
        error = path + ": not a readable image: " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown format");
        return false;
    }
    out.w = w;
    out.h = h;
    out.rgba.assign(data, data + size_t(w) * size_t(h) * 4);
    stbi_image_free(data);
    for (size_t i = 0; i < out.rgba.size(); i += 4) { // premultiply, as the interface blends
        const unsigned a = out.rgba[i + 3];
        // Adding 127 rounds to the nearest value: 200 at alpha 128 gives 25727 / 255 = 100, and at
        // alpha 255 a colour stays the same.
        for (int k = 0; k < 3; ++k) out.rgba[i + size_t(k)] = uint8_t((out.rgba[i + size_t(k)] * a + 127) / 255);
    }
    return true;
}

SpriteSheet::SpriteSheet() : pixels_(size_t(kSize) * kSize * 4, 0) {
    // whiteUv points at the middle of this block, so filtering there reads only white. The first
    // shelf starts at x = 6 to stay clear of it.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            for (int k = 0; k < 4; ++k) pixels_[(size_t(y) * kSize + size_t(x)) * 4 + size_t(k)] = 255;
}

bool SpriteSheet::Place(const SpriteImage& img, Entry& e) {
    const int pad = 2; // keeps filtering from bleeding between neighbours
    const int w = img.w + pad * 2, h = img.h + pad * 2;
    if (w > kSize || h > kSize) return false;
    // Sprites fill a shelf from left to right; the next shelf opens below the tallest sprite of
    // this one. A 128 pixel picture takes 132, so seven fit on the first shelf: 6 + 7 * 132 = 930,
    // and an eighth would reach 1062.
    if (shelfX_ + w > kSize) {
        shelfY_ += shelfH_;
        shelfX_ = 0;
        shelfH_ = 0;
    }
    if (shelfY_ + h > kSize) return false;
    const int x0 = shelfX_ + pad, y0 = shelfY_ + pad;
    for (int y = -pad; y < img.h + pad; ++y)
        for (int x = -pad; x < img.w + pad; ++x) {
            // Clamping fills the padding with copies of the nearest edge pixel, so filtering at
            // the border picks up the sprite's own colour.
            const int sx = std::clamp(x, 0, img.w - 1), sy = std::clamp(y, 0, img.h - 1);
            for (int k = 0; k < 4; ++k)
                pixels_[(size_t(y0 + y) * kSize + size_t(x0 + x)) * 4 + size_t(k)] =
                    img.rgba[(size_t(sy) * size_t(img.w) + size_t(sx)) * 4 + size_t(k)];
        }
    // The corners lie on texel centres, half a texel inside the picture: 128 pixels at x0 = 8 run
    // from 8.5 / 1024 to 135.5 / 1024.
    e.uv0 = Vec2(float(x0) + 0.5f, float(y0) + 0.5f) / float(kSize);
    e.uv1 = Vec2(float(x0 + img.w) - 0.5f, float(y0 + img.h) - 0.5f) / float(kSize);
    e.ok = true;
    shelfX_ += w;
    shelfH_ = std::max(shelfH_, h);
    dirty_ = true;
    return true;
}

const SpriteSheet::Entry& SpriteSheet::Get(const std::string& name) {
    if (auto it = entries_.find(name); it != entries_.end()) return it->second;
    // The entry is made before loading, so a name that fails is remembered too and not tried
    // again. Map entries do not move, so references returned earlier stay valid.
    Entry& e = entries_[name];
    SpriteImage img;
    std::string err;
    bool have = false;
    if (!dataDir_.empty() && name.find("..") == std::string::npos) {
        const std::string path = JoinPath(JoinPath(dataDir_, "sprites"), name + ".png");
        if (FileExists(path)) {
            have = LoadImageFile(path, img, err);
            if (!have) Log("sprite '" + name + "': " + err);
        }
    }
    // Also reached when a PNG exists but cannot be decoded, so a built-in shape of that name still
    // replaces it.
    if (!have) have = BuiltinSprite(name, img);
    if (!have) {
        LogOnce("sprite '" + name + "' is neither in data/sprites nor built in; drawn as a plain rectangle");
        return e;
    }
    if (!Place(img, e)) LogOnce("sprite '" + name + "' does not fit the sprite sheet; drawn as a plain rectangle");
    return e;
}

} // namespace rf::sdl
