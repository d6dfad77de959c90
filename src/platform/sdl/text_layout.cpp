/*
 * Bakes font glyphs into one atlas of distance fields and lays out marked-up text as textured
 * quads. Loading a family comes first: it fills the faces and warms the atlas, from a cache file
 * if the key still matches. LayoutText then parses the text into styled characters, measures them
 * through the atlas, breaks them into lines and places quads in a box whose y axis points up. A
 * glyph first met during layout is baked on the spot, so the atlas pixels can change until layout
 * is done.
 */
#include "platform/sdl/text_layout.hpp"

#include "platform/file_io.hpp"
#include "platform/log.hpp"
#include "platform/paths.hpp"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace rf::sdl {

class FontFace {
public:
    // info keeps pointing into these bytes, so they must stay in place and unchanged while the
    // face is in use.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float scale = 1; // bake pixels per font unit
    float ascent = 0, descent = 0, gap = 0;

    bool Load(const std::string& path, std::string& error) {
        std::string file;
        if (!ReadFileOfKind(path, file_kind::kFont, file, error)) return false;
        data.assign(file.begin(), file.end());
        if (data.empty() || !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
            error = path + ": not a TrueType font";
            return false;
        }
        scale = stbtt_ScaleForMappingEmToPixels(&info, FontAtlas::kBakePx);
        int a = 0, d = 0, g = 0;
        stbtt_GetFontVMetrics(&info, &a, &d, &g);
        ascent = float(a) * scale;
        // Descent is normally negative, below the baseline, which is why the line height in
        // LayoutText is ascent - descent + gap.
        descent = float(d) * scale;
        gap = float(g) * scale;
        return true;
    }
};

FontAtlas::FontAtlas() : pixels_(size_t(kSize) * kSize, 0) {}
// Defined below FontFace because destroying the faces needs the complete class.
FontAtlas::~FontAtlas() = default;

bool FontAtlas::LoadFamily(const std::string& fontsDir, const std::string& name, std::string& error) {
    const std::string regular = JoinPath(fontsDir, name + ".ttf");
    const std::string bold = JoinPath(fontsDir, name + "-Bold.ttf");
    return LoadFamilyFromFiles(regular, FileExists(bold) ? bold : std::string(), error);
}

bool FontAtlas::LoadFamilyFromFiles(const std::string& regular, const std::string& bold, std::string& error) {
    faces_.clear();
    glyphs_.clear();
    auto r = std::make_unique<FontFace>();
    if (!r->Load(regular, error)) return false;
    // The regular face must go in first, since index 0 means regular and 1 means bold in the
    // layout code. If it cannot be loaded, the list stays empty and Get returns a blank glyph.
    faces_.push_back(std::move(r));
    if (!bold.empty()) {
        auto b = std::make_unique<FontFace>();
        std::string e;
        if (b->Load(bold, e)) faces_.push_back(std::move(b));
        else Log("font: " + e + "; bold text uses the regular face");
    }
    // Warm the atlas with printable ASCII so the first frames do not stall on glyph baking; the
    // bake (a distance field per glyph) is most of a rendered start, so it is kept in a file.
    fromCache_ = !cacheFile_.empty() && ReadCache();
    if (fromCache_) return true;
    // Codes 32 to 126 make 95 glyphs for each face, and these are what the cache file written next
    // contains.
    for (int f = 0; f < int(faces_.size()); ++f)
        for (uint32_t c = 32; c < 127; ++c) Get(f, c);
    if (!cacheFile_.empty()) WriteCache();
    return true;
}

// ---- the baked glyphs in a file ----
// "RFATLAS1", the key, the shelf state, the glyphs, the rows of pixels in use, then a checksum of
// all that. Written and read on the same machine, in its byte order.
namespace {
constexpr char kAtlasMagic[8] = {'R', 'F', 'A', 'T', 'L', 'A', 'S', '1'};
constexpr FileKind kAtlasFile{"font atlas", uint64_t(8) << 20};

// Passing an earlier result as h continues that hash, so several blocks can be chained into one
// value.
uint64_t Fnv(const void* p, size_t n, uint64_t h = 1469598103934665603ull) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    return h;
}
template <class T> void Put(std::string& out, const T& v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); }
// A failed Take leaves both arguments as they were, so calls can be chained with || and stop at
// the first missing field.
template <class T> bool Take(std::string_view& in, T& v) {
    if (in.size() < sizeof v) return false;
    std::memcpy(&v, in.data(), sizeof v);
    in.remove_prefix(sizeof v);
    return true;
}
} // namespace

uint64_t FontAtlas::CacheKey() const {
    // A change to any of these values, or to a font's bytes, gives a new key and so a fresh bake.
    // The last number has to change whenever WriteCache puts different fields, or old files would
    // be read with the wrong layout.
    const int32_t settings[] = {kSize, kPadding, int32_t(faces_.size()), 1 /* layout of this file */};
    uint64_t h = Fnv(settings, sizeof settings);
    const float px = kBakePx;
    h = Fnv(&px, sizeof px, h);
    for (const auto& f : faces_) {
        // The length goes in before the bytes so that the border between two fonts counts: "AB"
        // then "C" hashes other input than "A" then "BC".
        const uint64_t n = f->data.size();
        h = Fnv(&n, sizeof n, h);
        h = Fnv(f->data.data(), f->data.size(), h);
    }
    return h;
}

bool FontAtlas::ReadCache() {
    // Everything is read into locals and moved to the members after the last check, so a rejected
    // file leaves the atlas untouched and the caller bakes instead.
    std::string file, why;
    if (!ReadWholeFile(cacheFile_, file, why, kAtlasFile.maxBytes)) return false;
    // The file must hold at least the 8 magic bytes and the 8 checksum bytes, or the size
    // subtractions below would wrap round.
    if (file.size() < sizeof kAtlasMagic + 8 || std::memcmp(file.data(), kAtlasMagic, sizeof kAtlasMagic) != 0)
        return false;
    uint64_t sum = 0;
    std::memcpy(&sum, file.data() + file.size() - 8, 8);
    if (sum != Fnv(file.data(), file.size() - 8)) return false;
    std::string_view in(file.data() + sizeof kAtlasMagic, file.size() - sizeof kAtlasMagic - 8);
    uint64_t key = 0;
    int32_t sx = 0, sy = 0, sh = 0;
    uint8_t full = 0;
    uint32_t count = 0;
    // Fields are taken in the order and widths in which WriteCache puts them. The key is compared
    // first, so a file for other fonts or settings is dropped before its glyphs are read.
    if (!Take(in, key) || key != CacheKey() || !Take(in, sx) || !Take(in, sy) || !Take(in, sh) || !Take(in, full) ||
        !Take(in, count))
        return false;
    std::map<std::pair<int, uint32_t>, Glyph> glyphs;
    for (uint32_t i = 0; i < count; ++i) {
        int32_t face = 0;
        uint32_t cp = 0;
        Glyph g;
        uint8_t valid = 0;
        if (!Take(in, face) || !Take(in, cp) || !Take(in, g.uv0) || !Take(in, g.uv1) || !Take(in, g.offset) ||
            !Take(in, g.size) || !Take(in, g.advance) || !Take(in, valid) || face < 0 || face >= int(faces_.size()))
            return false;
        g.valid = valid != 0;
        glyphs[{face, cp}] = g;
    }
    uint32_t rows = 0;
    // What remains must be exactly the pixel rows. The shelf position is checked as well because
    // Pack continues from it when later glyphs are added.
    if (!Take(in, rows) || rows > uint32_t(kSize) || in.size() != size_t(rows) * kSize || sx < 0 || sy < 0 || sh < 0 ||
        sx > kSize || sy > kSize || sh > kSize)
        return false;
    std::fill(pixels_.begin(), pixels_.end(), uint8_t(0));
    std::memcpy(pixels_.data(), in.data(), in.size());
    glyphs_ = std::move(glyphs);
    shelfX_ = sx;
    shelfY_ = sy;
    shelfH_ = sh;
    full_ = full != 0;
    dirty_ = true;
    return true;
}

void FontAtlas::WriteCache() const {
    std::string out(kAtlasMagic, sizeof kAtlasMagic);
    Put(out, CacheKey());
    Put(out, int32_t(shelfX_));
    Put(out, int32_t(shelfY_));
    Put(out, int32_t(shelfH_));
    Put(out, uint8_t(full_));
    Put(out, uint32_t(glyphs_.size()));
    for (const auto& [k, g] : glyphs_) {
        Put(out, int32_t(k.first));
        Put(out, uint32_t(k.second));
        Put(out, g.uv0);
        Put(out, g.uv1);
        Put(out, g.offset);
        Put(out, g.size);
        Put(out, g.advance);
        Put(out, uint8_t(g.valid));
    }
    // Only the rows down to the bottom of the current shelf are stored, plus one for the gap;
    // ReadCache clears the rest.
    const uint32_t rows = uint32_t(std::min(kSize, shelfY_ + shelfH_ + 1));
    Put(out, rows);
    out.append(reinterpret_cast<const char*>(pixels_.data()), size_t(rows) * kSize);
    // Covers every byte put in so far, so it has to come last.
    Put(out, Fnv(out.data(), out.size()));
    std::string err;
    if (!ReplaceFileAtomically(cacheFile_, out, err)) Log("font: the baked glyphs were not kept: " + err);
}

bool FontAtlas::Pack(int w, int h, int& x, int& y) {
    if (w + 2 > kSize || h + 2 > kSize) return false;
    // Glyphs stand in rows with one texel between them, so filtering does not mix neighbours. A 40
    // by 50 glyph at x = 1 moves the next one to x = 42, and a row whose tallest glyph is 50 puts
    // the next row 51 lower.
    if (shelfX_ + w + 1 > kSize) {
        shelfY_ += shelfH_ + 1;
        shelfX_ = 1;
        shelfH_ = 0;
    }
    if (shelfY_ + h + 1 > kSize) return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + 1;
    shelfH_ = std::max(shelfH_, h);
    return true;
}

const Glyph& FontAtlas::Get(int face, uint32_t cp) {
    static const Glyph none;
    if (faces_.empty()) return none;
    face = Face(face);
    auto key = std::make_pair(face, cp);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    FontFace& ff = *faces_[size_t(face)];
    int gi = stbtt_FindGlyphIndex(&ff.info, int(cp));
    // A character the font lacks is stored under its own code as a copy of '?', so the search
    // happens once. '?' itself is exempt from this test, which ends the recursion even when the
    // font has no '?'.
    if (gi == 0 && cp != '?' && cp != ' ' && cp != '\n') return glyphs_[key] = Get(face, '?');
    Glyph g;
    g.valid = true;
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&ff.info, gi, &adv, &lsb);
    g.advance = float(adv) * ff.scale;
    if (cp != ' ' && cp != '\n' && cp != '\t') {
        int w = 0, h = 0, xo = 0, yo = 0;
        // The field is 128 on the outline, rises inside and falls to 0 at kPadding pixels outside;
        // halfway out it is 64.
        unsigned char* sdf =
            stbtt_GetGlyphSDF(&ff.info, ff.scale, gi, kPadding, 128, 128.0f / float(kPadding), &w, &h, &xo, &yo);
        if (sdf) {
            int x = 0, y = 0;
            // When there is no room, the glyph is still stored with its advance, so the text keeps
            // its spacing and the bake is not repeated.
            if (Pack(w, h, x, y)) {
                for (int row = 0; row < h; ++row)
                    std::memcpy(&pixels_[size_t(y + row) * kSize + size_t(x)], sdf + size_t(row) * size_t(w),
                                size_t(w));
                g.uv0 = Vec2(float(x), float(y)) / float(kSize);
                g.uv1 = Vec2(float(x + w), float(y + h)) / float(kSize);
                g.offset = Vec2(float(xo), float(yo));
                g.size = Vec2(float(w), float(h));
                dirty_ = true;
            } else if (!full_) {
                full_ = true;
                Log("font: the glyph atlas is full; further new characters are left blank");
            }
            stbtt_FreeSDF(sdf, nullptr);
        }
    }
    return glyphs_[key] = g;
}

float FontAtlas::Kern(int face, uint32_t a, uint32_t b) const {
    if (faces_.empty()) return 0;
    const FontFace& ff = *faces_[size_t(Face(face))];
    return float(stbtt_GetCodepointKernAdvance(&ff.info, int(a), int(b))) * ff.scale;
}
// With no font loaded, 0.8 above and 0.2 below the baseline add up to one bake size.
float FontAtlas::ascent(int face) const { return faces_.empty() ? kBakePx * 0.8f : faces_[size_t(Face(face))]->ascent; }
float FontAtlas::descent(int face) const {
    return faces_.empty() ? -kBakePx * 0.2f : faces_[size_t(Face(face))]->descent;
}
float FontAtlas::lineGap(int face) const { return faces_.empty() ? 0 : faces_[size_t(Face(face))]->gap; }

void ParseAlignment(const std::string& s0, HAlign& h, VAlign& v) {
    std::string s;
    for (char c : s0) s += char(std::tolower(static_cast<unsigned char>(c)));
    // Words are searched for anywhere in the name, whatever the case: "UpperLeft" gives Left and
    // Top. A name with none of them, or an empty one, ends up centred both ways.
    h = s.find("left") != std::string::npos ? HAlign::Left
                                            : (s.find("right") != std::string::npos ? HAlign::Right : HAlign::Center);
    v = (s.find("top") != std::string::npos || s.find("upper") != std::string::npos)      ? VAlign::Top
        : (s.find("bottom") != std::string::npos || s.find("lower") != std::string::npos) ? VAlign::Bottom
                                                                                          : VAlign::Middle;
}

std::vector<uint32_t> DecodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        // The lead byte tells how many continuation bytes follow, one to three; a stray
        // continuation byte gives -1 and counts as broken.
        const int n = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        bool ok = n > 0 && i + size_t(n) < s.size();
        // Keeps the payload bits of the lead byte, five, four or three of them. For C3 A9 that is
        // 3, and (3 << 6) | 0x29 = 0xE9.
        uint32_t cp = ok ? (c & (0x3Fu >> n)) : 0;
        for (int k = 1; ok && k <= n; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((cc & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (cc & 0x3Fu);
        }
        // Only one byte is skipped after an error, so C3 41 becomes the replacement character
        // followed by a normal 'A'.
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(n) + 1;
    }
    return out;
}

namespace {

struct Ch {
    uint32_t cp;
    TextStyle style;
    float adv = 0;  // local units
    float kern = 0; // with the previous character, local units (not applied at a line's start)
};

bool ParseColor(const std::string& v, Color& out) {
    static const struct {
        const char* name;
        Color c;
    } named[] = {{"white", {1, 1, 1, 1}},        {"black", {0, 0, 0, 1}},         {"red", {1, 0.2f, 0.2f, 1}},
                 {"green", {0.3f, 1, 0.4f, 1}},  {"blue", {0.3f, 0.5f, 1, 1}},    {"yellow", {1, 0.92f, 0.25f, 1}},
                 {"cyan", {0.3f, 1, 1, 1}},      {"magenta", {1, 0.3f, 1, 1}},    {"orange", {1, 0.6f, 0.15f, 1}},
                 {"purple", {0.7f, 0.4f, 1, 1}}, {"grey", {0.6f, 0.6f, 0.6f, 1}}, {"gray", {0.6f, 0.6f, 0.6f, 1}}};
    std::string s = v;
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'')) s = s.substr(1, s.size() - 2);
    if (!s.empty() && s[0] == '#') {
        const std::string hex = s.substr(1);
        if (hex.size() != 6 && hex.size() != 8) return false;
        // strtoul would accept a sign or stop quietly at a bad digit, so each character is checked
        // first.
        for (char c : hex)
            if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        const unsigned long x = std::strtoul(hex.c_str(), nullptr, 16);
        if (hex.size() == 6)
            out = {float((x >> 16) & 255) / 255.f, float((x >> 8) & 255) / 255.f, float(x & 255) / 255.f, 1};
        else
            out = {float((x >> 24) & 255) / 255.f, float((x >> 16) & 255) / 255.f, float((x >> 8) & 255) / 255.f,
                   float(x & 255) / 255.f};
        return true;
    }
    for (auto& n : named)
        if (s == n.name) {
            out = n.c;
            return true;
        }
    return false;
}

// Markup into styled characters. Any "<...>" is a tag and never shows; known tags change the style.
void Parse(const std::string& text, bool rich, const TextStyle& base, std::vector<Ch>& out) {
    std::vector<TextStyle> stack{base};
    std::string plain;
    // Bytes are collected and decoded together so that multi-byte characters stay whole. It must
    // run before the style stack changes, because waiting text belongs to the style now on top.
    auto flush = [&] {
        for (uint32_t cp : DecodeUtf8(plain)) out.push_back({cp, stack.back()});
        plain.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (rich && text[i] == '<') {
            const size_t close = text.find('>', i);
            // A '<' with no '>' after it falls through and is shown as ordinary text.
            if (close != std::string::npos) {
                flush();
                std::string tag = text.substr(i + 1, close - i - 1);
                i = close;
                std::string lower;
                for (char c : tag) lower += char(std::tolower(static_cast<unsigned char>(c)));
                TextStyle s = stack.back();
                if (lower == "b") s.bold = true, stack.push_back(s);
                else if (lower == "i") s.italic = true, stack.push_back(s);
                else if (lower.rfind("color=", 0) == 0) {
                    Color c;
                    // The base alpha is multiplied in so coloured parts fade with the rest of the
                    // text. A colour that cannot be read still pushes a style, so its closing tag
                    // has something to pop.
                    if (ParseColor(lower.substr(6), c)) s.color = Color{c.r, c.g, c.b, c.a * base.color.a};
                    stack.push_back(s);
                } else if (lower.rfind("size=", 0) == 0) {
                    const std::string v = lower.substr(5);
                    const float n = std::strtof(v.c_str(), nullptr);
                    // A percentage applies to the size around it: 150% inside size 20 gives 30,
                    // and 50% inside that gives 15.
                    if (n > 0) s.size = (!v.empty() && v.back() == '%') ? s.size * n / 100.f : n;
                    stack.push_back(s);
                } else if ((lower == "/b" || lower == "/i" || lower == "/color" || lower == "/size") &&
                           stack.size() > 1) {
                    stack.pop_back();
                }
                continue;
            }
        }
        plain += text[i];
    }
    flush();
}

} // namespace

void LayoutText(FontAtlas& atlas, const std::string& text, bool rich, const TextStyle& base, const TextBox& box,
                int maxVisible, TextLayout& out) {
    out.quads.clear();
    out.characters = 0;
    out.lines = 0;
    out.extent = Vec2(0);
    std::vector<Ch> chars;
    Parse(text, rich, base, chars);
    out.characters = int(chars.size());
    if (chars.empty() || !atlas.loaded()) return;

    const float boxW = box.max.x - box.min.x;
    for (size_t i = 0; i < chars.size(); ++i) {
        Ch& c = chars[i];
        const int face = c.style.bold ? 1 : 0;
        const float k = c.style.size / FontAtlas::kBakePx;
        c.adv = (c.cp == '\n') ? 0 : atlas.Get(face, c.cp == '\t' ? ' ' : c.cp).advance * k;
        if (c.cp == '\t') c.adv *= 4;
        // Kerning needs both characters from the same face, so it is left at 0 where bold starts
        // or ends.
        if (i > 0 && chars[i - 1].style.bold == c.style.bold && chars[i - 1].cp != '\n')
            c.kern = atlas.Kern(face, chars[i - 1].cp, c.cp) * k;
    }

    // Greedy line breaking at spaces; a word wider than the box is split where it overflows.
    struct Line {
        size_t begin, end; // characters [begin, end)
        float width = 0, height = 0, ascent = 0;
    };
    std::vector<Line> lines;
    size_t start = 0;
    // Spaces and a newline at the end do not count, so centred and right-aligned lines are placed
    // by their last visible character.
    auto lineWidth = [&](size_t b, size_t e) {
        float w = 0;
        size_t last = e;
        while (last > b && (chars[last - 1].cp == ' ' || chars[last - 1].cp == '\n')) --last;
        for (size_t i = b; i < last; ++i) w += chars[i].adv + (i > b ? chars[i].kern : 0);
        return w;
    };
    auto push = [&](size_t b, size_t e) {
        Line l{b, e};
        l.width = lineWidth(b, e);
        float maxSize = 0;
        int face = 0;
        // The largest character sets the ascent and height of the whole line, so one word of size
        // 40 among size 20 spaces the line for 40.
        for (size_t i = b; i < e; ++i)
            if (chars[i].style.size > maxSize) maxSize = chars[i].style.size, face = chars[i].style.bold ? 1 : 0;
        if (maxSize == 0) maxSize = (b < chars.size() ? chars[b].style.size : base.size);
        const float k = maxSize / FontAtlas::kBakePx;
        l.ascent = atlas.ascent(face) * k;
        l.height = (atlas.ascent(face) - atlas.descent(face) + atlas.lineGap(face)) * k;
        lines.push_back(l);
    };
    float x = 0;
    size_t lastBreak = std::string::npos;
    for (size_t i = 0; i < chars.size(); ++i) {
        const Ch& c = chars[i];
        if (c.cp == '\n') {
            // The newline belongs to the line it ends, so an empty line still has a character to
            // take its height from.
            push(start, i + 1);
            start = i + 1;
            x = 0;
            lastBreak = std::string::npos;
            continue;
        }
        const float step = c.adv + (i > start ? c.kern : 0);
        // A space never causes a break and may hang over the edge. The 0.01 absorbs rounding, and
        // i > start leaves at least one character on each line even in a very narrow box.
        if (box.wrap && boxW > 0 && c.cp != ' ' && x + step > boxW + 0.01f && i > start) {
            // With a width of 50 and characters 10 wide, "ab cdef" overflows at 'e': the cut falls
            // after the space, "cd" moves down and x restarts at 20 before 'e' is added.
            size_t cut = (lastBreak != std::string::npos && lastBreak > start) ? lastBreak : i;
            push(start, cut);
            start = cut;
            x = 0;
            for (size_t j = start; j < i; ++j) x += chars[j].adv + (j > start ? chars[j].kern : 0);
            lastBreak = std::string::npos;
        }
        // Worked out again instead of using step, because the break may have made this character
        // the first of its line, where kerning does not apply.
        x += c.adv + (i > start ? c.kern : 0);
        if (c.cp == ' ') lastBreak = i + 1;
    }
    if (start < chars.size() || lines.empty()) push(start, chars.size());

    float total = 0, widest = 0;
    for (const Line& l : lines) total += l.height, widest = std::max(widest, l.width);
    out.lines = int(lines.size());
    out.extent = Vec2(widest, total);
    // The upper edge of the first line. For a box from 0 to 100 and text 40 high it is 100 for
    // Top, 40 for Bottom and 70 for Middle.
    float top = box.v == VAlign::Top      ? box.max.y
                : box.v == VAlign::Bottom ? box.min.y + total
                                          : (box.min.y + box.max.y) * 0.5f + total * 0.5f;
    const size_t visible = maxVisible < 0 ? chars.size() : size_t(maxVisible);
    for (const Line& l : lines) {
        const float baseline = top - l.ascent;
        float pen = box.h == HAlign::Left    ? box.min.x
                    : box.h == HAlign::Right ? box.max.x - l.width
                                             : (box.min.x + box.max.x - l.width) * 0.5f;
        for (size_t i = l.begin; i < l.end; ++i) {
            const Ch& c = chars[i];
            // The limit cuts only the drawing, after lines and extent are settled, so text
            // revealed step by step does not shift. Spaces and newlines count towards it.
            if (i >= visible) break;
            const int face = c.style.bold ? 1 : 0;
            const float k = c.style.size / FontAtlas::kBakePx;
            const Glyph& g = atlas.Get(face, c.cp);
            if (i > l.begin) pen += c.kern;
            if (g.size.x > 0 && c.cp != '\n' && c.cp != ' ') {
                GlyphQuad q;
                // Glyph offsets point down from the baseline while the box points up, hence the
                // subtraction. With baseline 100, offset -30, height 40 and k = 0.5, the quad runs
                // from y = 95 to 115.
                q.p0 = Vec2(pen + g.offset.x * k, baseline - (g.offset.y + g.size.y) * k);
                q.p1 = Vec2(pen + (g.offset.x + g.size.x) * k, baseline - g.offset.y * k);
                q.uv0 = g.uv0;
                q.uv1 = g.uv1;
                q.color = c.style.color;
                q.slant = c.style.italic ? 0.2f : 0;
                // The reach of the distance field on one side of the outline, scaled from bake
                // pixels to the units of the box.
                q.pxRange = float(FontAtlas::kPadding) * k;
                out.quads.push_back(q);
            }
            pen += c.adv;
        }
        top -= l.height;
    }
}

} // namespace rf::sdl
