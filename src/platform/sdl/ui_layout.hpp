// Where every interface element sits on screen, and which element a touch reaches. No GL here: the
// interface renderer draws from this layout and the pointer code picks from the same one.
//
// Placement rules:
//  - A root canvas (an active object with a Canvas and no canvas above it) covers the screen. Its
//    scale is screen / reference resolution, blended between width (match 0) and height (match 1)
//    in log space; its size in reference units is the screen size divided by that scale.
//  - An element with a UIRect: its anchors are fractions of the parent's rectangle, its pivot sits at
//    anchor point + anchoredPosition, and its size is the anchors' span + sizeDelta. The object's
//    local position (x, y) is added to the pivot position, its local z rotation and (x, y) scale turn
//    and scale it about the pivot (animations and code move interface pieces this way).
//  - An enabled AspectRect beside the UIRect replaces its anchors, pivot, position and size (and scales it) while the
//    screen's width / height is below the AspectRect's maxAspect (a portrait arrangement).
//  - An object without a UIRect inside a canvas takes its parent's rectangle (plus its own local
//    position, rotation and scale).
//  - Draw order: canvases by sort order, then depth first, parents before children, earlier siblings
//    first; so later siblings and children are on top.
#pragma once

#include "platform/components.hpp"

#include <string>
#include <unordered_map>
#include <vector>

namespace rf::sdl {

struct UiNode {
    GameObject* obj = nullptr;
    glm::mat3 toScreen{
        1}; // element-local (pivot origin, y up, reference units) -> screen pixels (top-left origin, y down)
    Vec2 rmin{0}, rmax{0}; // the element's rectangle in its local units
    float alpha = 1;       // panel-group alphas from the canvas down to this element
    bool raycasts = true;  // every panel group up to the canvas lets touches through
    int canvas = 0;        // index into UiLayout::canvases
    int parent = -1;       // index of the parent's node, -1 under the canvas
    float pixelScale = 1;  // screen pixels per local unit
};

struct UiCanvas {
    GameObject* obj = nullptr;
    float scale = 1; // screen pixels per reference unit
    Vec2 size{0};    // in reference units
    int sortOrder = 0;
    size_t first = 0, count = 0; // its nodes
};

struct UiLayout {
    Vec2 screen{0};
    std::vector<UiCanvas> canvases;
    std::vector<UiNode> nodes;
};

// Extra pivot offsets by object (handle bits), in the parent's units: the joystick knob follows the finger.
using UiOffsets = std::unordered_map<uint64_t, Vec2>;

float CanvasScale(const Canvas& c, Vec2 screen);
void LayoutUi(World& w, Vec2 screen, const UiOffsets* offsets, UiLayout& out);

Vec2 ScreenToLocal(const UiNode& n, Vec2 screenPt);
bool NodeContains(const UiNode& n, Vec2 screenPt);

// Does this element take touches by itself: an enabled image with its touch target on, a button or a
// slider; inside panel groups that let touches through, interactable (hidden ones are not laid out).
bool TakesTouches(const UiNode& n);

// The element a press at screenPt reaches: the top-most one that takes touches; nullptr when the press
// falls through to the 3D scene.
const UiNode* PickUi(const UiLayout& layout, Vec2 screenPt);

// What a press on an element operates: the first object from it up to its canvas that is a control.
//  - an enabled OnScreenStick: on-screen stick driving its axes.
//  - an enabled OnScreenButton: on-screen button holding its input button.
//  - a Button, a Slider, or an Image with tap bindings.
enum class UiControlKind { None, Joystick, ScreenButton, Button, Slider, TapImage };
struct UiControl {
    UiControlKind kind = UiControlKind::None;
    GameObject* obj = nullptr;
    std::string inputButton;  // ScreenButton: the input button it holds
    std::string axisX, axisY; // Joystick: the axes it drives ("" none), read at the press
};
UiControl ResolveControl(const GameObject* picked);

// Finds the node of an object in a layout (nullptr when it is not laid out: hidden or not in a canvas).
const UiNode* FindNode(const UiLayout& layout, const GameObject* o);

} // namespace rf::sdl
