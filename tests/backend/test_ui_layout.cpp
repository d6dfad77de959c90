// Interface layout without a window: canvas scaling in landscape and portrait, anchors, local
// offsets and turns, draw order and which element a touch reaches; text layout and markup.
#include "platform/components.hpp"
#include "platform/sdl/renderer_internal.hpp"
#include "platform/sdl/text_layout.hpp"
#include "platform/sdl/ui_layout.hpp"
#include "platform/world.hpp"

#include <gtest/gtest.h>

namespace rf::sdl {
namespace {

struct Ui {
    World w;
    GameObject* canvas;
    Canvas* c;
    Ui() {
        w.MakeCurrent();
        canvas = w.CreateObject("Canvas");
        c = w.AddComponent<Canvas>(canvas);
        c->referenceResolution = {1920, 1080};
    }
    GameObject* Rect(const char* name, GameObject* parent, Vec2 aMin, Vec2 aMax, Vec2 pos, Vec2 size,
                     Vec2 pivot = Vec2(0.5f)) {
        GameObject* o = w.CreateObject(name, parent ? parent : canvas);
        auto* r = w.AddComponent<UIRect>(o);
        r->anchorMin = aMin;
        r->anchorMax = aMax;
        r->anchoredPosition = pos;
        r->sizeDelta = size;
        r->pivot = pivot;
        return o;
    }
    // The element's rectangle on screen (pixels, y down): min and max corners.
    std::pair<Vec2, Vec2> ScreenRect(Vec2 screen, GameObject* o, const UiOffsets* off = nullptr) {
        UiLayout l;
        LayoutUi(w, screen, off, l);
        const UiNode* n = FindNode(l, o);
        EXPECT_NE(n, nullptr);
        if (!n) return {};
        const Vec2 a = Vec2(n->toScreen * glm::vec3(n->rmin, 1)), b = Vec2(n->toScreen * glm::vec3(n->rmax, 1));
        return {glm::min(a, b), glm::max(a, b)};
    }
};

void ExpectNear(Vec2 a, Vec2 b, float tol = 0.05f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

TEST(UiLayout, CanvasScaleBlendsWidthAndHeight) {
    Canvas c;
    c.referenceResolution = {1920, 1080};
    struct Case {
        Vec2 screen;
        float match;
        float scale;
    };
    const Case cases[] = {
        {{1920, 1080}, 0.5f, 1},
        {{1280, 720}, 0.5f, 2.f / 3},
        {{3840, 2160}, 0.f, 2},
        {{720, 1280}, 0.f, 0.375f},
        {{720, 1280}, 1.f, 1280.f / 1080},
        {{720, 1280}, 0.5f, std::sqrt(0.375f * 1280.f / 1080)}, // halfway in log space
    };
    for (const Case& k : cases) {
        c.matchWidthOrHeight = k.match;
        EXPECT_NEAR(CanvasScale(c, k.screen), k.scale, 1e-4) << k.screen.x << "x" << k.screen.y << " match " << k.match;
    }
}

TEST(UiLayout, AnchorsHoldCornersInLandscapeAndPortrait) {
    Ui ui;
    GameObject* br = ui.Rect("Button", nullptr, {1, 0}, {1, 0}, {-190, 340}, {200, 200});
    GameObject* top = ui.Rect("Clock", nullptr, {0.5f, 1}, {0.5f, 1}, {0, -70}, {300, 90});
    GameObject* stretch = ui.Rect("Bar", nullptr, {0, 0}, {1, 0}, {0, 30}, {-40, 60}, {0.5f, 0});
    struct Case {
        Vec2 screen;
        float s; // canvas scale
    };
    for (Case k : {Case{{1280, 720}, 2.f / 3}, Case{{720, 1280}, CanvasScale(*ui.c, {720, 1280})}}) {
        SCOPED_TRACE(k.screen.x);
        // bottom-right anchored: a fixed distance from that corner, in reference units times the scale
        auto [bmin, bmax] = ui.ScreenRect(k.screen, br);
        ExpectNear((bmin + bmax) * 0.5f, Vec2(k.screen.x - 190 * k.s, k.screen.y - 340 * k.s));
        ExpectNear(bmax - bmin, Vec2(200 * k.s));
        auto [tmin, tmax] = ui.ScreenRect(k.screen, top);
        ExpectNear((tmin + tmax) * 0.5f, Vec2(k.screen.x * 0.5f, 70 * k.s));
        // stretched across the bottom, 20 units in from each side, pivot at its bottom edge
        auto [smin, smax] = ui.ScreenRect(k.screen, stretch);
        ExpectNear(smin, Vec2(20 * k.s, k.screen.y - 90 * k.s));
        ExpectNear(smax, Vec2(k.screen.x - 20 * k.s, k.screen.y - 30 * k.s));
    }
}

// A portrait arrangement: below its aspect the AspectRect places and scales the element (and so
// what it holds); at or above it, and when switched off, the UIRect does.
TEST(UiLayout, AspectRectSwitchesTheArrangementBelowItsAspect) {
    Ui ui;
    GameObject* b = ui.Rect("Quit", nullptr, {1, 0}, {1, 0}, {-230, 70}, {360, 90});
    GameObject* label = ui.Rect("Label", b, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* alt = ui.w.AddComponent<AspectRect>(b);
    alt->maxAspect = 1;
    alt->anchorMin = alt->anchorMax = {0.5f, 0};
    alt->anchoredPosition = {235, 70};
    alt->sizeDelta = {440, 90};
    alt->scale = 0.5f;
    struct Case {
        Vec2 screen;
        bool enabled;
        bool portrait; // the AspectRect's placement expected
    };
    const Case cases[] = {{{1280, 720}, true, false},
                          {{1000, 1000}, true, false},
                          {{720, 1280}, true, true},
                          {{720, 1280}, false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.screen.x << "x" << k.screen.y << " enabled " << k.enabled);
        alt->SetEnabled(k.enabled);
        const float s = CanvasScale(*ui.c, k.screen);
        auto [mn, mx] = ui.ScreenRect(k.screen, b);
        auto [lmn, lmx] = ui.ScreenRect(k.screen, label);
        if (k.portrait) {
            ExpectNear((mn + mx) * 0.5f, Vec2(k.screen.x * 0.5f + 235 * s, k.screen.y - 70 * s));
            ExpectNear(mx - mn, Vec2(440, 90) * (0.5f * s));
        } else {
            ExpectNear((mn + mx) * 0.5f, Vec2(k.screen.x - 230 * s, k.screen.y - 70 * s));
            ExpectNear(mx - mn, Vec2(360, 90) * s);
        }
        ExpectNear(lmn, mn); // the label stretched over it follows
        ExpectNear(lmx, mx);
    }
}

// The camera keeps its vertical field on a screen as wide as the framing or wider, and the
// framing's horizontal field on a narrower one.
TEST(CameraFov, NarrowScreensKeepTheHorizontalField) {
    Camera cam;
    cam.fieldOfView = 60;
    const float wide = 16.f / 9;
    const float across = std::tan(glm::radians(30.f)) * wide; // half-width at unit distance, 16:9
    for (float aspect : {21.f / 9, wide}) EXPECT_NEAR(cam.VerticalFov(aspect), glm::radians(60.f), 1e-5) << aspect;
    for (float aspect : {4.f / 3, 1.f, 9.f / 16, 9.f / 19.5f}) {
        const float v = cam.VerticalFov(aspect);
        EXPECT_NEAR(std::tan(v * 0.5f) * aspect, across, 1e-4) << aspect;
        EXPECT_LT(v, glm::radians(179.f));
    }
    cam.fitWidthAspect = 1; // a scene framed square keeps its field down to a square screen
    EXPECT_NEAR(cam.VerticalFov(1), glm::radians(60.f), 1e-5);
}

TEST(UiLayout, LocalPlacementTurnAndExtraOffsets) {
    Ui ui;
    ui.c->referenceResolution = {1280, 720};
    GameObject* panel = ui.Rect("Panel", nullptr, {0, 0}, {0, 0}, {300, 200}, {200, 100});
    GameObject* knob = ui.Rect("Knob", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {20, 20});
    knob->SetLocalPosition(Vec3(35, 0, 0)); // code places pieces by local position too
    auto [kmin, kmax] = ui.ScreenRect({1280, 720}, knob);
    ExpectNear((kmin + kmax) * 0.5f, Vec2(335, 520));
    // a quarter turn of the parent turns the child about the parent's pivot
    panel->SetLocalEulerAngles(Vec3(0, 0, 90));
    std::tie(kmin, kmax) = ui.ScreenRect({1280, 720}, knob);
    ExpectNear((kmin + kmax) * 0.5f, Vec2(300, 485)); // +x turned to +y (screen up)
    auto [pmin, pmax] = ui.ScreenRect({1280, 720}, panel);
    ExpectNear(pmax - pmin, Vec2(100, 200));
    panel->SetLocalEulerAngles(Vec3(0));
    // the pointer code's offsets (the stick's knob) add to the pivot
    UiOffsets off{{knob->id().Bits(), Vec2(0, -10)}};
    std::tie(kmin, kmax) = ui.ScreenRect({1280, 720}, knob, &off);
    ExpectNear((kmin + kmax) * 0.5f, Vec2(335, 530));
}

TEST(UiLayout, PickingOrderAndWhatTakesTouches) {
    Ui ui;
    ui.c->referenceResolution = {1280, 720};
    GameObject* back = ui.Rect("Back", nullptr, {0, 0}, {0, 0}, {640, 360}, {400, 400});
    ui.w.AddComponent<Image>(back);
    GameObject* front = ui.Rect("Front", nullptr, {0, 0}, {0, 0}, {640, 360}, {200, 200});
    Image* frontImg = ui.w.AddComponent<Image>(front);
    GameObject* icon = ui.Rect("Icon", back, {0.5f, 0.5f}, {0.5f, 0.5f}, {150, 0}, {50, 50});
    ui.w.AddComponent<Image>(icon);
    // a second canvas sorted above the first
    GameObject* top = ui.w.CreateObject("Overlay");
    auto* overlay = ui.w.AddComponent<Canvas>(top);
    overlay->sortOrder = 5;
    overlay->referenceResolution = {1280, 720};
    GameObject* modal = ui.w.CreateObject("Modal", top);
    auto* mr = ui.w.AddComponent<UIRect>(modal);
    mr->anchorMin = mr->anchorMax = Vec2(0);
    mr->anchoredPosition = {100, 620};
    mr->sizeDelta = {100, 100};
    ui.w.AddComponent<Image>(modal);
    UiLayout l;
    auto pick = [&](Vec2 p) -> std::string {
        LayoutUi(ui.w, {1280, 720}, nullptr, l);
        const UiNode* n = PickUi(l, p);
        return n ? n->obj->name() : "";
    };
    EXPECT_EQ(pick({640, 360}), "Front") << "later sibling on top";
    EXPECT_EQ(pick({790, 360}), "Icon") << "a child on top of its parent";
    EXPECT_EQ(pick({820, 360}), "Back");
    EXPECT_EQ(pick({100, 100}), "Modal") << "the canvas sorted higher";
    EXPECT_EQ(pick({1000, 100}), "");
    frontImg->raycastTarget = false;
    EXPECT_EQ(pick({640, 360}), "Back");
    frontImg->raycastTarget = true;
    front->SetActive(false);
    EXPECT_EQ(pick({640, 360}), "Back");
    front->SetActive(true);
    auto* g = ui.w.AddComponent<CanvasGroup>(front);
    g->blocksRaycasts = false;
    EXPECT_EQ(pick({640, 360}), "Back") << "a group that lets touches through";
    g->blocksRaycasts = true;
    g->interactable = false;
    EXPECT_EQ(pick({640, 360}), "Back") << "a group that is not interactable";
}

TEST(UiLayout, WhatAPressOperates) {
    Ui ui;
    GameObject* controls = ui.Rect("Controls", nullptr, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    GameObject* stick = ui.Rect("Stick", controls, {0, 0}, {0, 0}, {0, 0}, {10, 10});
    ui.w.AddComponent<OnScreenStick>(stick);
    GameObject* knob = ui.Rect("Knob", stick, {0, 0}, {0, 0}, {0, 0}, {10, 10});
    GameObject* pad = ui.Rect("Pad", controls, {0, 0}, {0, 0}, {0, 0}, {10, 10});
    OnScreenStick* both = ui.w.AddComponent<OnScreenStick>(pad);
    both->horizontalAxis = "Turn";
    both->verticalAxis = "Climb";
    GameObject* off = ui.Rect("Off", controls, {0, 0}, {0, 0}, {0, 0}, {10, 10});
    ui.w.AddComponent<OnScreenStick>(off)->SetEnabled(false);
    GameObject* first = ui.Rect("First", controls, {0, 0}, {0, 0}, {0, 0}, {10, 10});
    ui.w.AddComponent<Image>(first);
    ui.w.AddComponent<OnScreenButton>(first)->button = "Fire2";
    GameObject* cooldown = ui.Rect("Cooldown", first, {0, 0}, {0, 0}, {0, 0}, {10, 10});
    ui.w.AddComponent<Image>(cooldown);
    GameObject* plainButton = ui.Rect("PlainButton", controls, {0, 0}, {0, 0}, {0, 0}, {10, 10});
    ui.w.AddComponent<OnScreenButton>(plainButton);
    GameObject* button = ui.Rect("Play", nullptr, {0, 0}, {0, 0}, {0, 0}, {10, 10});
    ui.w.AddComponent<Button>(button);
    GameObject* label = ui.Rect("Label", button, {0, 0}, {0, 0}, {0, 0}, {10, 10});
    // names alone make nothing a control
    GameObject* named = ui.Rect("Joystick", controls, {0, 0}, {0, 0}, {0, 0}, {10, 10});
    ui.w.AddComponent<Image>(named);
    struct Case {
        GameObject* picked;
        UiControlKind kind;
        GameObject* control;
        const char* button;
        const char* axisX;
        const char* axisY;
    };
    const Case cases[] = {
        {knob, UiControlKind::Joystick, stick, "", "Horizontal", ""},
        {pad, UiControlKind::Joystick, pad, "", "Turn", "Climb"},
        {off, UiControlKind::None, nullptr, "", "", ""},
        {cooldown, UiControlKind::ScreenButton, first, "Fire2", "", ""},
        {plainButton, UiControlKind::ScreenButton, plainButton, "Fire1", "", ""},
        {label, UiControlKind::Button, button, "", "", ""},
        {named, UiControlKind::None, nullptr, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picked->name());
        const UiControl r = ResolveControl(c.picked);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.obj, c.control);
        EXPECT_EQ(r.inputButton, c.button);
        EXPECT_EQ(r.axisX, c.axisX);
        EXPECT_EQ(r.axisY, c.axisY);
    }
}

TEST(UiFill, RadialOutlineCoversTheSweptShare) {
    // The fan's area is the filled share of the unit square.
    auto area = [](const std::vector<Vec2>& p) {
        float a = 0;
        for (size_t i = 1; i + 1 < p.size(); ++i) {
            const Vec2 u = p[i] - p[0], v = p[i + 1] - p[0];
            a += 0.5f * std::fabs(u.x * v.y - u.y * v.x);
        }
        return a;
    };
    std::vector<Vec2> out;
    for (int origin = 0; origin < 4; ++origin)
        for (float amount : {0.1f, 0.25f, 0.5f, 0.8f, 1.0f}) {
            RadialFillOutline(amount, origin, out);
            // an eighth of the sweep covers an eighth of the square only at the corners' angles;
            // at quarter turns the share is exact
            if (amount == 0.25f || amount == 0.5f || amount == 1.0f)
                EXPECT_NEAR(area(out), amount, 1e-4) << "origin " << origin << " amount " << amount;
            else EXPECT_GT(area(out), 0.f);
        }
    // clockwise from the top: half a turn covers the right half
    RadialFillOutline(0.5f, 2, out);
    for (const Vec2& p : out) EXPECT_GE(p.x, 0.5f - 1e-5);
    RadialFillOutline(0.5f, 0, out); // from the bottom: the left half
    for (const Vec2& p : out) EXPECT_LE(p.x, 0.5f + 1e-5);
}

// ---------------------------------------------------------------------------- text

FontAtlas& Font() {
    static std::unique_ptr<FontAtlas> f = [] {
        auto a = std::make_unique<FontAtlas>();
        std::string err;
        EXPECT_TRUE(a->LoadFamily(std::string(RINGFIRE_TEST_DIR) + "/../data/fonts", "DejaVuSans", err)) << err;
        return a;
    }();
    return *f;
}

TEST(TextLayout, MarkupCountsLikeTheRichTextComponent) {
    const char* texts[] = {
        "<b>Hi</b> you", "plain", "<color=#ff0000>red</color> and <i>it</i>", "a < b > c", "<size=150%>big</size>",
        "héllo",         ""};
    for (const char* t : texts) {
        RichText rt;
        rt.text = t;
        TextLayout l;
        LayoutText(Font(), t, true, {}, {Vec2(0), Vec2(1000, 100)}, -1, l);
        EXPECT_EQ(l.characters, rt.CharacterCount()) << t;
    }
    // "<b>Hi</b> you" with 2 visible shows "Hi": two glyphs, from the bold face
    TextLayout two, all;
    LayoutText(Font(), "<b>Hi</b> you", true, {}, {Vec2(0), Vec2(1000, 100)}, 2, two);
    LayoutText(Font(), "<b>Hi</b> you", true, {}, {Vec2(0), Vec2(1000, 100)}, -1, all);
    ASSERT_EQ(two.quads.size(), 2u);
    EXPECT_EQ(all.quads.size(), 5u);
    const Glyph& boldH = Font().Get(1, 'H');
    EXPECT_EQ(two.quads[0].uv0, boldH.uv0);
    // typing never moves what is already shown
    for (size_t i = 0; i < two.quads.size(); ++i) EXPECT_EQ(two.quads[i].p0, all.quads[i].p0);
    // colour markup
    TextLayout red;
    LayoutText(Font(), "<color=#ff0000>r</color>g", true, {36, {1, 1, 1, 1}}, {Vec2(0), Vec2(500, 50)}, -1, red);
    ASSERT_EQ(red.quads.size(), 2u);
    EXPECT_EQ(red.quads[0].color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(red.quads[1].color, (Color{1, 1, 1, 1}));
    // plain text keeps its angle brackets
    TextLayout plain;
    LayoutText(Font(), "<b>", false, {}, {Vec2(0), Vec2(500, 50)}, -1, plain);
    EXPECT_EQ(plain.characters, 3);
}

TEST(TextLayout, WrapsAndAligns) {
    const std::string text = "the quick brown fox jumps over the lazy dog";
    TextLayout wide, narrow;
    LayoutText(Font(), text, false, {30}, {Vec2(0), Vec2(2000, 100)}, -1, wide);
    LayoutText(Font(), text, false, {30}, {Vec2(0), Vec2(200, 300)}, -1, narrow);
    EXPECT_EQ(wide.lines, 1);
    EXPECT_GT(narrow.lines, 2);
    EXPECT_LE(narrow.extent.x, 200.f);
    for (const GlyphQuad& q : narrow.quads) {
        EXPECT_GE(q.p0.x, -3.f);
        EXPECT_LE(q.p1.x, 203.f);
    }
    EXPECT_NEAR(narrow.extent.y, narrow.lines * wide.extent.y, 0.5f);
    // a word longer than the box is split rather than overflowing it
    TextLayout split;
    LayoutText(Font(), "abcdefghijklmnopqrstuvwxyz", false, {30}, {Vec2(0), Vec2(100, 300)}, -1, split);
    EXPECT_GT(split.lines, 2);

    struct Case {
        const char* align;
        float expectLeft; // of the text's ink, roughly
    };
    TextLayout l;
    for (Case c : {Case{"left", 0}, Case{"center", 0.5f}, Case{"right", 1}}) {
        HAlign h;
        VAlign v;
        ParseAlignment(c.align, h, v);
        LayoutText(Font(), "mid", false, {40}, {Vec2(0), Vec2(1000, 100), h, v}, -1, l);
        const float ink = l.quads.back().p1.x - l.quads.front().p0.x;
        const float left = l.quads.front().p0.x;
        EXPECT_NEAR(left, c.expectLeft * (1000 - ink), 8) << c.align;
    }
    // vertically centred by default, and at the top when asked
    HAlign h;
    VAlign v;
    ParseAlignment("upper left", h, v);
    EXPECT_EQ(v, VAlign::Top);
    LayoutText(Font(), "X", false, {40}, {Vec2(0), Vec2(100, 100), h, v}, -1, l);
    EXPECT_GT(l.quads[0].p1.y, 80.f);
    LayoutText(Font(), "X", false, {40}, {Vec2(0), Vec2(100, 100)}, -1, l);
    EXPECT_NEAR((l.quads[0].p0.y + l.quads[0].p1.y) * 0.5f, 50, 8);
}

} // namespace
} // namespace rf::sdl
