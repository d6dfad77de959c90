// Fonts and text layout: a signed-distance glyph atlas filled on demand from TrueType files
// (stb_truetype), and the layout of plain and marked-up text inside a rectangle. CPU only; the
// interface renderer uploads the atlas when it changed.
//
// Markup (rich text only): <b>, <i>, <color=#rrggbb[aa]> or a colour name, <size=N> (reference
// pixels) or <size=N%>, and their closing tags. Any other <...> is dropped, so what is counted
// matches RichText::CharacterCount: every remaining character (spaces and line breaks too) counts one.
#pragma once

#include "platform/types.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rf::sdl {

struct Glyph {
    Vec2 uv0{0}, uv1{0}; // atlas coordinates (v down: row 0 at the top of the bitmap)
    Vec2 offset{0};      // top-left corner from the pen position, bake pixels, y down
    Vec2 size{0};        // bitmap size in bake pixels
    float advance = 0;   // bake pixels
    bool valid = false;
};

class FontFace;

// A set of faces sharing one atlas: face 0 regular, face 1 bold (the regular one when no bold file).
class FontAtlas {
public:
    static constexpr int kSize = 1024;   // atlas width and height
    static constexpr float kBakePx = 40; // em size the glyphs are baked at
    static constexpr int kPadding = 6;   // distance field reach, bake pixels

    FontAtlas();
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;
    // Loads fontsDir/NAME.ttf and fontsDir/NAME-Bold.ttf (if present) as a family. False with a message
    // when the regular face cannot be read.
    bool LoadFamily(const std::string& fontsDir, const std::string& name, std::string& error);
    bool LoadFamilyFromFiles(const std::string& regular, const std::string& bold, std::string& error);
    bool loaded() const { return !faces_.empty(); }
    // A file that keeps the glyphs baked when a family loads (printable ASCII of each face): read
    // instead of baking them again when it was made from the same font files with the same
    // settings, written after a bake otherwise. Empty (the default): every load bakes.
    void SetCacheFile(std::string path) { cacheFile_ = std::move(path); }
    // Whether the last load took its glyphs from the cache file.
    bool fromCache() const { return fromCache_; }

    const Glyph& Get(int face, uint32_t codepoint);
    float Kern(int face, uint32_t a, uint32_t b) const; // bake pixels
    float ascent(int face) const;                       // bake pixels, positive
    float descent(int face) const;                      // bake pixels, negative
    float lineGap(int face) const;

    const std::vector<uint8_t>& pixels() const { return pixels_; }
    bool dirty() const { return dirty_; }
    void ClearDirty() { dirty_ = false; }
    int faceCount() const { return int(faces_.size()); }

private:
    int Face(int f) const { return f < int(faces_.size()) ? f : 0; }
    bool Pack(int w, int h, int& x, int& y);
    uint64_t CacheKey() const;
    bool ReadCache();
    void WriteCache() const;
    std::string cacheFile_;
    bool fromCache_ = false;
    std::vector<std::unique_ptr<FontFace>> faces_;
    std::map<std::pair<int, uint32_t>, Glyph> glyphs_;
    std::vector<uint8_t> pixels_;
    int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
    bool dirty_ = true, full_ = false;
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };
// "left", "center", "right", optionally with "top"/"upper" or "bottom"/"lower" (else middle).
void ParseAlignment(const std::string& s, HAlign& h, VAlign& v);

struct TextStyle {
    float size = 36;
    Color color{1, 1, 1, 1};
    bool bold = false, italic = false;
};

struct GlyphQuad {
    Vec2 p0, p1;   // local corners, y up: p0 bottom-left, p1 top-right
    Vec2 uv0, uv1; // uv0 at the top-left of the bitmap
    Color color;
    float slant = 0;   // italic shear: x offset per unit of height above p0
    float pxRange = 0; // distance-field reach in local units (for crisp edges at any size)
};

struct TextBox {
    Vec2 min{0}, max{0}; // the rectangle, local units, y up
    HAlign h = HAlign::Center;
    VAlign v = VAlign::Middle;
    bool wrap = true;
};

struct TextLayout {
    std::vector<GlyphQuad> quads;
    int characters = 0; // characters after markup removal
    int lines = 0;
    Vec2 extent{0}; // width of the widest line, height of all lines
};

// Lays out text in the box. maxVisible < 0 shows every character; otherwise the first maxVisible
// characters appear, placed where they sit in the full text (typing never reflows the lines).
void LayoutText(FontAtlas& atlas, const std::string& text, bool rich, const TextStyle& base, const TextBox& box,
                int maxVisible, TextLayout& out);

// Decodes UTF-8 (bad bytes read as U+FFFD).
std::vector<uint32_t> DecodeUtf8(const std::string& s);

} // namespace rf::sdl
