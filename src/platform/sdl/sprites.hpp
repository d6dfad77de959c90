// Interface pictures: the built-in ones drawn here (white shapes, tinted by the image colour) and
// PNG files from data/sprites/NAME.png, packed into one sheet.
//
// Built-in sprites: "circle", "ring", "glow", "rounded", "joystick_ring", "joystick_knob",
// "button_chevrons", "button_crest". A file of the same name in data/sprites wins over a built-in one.
#pragma once

#include "platform/types.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace rf::sdl {

struct SpriteImage {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba; // rows top to bottom
};

bool BuiltinSprite(const std::string& name, SpriteImage& out);
bool LoadImageFile(const std::string& path, SpriteImage& out, std::string& error);

// A sheet of sprites (CPU side). The top-left 4x4 texels are white: flat colour quads sample there.
class SpriteSheet {
public:
    static constexpr int kSize = 1024;
    SpriteSheet();
    struct Entry {
        Vec2 uv0{0}, uv1{0}; // uv0 top-left
        bool ok = false;
    };
    // The sprite by name: loaded or built on first use; a name that is neither is logged once and
    // reads as not ok (the image then draws as a flat rectangle).
    const Entry& Get(const std::string& name);
    void SetDataDir(std::string dir) { dataDir_ = std::move(dir); }
    Vec2 whiteUv() const { return Vec2(2.0f / kSize); }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    bool dirty() const { return dirty_; }
    void ClearDirty() { dirty_ = false; }

private:
    bool Place(const SpriteImage& img, Entry& e);
    std::string dataDir_;
    std::vector<uint8_t> pixels_;
    std::map<std::string, Entry> entries_;
    int shelfX_ = 6, shelfY_ = 0, shelfH_ = 6;
    bool dirty_ = true;
};

} // namespace rf::sdl
