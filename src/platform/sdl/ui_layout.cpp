/*
 * Turns the active canvases of a world into one flat list of nodes, each with a matrix to screen
 * pixels and a rectangle in its own units, and answers touch questions from that list. LayoutUi
 * collects the outermost canvases, sorts them and lets Walker append their subtrees parent first;
 * PickUi reads the same list backwards, so what is drawn last is hit first. ResolveControl then
 * leaves the layout and climbs the object tree from the picked element to the control it works.
 * Node pointers handed out point into the layout's vector and go stale at the next LayoutUi.
 */
#include "platform/sdl/ui_layout.hpp"

#include "platform/world.hpp"

#include <algorithm>
#include <cmath>

namespace rf::sdl {
namespace {

glm::mat3 Translate(Vec2 t) {
    glm::mat3 m(1);
    m[2] = glm::vec3(t, 1);
    return m;
}

// Rotation (z, degrees, counter-clockwise in the y-up interface space) and scale about the pivot.
glm::mat3 RotateScale(const GameObject* o) {
    // The angle is read off the turned x axis, so only its direction in the x-y plane counts.
    const Vec3 xr = o->localRotation() * Vec3(1, 0, 0);
    const float a = std::atan2(xr.y, xr.x);
    const Vec3 s = o->localScale();
    const float c = std::cos(a), sn = std::sin(a);
    glm::mat3 m(1);
    // Scale applies before the turn: at 90 degrees with scale (2, 1), the point (1, 0) lands on
    // (0, 2).
    m[0] = glm::vec3(c * s.x, sn * s.x, 0);
    m[1] = glm::vec3(-sn * s.y, c * s.y, 0);
    return m;
}

struct Walker {
    UiLayout& out;
    const UiOffsets* offsets;
    int canvas;
    float aspect; // the screen's width / height

    Vec2 Offset(const GameObject* o) const {
        if (!offsets) return Vec2(0);
        auto it = offsets->find(o->id().Bits());
        return it == offsets->end() ? Vec2(0) : it->second;
    }

    void Visit(GameObject* o, const glm::mat3& parentFrame, Vec2 pmin, Vec2 pmax, float alpha, bool raycasts,
               int parent) {
        // Returning here drops the whole subtree, so hidden objects have no node to draw or pick.
        if (!o->activeInHierarchy()) return;
        UiNode n;
        n.obj = o;
        n.canvas = canvas;
        n.parent = parent;
        const Vec2 extra = Vec2(o->localPosition()) + Offset(o);
        if (const UIRect* r = o->Get<UIRect>()) {
            Vec2 aMin = r->anchorMin, aMax = r->anchorMax, pivot = r->pivot, pos = r->anchoredPosition,
                 delta = r->sizeDelta;
            float scale = 1;
            // The comparison is strict: a screen exactly at maxAspect keeps the UIRect's own
            // arrangement.
            if (const AspectRect* alt = o->Get<AspectRect>(); alt && alt->enabled() && aspect < alt->maxAspect) {
                aMin = alt->anchorMin;
                aMax = alt->anchorMax;
                pivot = alt->pivot;
                pos = alt->anchoredPosition;
                delta = alt->sizeDelta;
                scale = alt->scale;
            }
            // With a parent spanning 0..100, anchors 0.25 and 0.75, sizeDelta 10 and pivot 0.5,
            // the span is 25..75, the size 60 and the pivot sits at 50.
            const Vec2 a0 = pmin + (pmax - pmin) * aMin;
            const Vec2 a1 = pmin + (pmax - pmin) * aMax;
            const Vec2 size = (a1 - a0) + delta;
            const Vec2 pivotPos = a0 + (a1 - a0) * pivot + pos + extra;
            // Read right to left: the AspectRect scale, then the object's scale and turn, then the
            // move to the pivot. The first three leave the origin in place, which is why the
            // rectangle below is measured from the pivot.
            n.toScreen = parentFrame * Translate(pivotPos) * RotateScale(o) *
                         glm::mat3(glm::vec3(scale, 0, 0), glm::vec3(0, scale, 0), glm::vec3(0, 0, 1));
            // Size 60 with pivot 0.5 gives -30..30. A negative size puts rmax below rmin, and
            // NodeContains then rejects every point.
            n.rmin = -size * pivot;
            n.rmax = size * (Vec2(1) - pivot);
        } else {
            n.toScreen = parentFrame * Translate(extra) * RotateScale(o);
            n.rmin = pmin;
            n.rmax = pmax;
        }
        if (const CanvasGroup* g = o->Get<CanvasGroup>(); g && g->enabled()) {
            // Group alphas multiply on the way down, while one group that does not let touches
            // through shuts them off for its whole subtree.
            alpha *= std::clamp(g->alpha, 0.f, 1.f);
            raycasts = raycasts && g->blocksRaycasts;
        }
        n.alpha = alpha;
        n.raycasts = raycasts;
        // The determinant is the area factor and its root the length factor. It is negative under
        // the canvas's y flip, hence the fabs.
        const float det = n.toScreen[0][0] * n.toScreen[1][1] - n.toScreen[0][1] * n.toScreen[1][0];
        n.pixelScale = std::sqrt(std::fabs(det));
        // Children refer to their parent by index, since a pointer would dangle once the vector
        // grows.
        const int self = int(out.nodes.size());
        out.nodes.push_back(n);
        const glm::mat3 frame = n.toScreen;
        const Vec2 rmin = n.rmin, rmax = n.rmax;
        for (GameObject* c : o->children()) Visit(c, frame, rmin, rmax, alpha, raycasts, self);
    }
};

void FindCanvases(GameObject* o, std::vector<GameObject*>& found) {
    if (!o->activeInHierarchy()) return;
    if (const Canvas* c = o->Get<Canvas>(); c && c->enabled()) {
        found.push_back(o);
        return; // a canvas inside a canvas is laid out as part of the outer one
    }
    for (GameObject* ch : o->children()) FindCanvases(ch, found);
}

} // namespace

float CanvasScale(const Canvas& c, Vec2 screen) {
    const Vec2 ref = glm::max(c.referenceResolution, Vec2(1));
    if (screen.x <= 0 || screen.y <= 0) return 1;
    const float m = std::clamp(c.matchWidthOrHeight, 0.f, 1.f);
    // Blending logarithms makes opposite ratios cancel: a screen twice the reference width and
    // half its height gives 1 and -1, so match 0.5 yields scale 1.
    const float lw = std::log2(screen.x / ref.x), lh = std::log2(screen.y / ref.y);
    return std::exp2(lw + (lh - lw) * m);
}

void LayoutUi(World& w, Vec2 screen, const UiOffsets* offsets, UiLayout& out) {
    out.screen = screen;
    out.canvases.clear();
    out.nodes.clear();
    std::vector<GameObject*> found;
    for (GameObject* r : w.roots()) FindCanvases(r, found);
    // A stable sort keeps canvases of equal sortOrder in hierarchy order, so the drawing order
    // does not flicker between frames.
    std::stable_sort(found.begin(), found.end(), [](GameObject* a, GameObject* b) {
        return a->Get<Canvas>()->sortOrder < b->Get<Canvas>()->sortOrder;
    });
    for (GameObject* co : found) {
        const Canvas* c = co->Get<Canvas>();
        UiCanvas uc;
        uc.obj = co;
        uc.scale = CanvasScale(*c, screen);
        uc.size = screen / uc.scale;
        uc.sortOrder = c->sortOrder;
        uc.first = out.nodes.size();
        // Flips y: local y 0 lands on the bottom row, screen.y, and the canvas's top edge,
        // uc.size.y, lands on 0.
        glm::mat3 frame(1);
        frame[0] = glm::vec3(uc.scale, 0, 0);
        frame[1] = glm::vec3(0, -uc.scale, 0);
        frame[2] = glm::vec3(0, screen.y, 1);
        float alpha = 1;
        bool raycasts = true;
        // The canvas object gets no node of its own, so its group has to be applied here, before
        // its children are visited.
        if (const CanvasGroup* g = co->Get<CanvasGroup>(); g && g->enabled()) {
            alpha = std::clamp(g->alpha, 0.f, 1.f);
            raycasts = g->blocksRaycasts;
        }
        Walker wk{out, offsets, int(out.canvases.size()), screen.x / std::max(screen.y, 1.f)};
        for (GameObject* ch : co->children()) wk.Visit(ch, frame, Vec2(0), uc.size, alpha, raycasts, -1);
        uc.count = out.nodes.size() - uc.first;
        out.canvases.push_back(uc);
    }
}

Vec2 ScreenToLocal(const UiNode& n, Vec2 p) {
    const float det = n.toScreen[0][0] * n.toScreen[1][1] - n.toScreen[0][1] * n.toScreen[1][0];
    // A node scaled to nothing has no inverse; the far-off point returned instead falls outside
    // any rectangle of ordinary size.
    if (std::fabs(det) < 1e-12f) return Vec2(1e30f);
    const glm::mat3 inv = glm::inverse(n.toScreen);
    return Vec2(inv * glm::vec3(p, 1));
}

bool NodeContains(const UiNode& n, Vec2 p) {
    const Vec2 l = ScreenToLocal(n, p);
    return l.x >= n.rmin.x && l.x <= n.rmax.x && l.y >= n.rmin.y && l.y <= n.rmax.y;
}

bool TakesTouches(const UiNode& n) {
    if (!n.raycasts) return false;
    const GameObject* o = n.obj;
    const Image* img = o->Get<Image>();
    const Button* btn = o->Get<Button>();
    const Slider* sl = o->Get<Slider>();
    const bool target =
        (img && img->enabled() && img->raycastTarget) || (btn && btn->enabled()) || (sl && sl->enabled());
    if (!target) return false;
    // Non-interactable controls and panels let the press through to what lies beneath.
    if (!UIInteractable(o)) return false;
    if (btn && btn->enabled() && !btn->interactable) return false;
    if (sl && sl->enabled() && !sl->interactable) return false;
    return true;
}

const UiNode* PickUi(const UiLayout& layout, Vec2 p) {
    // Both loops count down with the test before the decrement, so the unsigned indices never
    // wrap, even for an empty canvas.
    for (size_t c = layout.canvases.size(); c-- > 0;) {
        const UiCanvas& uc = layout.canvases[c];
        for (size_t i = uc.first + uc.count; i-- > uc.first;) {
            const UiNode& n = layout.nodes[i];
            if (TakesTouches(n) && NodeContains(n, p)) return &n;
        }
    }
    return nullptr;
}

UiControl ResolveControl(const GameObject* picked) {
    for (const GameObject* o = picked; o; o = o->parent()) {
        // Stops at the nearest canvas, a nested one included, before looking for controls on the
        // canvas object itself.
        if (o->Get<Canvas>()) break;
        UiControl c;
        c.obj = const_cast<GameObject*>(o);
        // The order of the tests decides when an object carries several controls: a stick wins
        // over a screen button, and a Button over a tap image. A disabled component is passed over
        // for the next kind.
        if (const OnScreenStick* st = o->Get<OnScreenStick>(); st && st->enabled()) {
            c.kind = UiControlKind::Joystick;
            c.axisX = st->horizontalAxis;
            c.axisY = st->verticalAxis;
        } else if (const OnScreenButton* sb = o->Get<OnScreenButton>(); sb && sb->enabled()) {
            c.kind = UiControlKind::ScreenButton;
            c.inputButton = sb->button;
        } else if (const Button* b = o->Get<Button>(); b && b->enabled()) {
            c.kind = UiControlKind::Button;
        } else if (const Slider* s = o->Get<Slider>(); s && s->enabled()) {
            c.kind = UiControlKind::Slider;
        } else if (const Image* i = o->Get<Image>(); i && i->enabled() && !i->onClick.empty()) {
            c.kind = UiControlKind::TapImage;
        } else {
            continue;
        }
        return c;
    }
    return {};
}

const UiNode* FindNode(const UiLayout& layout, const GameObject* o) {
    for (const UiNode& n : layout.nodes)
        if (n.obj == o) return &n;
    return nullptr;
}

} // namespace rf::sdl
