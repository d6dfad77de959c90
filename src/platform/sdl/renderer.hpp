// The OpenGL renderer: the active camera's view of the scene (lit meshes with fog, a night sky,
// transparent and additive effects, particles, line renderers) and the interface over it.
//
// Looks:
//  - The key light shines along the forward direction of the first enabled Light on an active
//    object, in its colour (a default slant in a pale white when there is none); a sky/ground
//    ambient and a cool rim keep shadowed sides readable.
//  - Fog blends to the camera's fog colour between its fogStart and fogEnd; the sky fades from the
//    fog colour at the horizon to a darker shade of the clear colour overhead, with a few stars.
//  - Renderer colour x material colour is the surface colour; emission 1 draws it unlit.
//  - Additive renderers glow: a white-hot core fading at the silhouette plus a soft halo sprite.
//    Transparent renderers (alpha below 1) are sorted back to front. Particles and line renderers
//    are drawn additively as soft glowing sprites and ribbons.
//  - Materials: data/materials/NAME.json {"color": [r,g,b,a], "emission": e, "additive": bool,
//    "texture": "file.png" (under data/textures)}; unknown names are logged once and draw white.
#pragma once

#include "platform/sdl/ui_layout.hpp"

#include <memory>
#include <string>
#include <unordered_set>

namespace rf::sdl {

struct RenderStats {
    int meshes = 0; // mesh renderers drawn
    int culled = 0; // mesh renderers outside the view
    int drawCalls = 0;
    int particles = 0;
    int lineSegments = 0;
    int uiQuads = 0;
    int triangles = 0; // sent to the rasteriser, interface included
    int shots = 0;     // pattern bullets drawn
};

// Parts of a frame a measurement can leave out (bench_render --skip): what one costs is the
// difference to the whole frame. Games never set them.
enum RenderPass : unsigned {
    kPassOpaque = 1u << 0,        // opaque meshes
    kPassShots = 1u << 1,         // pattern bullets
    kPassSky = 1u << 2,           // the sky dome
    kPassStars = 1u << 3,         // the stars
    kPassSeeThrough = 1u << 4,    // transparent meshes
    kPassGlow = 1u << 5,          // glowing meshes
    kPassLines = 1u << 6,         // line renderers
    kPassSprites = 1u << 7,       // glowing sprites: particles, small glowing shapes, halos, stars
    kPassInterface = 1u << 8,     // the interface over the scene
    kPassWindowStretch = 1u << 9, // the frame stretched (or copied) into the window
};

// What the pointer code adds to the look of the interface this frame.
struct UiFeedback {
    UiOffsets offsets;                    // e.g. the joystick knob following the finger
    std::unordered_set<uint64_t> pressed; // controls held down (drawn darker)
};

class Renderer {
public:
    Renderer();
    ~Renderer();
    // Needs a current GL 3.3 core (or GLES 3.0) context. False with the reason when shaders or the
    // font cannot be set up.
    bool Init(const std::string& dataDir, bool gles, std::string& error);
    // Draws the world into the bound framebuffer of width x height pixels, then the immediate-mode
    // labels of this frame (which it consumes).
    void Render(World& w, int width, int height, const UiFeedback& feedback);
    // The share of the frame's width and height the 3D scene is drawn at (0.25 to 1): below 1 the
    // scene goes into a smaller picture, scaled up into the frame, and the interface is drawn over
    // it at the frame's full size.
    void SetSceneScale(float scale);
    // A frame buffer showing the same picture as the bound one but without its depth buffer, where
    // the flat passes (the stretch of a smaller scene, the interface) are drawn; 0: the bound one.
    void SetFlatTarget(unsigned fbo);
    // The window the frame is stretched into afterwards (its frame buffer and drawable size; a size of
    // 0 for none). With a smaller scene picture there, that picture is stretched straight into the
    // window and the interface drawn over it at the window's pixels (its layout still in the frame's),
    // which saves a second stretch of every pixel; Render then says so through presented().
    void SetWindowTarget(unsigned fbo, int width, int height);
    // Whether the last Render drew into the window target rather than into the bound frame buffer.
    bool presented() const;
    // RenderPass bits of the parts to leave out (0: draw everything).
    void SetSkippedPasses(unsigned passes);
    float sceneScale() const;
    // The interface layout of the last frame (the pointer code picks from a fresh one of its own).
    const UiLayout& layout() const;
    const RenderStats& stats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace rf::sdl
