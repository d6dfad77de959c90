// The interface half of the renderer: canvases (images with fills, texts, buttons, sliders) and the
// immediate-mode labels, batched into one stream of quads over the scene.
#include "platform/sdl/renderer_internal.hpp"

#include "platform/log.hpp"
#include "platform/paths.hpp"
#include "platform/ui_focus.hpp"
#include "platform/world.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace rf::sdl {
namespace {

// Positions arrive already in pixels with the origin at the top left, so x 0 maps to -1 and y 0 to
// +1. Colour is multiplied by alpha here, which the blend function set in Draw relies on.
const char* kUiVS = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aText; // 1 for text, halo strength
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec2 vText;
void main() {
    vUv = aUv;
    vColor = vec4(aColor.rgb * aColor.a, aColor.a);
    vText = aText;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Flat colour, pictures and text have a program each; the batch is cut into runs of one kind, in
// draw order (a texture fetch is the dearest thing a software rasteriser does per pixel).
const char* kFlatFS = R"(
in vec2 vUv;
in vec4 vColor; // premultiplied
in vec2 vText;
out vec4 oColor;
void main() {
    oColor = vColor;
}
)";

// The product goes straight to a blend that does not multiply by alpha again, so the sheet's
// texels have to be premultiplied as well.
const char* kSpriteFS = R"(
in vec2 vUv;
in vec4 vColor; // premultiplied
in vec2 vText;
uniform sampler2D uSprites;
out vec4 oColor;
void main() {
    oColor = texture(uSprites, vUv) * vColor;
}
)";

// Distance-field text, crisp at any size, with a soft dark halo under light text.
const char* kTextFS = R"(
in vec2 vUv;
in vec4 vColor; // premultiplied
in vec2 vText;
uniform sampler2D uFont;
out vec4 oColor;
void main() {
    float d = texture(uFont, vUv).r;
    float w = clamp(fwidth(d) * 0.7, 0.004, 0.25);
    float fill = smoothstep(0.5 - w, 0.5 + w, d);
    float halo = smoothstep(0.28 - w, 0.5, d) * vText.y;
    oColor = vec4(vColor.rgb * fill, vColor.a * (fill + halo * 0.5 * (1.0 - fill)));
}
)";

Color Mul(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Maps the fill name to the code DrawImage branches on: 1 and 2 are bars along x and y, 3 is a
// sweep. An unknown or empty name gives 0, which draws the picture whole whatever its fill amount.
int FillMethodCode(const std::string& m) {
    if (m == "horizontal" || m == "Horizontal") return 1;
    if (m == "vertical" || m == "Vertical") return 2;
    if (m == "radial" || m == "radial360" || m == "Radial360" || m == "Radial") return 3;
    return 0;
}

} // namespace

// The zero tests let this run after an Init that stopped halfway. The GL context must still be
// current.
UiRenderer::~UiRenderer() {
    if (flatProg_) glDeleteProgram(flatProg_);
    if (spriteProg_) glDeleteProgram(spriteProg_);
    if (textProg_) glDeleteProgram(textProg_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (spriteTex_) glDeleteTextures(1, &spriteTex_);
    if (fontTex_) glDeleteTextures(1, &fontTex_);
    verts_.Destroy();
}

// Builds the programs, loads the font, then creates the buffers and textures. A false return
// leaves the objects made so far to the destructor.
bool UiRenderer::Init(const std::string& dataDir, bool gles, std::string& error) {
    flatProg_ = BuildProgram("interface colour", gles, kUiVS, kFlatFS, error);
    if (!flatProg_) return false;
    spriteProg_ = BuildProgram("interface pictures", gles, kUiVS, kSpriteFS, error);
    if (!spriteProg_) return false;
    textProg_ = BuildProgram("interface text", gles, kUiVS, kTextFS, error);
    if (!textProg_) return false;
    sprites_.SetDataDir(dataDir);
    std::string err;
    // the baked glyphs are kept beside the fonts (a read-only install bakes at every start)
    font_.SetCacheFile(JoinPath(JoinPath(dataDir, "fonts"), "DejaVuSans.atlas"));
    if (!font_.LoadFamily(JoinPath(dataDir, "fonts"), "DejaVuSans", err)) {
        // A data folder without the fonts (an old install, a test): the system's copy of the same font.
        const std::string sys = "/usr/share/fonts/truetype/dejavu/";
        // The second failure's text is dropped on purpose of the message: the error names the data
        // folder's problem, which err still holds.
        std::string err2;
        if (!font_.LoadFamilyFromFiles(sys + "DejaVuSans.ttf", sys + "DejaVuSans-Bold.ttf", err2)) {
            error = "no interface font: " + err;
            return false;
        }
        Log("interface font: " + err + "; using the system's DejaVu Sans");
    }
    verts_.Create(GL_ARRAY_BUFFER);
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    // The vertex array records the buffer bound at each glVertexAttribPointer call, so the bind
    // must come first, and verts_.id must stay the same buffer object afterwards. The attribute
    // numbers 0 to 3 match the locations in kUiVS.
    glBindBuffer(GL_ARRAY_BUFFER, verts_.id);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, text)));
    glBindVertexArray(0);

    // Only storage is allocated for the two atlases; their texels are undefined until
    // UploadAtlases fills them.
    glGenTextures(1, &spriteTex_);
    glBindTexture(GL_TEXTURE_2D, spriteTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, SpriteSheet::kSize, SpriteSheet::kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenTextures(1, &fontTex_);
    glBindTexture(GL_TEXTURE_2D, fontTex_);
    // The font atlas has one byte per pixel, and alignment 1 reads its rows as tightly packed
    // whatever width kSize is given.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kSize, FontAtlas::kSize, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

// Must run after the batch is built and before it is drawn: looking up sprites and laying out text
// can add to the atlases, and a glyph baked this frame would otherwise be missing. A changed atlas
// is sent whole. It binds to whichever texture unit is active, so Draw sets its own bindings
// afterwards.
void UiRenderer::UploadAtlases() {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (sprites_.dirty()) {
        glBindTexture(GL_TEXTURE_2D, spriteTex_);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, SpriteSheet::kSize, SpriteSheet::kSize, GL_RGBA, GL_UNSIGNED_BYTE,
                        sprites_.pixels().data());
        sprites_.ClearDirty();
    }
    if (font_.dirty()) {
        glBindTexture(GL_TEXTURE_2D, fontTex_);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, FontAtlas::kSize, FontAtlas::kSize, GL_RED, GL_UNSIGNED_BYTE,
                        font_.pixels().data());
        font_.ClearDirty();
    }
}

void UiRenderer::Quad(const glm::mat3& m, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, const Color& c, float text, float halo,
                      float slant) {
    // local corners: p0 bottom-left, p1 top-right; uv0 is the picture's top-left
    const float h = p1.y - p0.y;
    // The slant moves only the top corners: with slant 0.2 and height 10 they shift 2 units to the
    // right.
    const Vec2 loc[4] = {{p0.x, p0.y}, {p1.x, p0.y}, {p1.x + slant * h, p1.y}, {p0.x + slant * h, p1.y}};
    // The bottom corners take uv1.y because bitmap rows run downwards while local y runs up.
    const Vec2 uvs[4] = {{uv0.x, uv1.y}, {uv1.x, uv1.y}, {uv1.x, uv0.y}, {uv0.x, uv0.y}};
    Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        // Corners are transformed here rather than in the shader, so elements with different
        // matrices can share one draw call.
        const glm::vec3 s = m * glm::vec3(loc[i], 1);
        v[i] = {s.x, s.y, uvs[i].x, uvs[i].y, {c.r, c.g, c.b, c.a}, {text, halo}};
    }
    // Begin has to precede the pushes, since a new run records the current batch size as its first
    // vertex.
    Begin(KindOf(uv0, uv1, text));
    for (int i : {0, 1, 2, 0, 2, 3}) batch_.push_back(v[i]);
}

// A quad counts as flat when both its texture corners sit on the white spot; callers without a
// picture pass whiteUv twice to get the program that fetches no texture.
int UiRenderer::KindOf(Vec2 uv0, Vec2 uv1, float text) const {
    if (text > 0.5f) return kText;
    return (uv0 == sprites_.whiteUv() && uv1 == sprites_.whiteUv()) ? kFlat : kPicture;
}

// Opens a run only when the kind changes. Two flat quads followed by a text quad give two runs,
// starting at vertices 0 and 12.
void UiRenderer::Begin(int kind) {
    if (runs_.empty() || runs_.back().kind != kind) runs_.push_back({kind, batch_.size()});
}

void UiRenderer::Fan(const glm::mat3& m, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, const Color& c,
                     const std::vector<Vec2>& pts) {
    // pts: a convex outline in 0..1 rectangle coordinates (y up), fanned from its first point
    auto vert = [&](Vec2 f) {
        const glm::vec3 s = m * glm::vec3(p0 + (p1 - p0) * f, 1);
        // Texture coordinates follow the same fractions as the position, so a partial fill crops
        // the picture instead of squeezing it.
        return Vertex{s.x,   s.y, uv0.x + (uv1.x - uv0.x) * f.x, uv1.y + (uv0.y - uv1.y) * f.y, {c.r, c.g, c.b, c.a},
                      {0, 0}};
    };
    Begin(KindOf(uv0, uv1, 0));
    // A list of n points gives n - 2 triangles; fewer than three points add nothing.
    for (size_t i = 1; i + 1 < pts.size(); ++i) {
        batch_.push_back(vert(pts[0]));
        batch_.push_back(vert(pts[i]));
        batch_.push_back(vert(pts[i + 1]));
    }
}

// The part of the unit square a clockwise sweep of `amount` turns from the origin side covers:
// 0 bottom, 1 right, 2 top, 3 left. A fan around the centre.
void RadialFillOutline(float amount, int origin, std::vector<Vec2>& out) {
    out.clear();
    const float tau = 6.2831853f;
    const Vec2 dirs[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    // An origin outside 0..3 is clamped to the nearest side, so the table is never read past its
    // ends.
    const Vec2 o = dirs[std::clamp(origin, 0, 3)];
    auto onSquare = [&](float phi) {
        // o turned clockwise by phi (y up), out to the square's edge
        const Vec2 d(o.x * std::cos(phi) + o.y * std::sin(phi), -o.x * std::sin(phi) + o.y * std::cos(phi));
        // Dividing by the larger component pushes the direction out to the square's edge: a
        // 45-degree direction has equal components and lands exactly on a corner.
        return Vec2(0.5f) + d * (0.5f / std::max(std::fabs(d.x), std::fabs(d.y)));
    };
    // The inverse of onSquare: the clockwise angle from the origin side to a point, brought into
    // 0..tau. From the top, the middle of the right side gives a quarter turn.
    auto sweepTo = [&](Vec2 p) {
        const Vec2 d = p - Vec2(0.5f);
        float a = std::atan2(d.x * o.y - d.y * o.x, glm::dot(o, d));
        return a < 0 ? a + tau : a;
    };
    const float end = std::clamp(amount, 0.f, 1.f) * tau;
    // The centre goes first because Fan builds its triangles from the first point. Past half a
    // turn the outline is no longer convex, but it can still be fanned from the centre.
    out.push_back(Vec2(0.5f));
    out.push_back(onSquare(0));
    float corners[4];
    const Vec2 cs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // With origin 2 (top) and amount 0.5, the corners lie at 45, 135, 225 and 315 degrees. Those
    // below 180 are kept, so the outline runs centre, top middle, top right, bottom right, bottom
    // middle: the right half.
    for (int i = 0; i < 4; ++i) corners[i] = sweepTo(cs[i]);
    std::vector<std::pair<float, Vec2>> order;
    for (int i = 0; i < 4; ++i) order.push_back({corners[i], cs[i]});
    // Sorting by angle makes the outline follow the sweep whichever side it starts from.
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [phi, p] : order)
        if (phi < end) out.push_back(p);
    // A full turn reuses the starting point itself, so rounding in the sine and cosine cannot
    // leave a sliver open.
    out.push_back(end >= tau ? onSquare(0) : onSquare(end));
}

void UiRenderer::DrawImage(const UiNode& n, const Image& img, Color tint) {
    Color c = Mul(img.color, tint);
    c.a *= n.alpha;
    // About half of one 8-bit step (1/255 is roughly 0.0039), so nothing visible is lost. The
    // return comes before the track, which is therefore skipped too.
    if (c.a <= 0.002f) return;
    Vec2 uv0 = sprites_.whiteUv(), uv1 = sprites_.whiteUv();
    if (!img.sprite.empty()) {
        const SpriteSheet::Entry& e = sprites_.Get(img.sprite.name);
        // A sprite that is not ok leaves the white spot in place, and the image shows as a plain
        // coloured rectangle.
        if (e.ok) uv0 = e.uv0, uv1 = e.uv1;
    }
    const int method = FillMethodCode(img.fillMethod);
    const float f = img.fillAmount();
    // The track lies under the whole rectangle and is drawn only while the fill is partial. It
    // takes the tint's alpha but not its colour.
    if (method != 0 && f < 1 && img.trackColor.a > 0) {
        Color track = img.trackColor;
        track.a *= tint.a * n.alpha;
        const Vec2 w = sprites_.whiteUv();
        Quad(n.toScreen, n.rmin, n.rmax, w, w, track);
    }
    if (method == 0 || f >= 1) {
        Quad(n.toScreen, n.rmin, n.rmax, uv0, uv1, c);
        return;
    }
    // Checked after the track, so an empty gauge still shows its background.
    if (f <= 0) return;
    if (method == 3) {
        RadialFillOutline(f, img.fillOrigin, fanPts_);
    } else {
        // a bar: the filled share from the origin side (0 left or bottom, 1 right or top)
        const bool fromEnd = img.fillOrigin == 1;
        // With a fill of 0.25 the bar covers 0..0.25 from origin 0 and 0.75..1 from origin 1.
        const float lo = fromEnd ? 1 - f : 0, hi = fromEnd ? 1 : f;
        if (method == 1) fanPts_ = {{lo, 0}, {hi, 0}, {hi, 1}, {lo, 1}};
        else fanPts_ = {{0, lo}, {1, lo}, {1, hi}, {0, hi}};
    }
    Fan(n.toScreen, n.rmin, n.rmax, uv0, uv1, c, fanPts_);
}

void UiRenderer::DrawSlider(const UiNode& n, const Slider& s, const Image* img) {
    const bool live = s.interactable && UIInteractable(n.obj);
    const float dim = live ? 1.f : 0.6f;
    const float span = s.maxValue - s.minValue;
    // A zero span would divide by zero, so the knob rests at the start. A reversed range works:
    // from 10 down to 0, the value 7.5 gives 0.25.
    const float t = span != 0 ? std::clamp((s.value() - s.minValue) / span, 0.f, 1.f) : 0.f;
    const Vec2 size = n.rmax - n.rmin;
    // For a 200 by 40 slider the radius is 20 and the track runs from 20 to 180 across, so the
    // knob stays inside the rectangle at both ends. The width limit keeps the knob at no more than
    // half of a narrow slider.
    const float knobR = std::min(size.y * 0.5f, size.x * 0.25f);
    const float trackH = std::max(size.y * 0.22f, 2.f);
    const float cy = (n.rmin.y + n.rmax.y) * 0.5f;
    const float x0 = n.rmin.x + knobR, x1 = n.rmax.x - knobR;
    const Vec2 w = sprites_.whiteUv();
    // An image on the slider's object is not drawn as a picture; it only lends its colour to the
    // filled part.
    Color fill = img ? img->color : Color{0.35f, 0.8f, 1.0f, 1};
    fill = {fill.r * dim, fill.g * dim, fill.b * dim, fill.a * n.alpha};
    Quad(n.toScreen, Vec2(x0, cy - trackH * 0.5f), Vec2(x1, cy + trackH * 0.5f), w, w,
         Color{0.02f, 0.03f, 0.08f, 0.55f * n.alpha});
    const float kx = x0 + (x1 - x0) * t;
    if (kx > x0) Quad(n.toScreen, Vec2(x0, cy - trackH * 0.5f), Vec2(kx, cy + trackH * 0.5f), w, w, fill);
    const SpriteSheet::Entry& circle = sprites_.Get("circle");
    // Without the circle sprite the knob falls back to a plain square.
    const Vec2 u0 = circle.ok ? circle.uv0 : w, u1 = circle.ok ? circle.uv1 : w;
    Quad(n.toScreen, Vec2(kx - knobR, cy - knobR), Vec2(kx + knobR, cy + knobR), u0, u1,
         Color{0.95f * dim, 0.97f * dim, 1.0f * dim, n.alpha});
}

// The keyboard and controller focus: a bright amber frame just outside the control, over a dark
// edge so that it reads on light plates and on the dark scene alike.
void UiRenderer::DrawFocusRing(const UiNode& n) {
    // Converting from screen pixels keeps the ring equally thick at any interface scale; the lower
    // bound avoids dividing by zero on a collapsed node.
    const float px = 1.f / std::max(n.pixelScale, 1e-3f); // local units per screen pixel
    const Vec2 w = sprites_.whiteUv();
    // The side strips stop short of the top and bottom ones, so translucent corners are not
    // blended twice.
    auto frame = [&](float gap, float thick, const Color& c) {
        const Vec2 a = n.rmin - Vec2(gap * px), b = n.rmax + Vec2(gap * px);
        const float t = thick * px;
        Quad(n.toScreen, a, Vec2(b.x, a.y + t), w, w, c);
        Quad(n.toScreen, Vec2(a.x, b.y - t), b, w, w, c);
        Quad(n.toScreen, Vec2(a.x, a.y + t), Vec2(a.x + t, b.y - t), w, w, c);
        Quad(n.toScreen, Vec2(b.x - t, a.y + t), Vec2(b.x, b.y - t), w, w, c);
    };
    // The gap is measured outwards and the thickness back inwards: the dark band runs from 4
    // pixels outside the edge to 6 inside, the amber one from 6 to 1 outside. Amber comes second
    // to cover the overlap.
    frame(4, 10, Color{0.02f, 0.02f, 0.06f, 0.55f * n.alpha});
    frame(6, 5, Color{1.0f, 0.82f, 0.22f, n.alpha});
}

void UiRenderer::DrawText(const UiNode& n, const Text& t, const RichText* rich) {
    if (t.text.empty() || n.alpha * t.color.a <= 0.002f) return;
    if (!t.font.empty() && t.font.name != "DejaVuSans")
        LogOnce("font '" + t.font.name + "' is not shipped; texts use DejaVu Sans");
    HAlign h;
    VAlign v;
    ParseAlignment(t.alignment, h, v);
    const int maxVisible = rich ? rich->maxVisibleCharacters : -1;
    char num[160];
    // Together with the text and alignment this key names the varying inputs of the layout; one
    // left out would show stale glyphs. The node's alpha and matrix are absent because they are
    // applied below, so fading or moving a text does not lay it out again.
    std::snprintf(num, sizeof num, "|%g|%g,%g,%g,%g|%d|%d|%g,%g,%g,%g", t.fontSize, n.rmin.x, n.rmin.y, n.rmax.x,
                  n.rmax.y, maxVisible, rich ? 1 : 0, t.color.r, t.color.g, t.color.b, t.color.a);
    std::string key = t.text;
    key += num;
    key += t.alignment;
    const uint64_t id = n.obj->id().Bits();
    // A new entry starts with an empty key. The built key is never empty, because it contains
    // separators, so the first sight of a text always triggers a layout.
    CachedText& ct = textCache_[id];
    if (ct.key != key) {
        TextStyle st;
        st.size = t.fontSize;
        st.color = t.color;
        TextBox box{n.rmin, n.rmax, h, v, true};
        LayoutText(font_, t.text, rich != nullptr, st, box, maxVisible, ct.layout);
        ct.key = std::move(key);
    }
    // Marks the entry as in use this frame; Draw discards unmarked ones when the cache has grown
    // too far.
    textSeen_.push_back(id);
    // Perceived brightness of the text's base colour: white gives 1 and gets a halo, black gives 0
    // and does not. Colours set by markup do not change the choice.
    const float lum = 0.3f * t.color.r + 0.59f * t.color.g + 0.11f * t.color.b;
    const float halo = lum > 0.5f ? 1.f : 0.f;
    for (const GlyphQuad& q : ct.layout.quads) {
        Color c = q.color;
        c.a *= n.alpha;
        Quad(n.toScreen, q.p0, q.p1, q.uv0, q.uv1, c, 1, halo, q.slant);
    }
}

// Labels bypass the layout and the text cache: their rectangles are in screen pixels, and they are
// laid out afresh into the reusable scratch_.
void UiRenderer::DrawLabels() {
    for (const GuiLabelCmd& l : GuiLabels()) {
        glm::mat3 m(1);
        // Layout works with y up while labels are placed with y down: local (0, h) maps to the
        // label's top-left corner (x, y), and local (0, 0) to (x, y + h).
        m[1] = glm::vec3(0, -1, 0);
        m[2] = glm::vec3(l.x, l.y + l.h, 1);
        TextStyle st;
        st.size = float(l.fontSize);
        st.color = l.color;
        TextBox box{Vec2(0), Vec2(l.w, l.h), HAlign::Left, VAlign::Top, true};
        LayoutText(font_, l.text, false, st, box, -1, scratch_);
        const float lum = 0.3f * l.color.r + 0.59f * l.color.g + 0.11f * l.color.b;
        for (const GlyphQuad& q : scratch_.quads)
            Quad(m, q.p0, q.p1, q.uv0, q.uv1, q.color, 1, lum > 0.5f ? 1.f : 0.f, q.slant);
    }
    // A label lasts for one frame, so its owner has to issue it again for the next.
    GuiLabels().clear();
}

// Collects the whole interface as triangles on the CPU, then draws it in one pass. width and
// height are the units of the layout; viewW and viewH, when positive, are the pixels it is drawn
// to.
void UiRenderer::Draw(World& w, int width, int height, const UiFeedback& fb, RenderStats& stats, int viewW, int viewH) {
    batch_.clear();
    runs_.clear();
    textSeen_.clear();
    LayoutUi(w, Vec2(float(width), float(height)), &fb.offsets, layout_);
    const GameObject* focused = w.focus().focused();
    for (const UiNode& n : layout_.nodes) {
        // Group alphas are clamped to 1 and only multiply, so the descendants of a node skipped
        // here are skipped as well.
        if (n.alpha <= 0.002f) continue;
        const GameObject* o = n.obj;
        const Image* img = o->Get<Image>();
        if (img && !img->enabled()) img = nullptr;
        const Slider* slider = o->Get<Slider>();
        if (slider && !slider->enabled()) slider = nullptr;
        // A slider takes precedence and uses the image beside it for colour only.
        if (slider) {
            DrawSlider(n, *slider, img);
        } else if (img) {
            Color tint{1, 1, 1, 1};
            if (const Button* b = o->Get<Button>(); b && b->enabled()) {
                // Disabled is tested before pressed, so a finger on a dead button does not change
                // its look.
                if (!b->interactable || !UIInteractable(o)) tint = {0.78f, 0.78f, 0.78f, 0.5f};
                else if (fb.pressed.count(o->id().Bits())) tint = {0.78f, 0.78f, 0.78f, 1};
            }
            DrawImage(n, *img, tint);
        }
        // Drawn after the node's picture and before its text, so the text stays readable over the
        // ring.
        if (o == focused) DrawFocusRing(n);
        if (const Text* t = o->Get<Text>(); t && t->enabled()) DrawText(n, *t, dynamic_cast<const RichText*>(t));
    }
    // forget the layouts of texts that are gone
    if (textCache_.size() > textSeen_.size() + 64) {
        // Rebuilding waits for more than 64 surplus entries: with 10 texts drawn, 74 cached ones
        // are kept and 75 start the cleanup. Layouts still in use are moved, not computed again.
        std::unordered_map<uint64_t, CachedText> keep;
        for (uint64_t id : textSeen_)
            if (auto it = textCache_.find(id); it != textCache_.end()) keep.emplace(id, std::move(it->second));
        textCache_.swap(keep);
    }
    DrawLabels();
    // Comes after the layout and the label clearing, so a skipped pass still leaves a fresh layout
    // for picking and no pile of old labels.
    if (batch_.empty() || skipped) return;

    UploadAtlases();
    // Vertices are divided by width and height in the shader, so a larger viewport stretches the
    // same layout over more pixels and text edges gain detail.
    glViewport(0, 0, viewW > 0 ? viewW : width, viewH > 0 ? viewH : height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Blending for premultiplied colour. It also lets the text halo darken the scene, by writing
    // alpha with no colour.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Uniform values belong to the program in use, so each is selected first. A program lacking
    // one of the samplers reports location -1, which glUniform1i ignores, so one loop serves all
    // three.
    for (GLuint p : {flatProg_, spriteProg_, textProg_}) {
        glUseProgram(p);
        glUniform2f(glGetUniformLocation(p, "uScreen"), float(width), float(height));
        glUniform1i(glGetUniformLocation(p, "uSprites"), 0);
        glUniform1i(glGetUniformLocation(p, "uFont"), 1);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, spriteTex_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, fontTex_);
    glActiveTexture(GL_TEXTURE0);
    verts_.Upload(batch_.data(), batch_.size() * sizeof(Vertex));
    glBindVertexArray(vao_);
    for (size_t r = 0; r < runs_.size(); ++r) {
        // A run ends where the next begins, and the last one ends with the batch. Runs are drawn
        // in the order they were opened, which keeps later elements on top.
        const size_t end = r + 1 < runs_.size() ? runs_[r + 1].first : batch_.size();
        glUseProgram(runs_[r].kind == kText ? textProg_ : runs_[r].kind == kPicture ? spriteProg_ : flatProg_);
        glDrawArrays(GL_TRIANGLES, GLint(runs_[r].first), GLsizei(end - runs_[r].first));
        ++stats.drawCalls;
    }
    glBindVertexArray(0);
    // Counted as six vertices per quad; a radial fill adds single triangles, so each pair of those
    // counts as one.
    stats.uiQuads = int(batch_.size() / 6);
    stats.triangles += int(batch_.size() / 3);
}

// ---- the renderer ----
struct Renderer::Impl {
    SceneRenderer scene;
    UiRenderer ui;
    RenderStats stats;
    float sceneScale = 1;
    // Zero stands for the framebuffer bound when Render is called.
    GLuint flatTarget = 0;
    GLuint window = 0;
    int windowW = 0, windowH = 0;
    bool presented = false, skipWindow = false;
    bool gles = false;
    // the smaller picture the scene is drawn into when sceneScale is below 1
    OffscreenTarget small;
    Stretcher stretch;
    // Runs before the members' own destructors, and needs the GL context current to release its
    // objects.
    ~Impl() {
        small.Destroy();
        stretch.Destroy();
    }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

void Renderer::SetSceneScale(float scale) {
    // NaN is caught first because clamp would let it through; infinities also give full size.
    // Other values are held to 0.25..1.
    impl_->sceneScale = std::isfinite(scale) ? std::clamp(scale, 0.25f, 1.f) : 1.f;
}
float Renderer::sceneScale() const { return impl_->sceneScale; }
void Renderer::SetFlatTarget(unsigned fbo) { impl_->flatTarget = GLuint(fbo); }
void Renderer::SetWindowTarget(unsigned fbo, int width, int height) {
    impl_->window = GLuint(fbo);
    // A zero or negative size turns the window path off, since Render requires both to be
    // positive.
    impl_->windowW = std::max(width, 0);
    impl_->windowH = std::max(height, 0);
}
bool Renderer::presented() const { return impl_->presented; }
void Renderer::SetSkippedPasses(unsigned passes) {
    impl_->scene.skipped = passes;
    impl_->ui.skipped = (passes & kPassInterface) != 0;
    impl_->skipWindow = (passes & kPassWindowStretch) != 0;
}

bool Renderer::Init(const std::string& dataDir, bool gles, std::string& error) {
    impl_->gles = gles;
    impl_->small.bgra = !gles; // the smaller scene picture is stretched by the fast path too
    // The interface is not started when the scene fails, so error keeps the first cause.
    return impl_->scene.Init(dataDir, gles, error) && impl_->ui.Init(dataDir, gles, error);
}

void Renderer::Render(World& w, int width, int height, const UiFeedback& feedback) {
    Impl& r = *impl_;
    r.stats = {};
    r.presented = false;
    GLint bound = 0;
    // The caller's framebuffer is remembered as the full-size target and bound again at the end,
    // except after presenting, which leaves the window's bound.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    const GLuint frame = GLuint(bound), flat = r.flatTarget ? r.flatTarget : frame;
    // At scale 0.5 a 1280 by 720 frame gives a 640 by 360 scene. The lower bound of 1 keeps a tiny
    // frame from rounding down to an empty picture.
    const int sw = std::max(1, int(std::lround(float(width) * r.sceneScale)));
    const int sh = std::max(1, int(std::lround(float(height) * r.sceneScale)));
    // A smaller scene in a window goes up once, straight into the window, under an interface drawn
    // at the window's pixels; otherwise into the frame, under the frame's interface.
    const bool toWindow = r.windowW > 0 && r.windowH > 0;
    const GLuint over = toWindow ? r.window : flat;
    const int overW = toWindow ? r.windowW : width, overH = toWindow ? r.windowH : height;
    bool drawn = false;
    if (sw != width || sh != height) {
        if (r.small.Ensure(sw, sh)) {
            glBindFramebuffer(GL_FRAMEBUFFER, r.small.fbo);
            r.scene.Draw(w, Camera::Active(w), sw, sh, r.stats);
            glBindFramebuffer(GL_FRAMEBUFFER, over);
            // Skipping the window stretch still counts as drawn, so the rest of the frame takes
            // the same path. A failed stretch leaves drawn false, and the scene is drawn again at
            // full size below.
            drawn = (toWindow && r.skipWindow) || r.stretch.Draw(r.small.color, 0, 0, overW, overH, r.gles);
            if (drawn) {
                ++r.stats.drawCalls;
                r.stats.triangles += 2;
                r.presented = toWindow;
            }
        } else {
            LogOnce("the scene's smaller picture cannot be made; the scene is drawn at full size");
        }
    }
    if (!drawn) {
        glBindFramebuffer(GL_FRAMEBUFFER, frame);
        r.scene.Draw(w, Camera::Active(w), width, height, r.stats);
    }
    if (r.presented) {
        // The layout keeps the frame's width and height, so picking is the same on both paths;
        // only the viewport takes the window's pixels.
        r.ui.Draw(w, width, height, feedback, r.stats, overW, overH);
        glBindFramebuffer(GL_FRAMEBUFFER, r.window);
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, flat);
    r.ui.Draw(w, width, height, feedback, r.stats);
    glBindFramebuffer(GL_FRAMEBUFFER, frame);
}

// Returned by reference: the next Render rewrites the layout, so nodes taken from it must not be
// kept across frames.
const UiLayout& Renderer::layout() const { return impl_->ui.layout(); }
const RenderStats& Renderer::stats() const { return impl_->stats; }

} // namespace rf::sdl
