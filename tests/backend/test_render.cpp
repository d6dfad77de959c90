// Pictures of the renderer: the showcase scene in landscape and portrait (kept in ShotDir() for
// people to look at), and pixel checks of cameras, culling, colours, light, effects and the interface.
#include "backend_fixture.hpp"

#include "platform/paths.hpp"
#include "platform/sdl/showcase.hpp"

namespace rf::backendtest {
namespace {

TEST(Render, ShowcaseLandscapeAndPortrait) {
    World w;
    w.MakeCurrent();
    sdl::Showcase s = sdl::BuildShowcase(w);
    for (int i = 0; i < 40; ++i) {
        w.Frame(1.0 / 60);
        s.Animate(w.time().gameTime);
    }
    Picture p = Grab(w, "showcase");
    ASSERT_EQ(p.w, 1280);
    ASSERT_EQ(p.h, 720);
    const sdl::RenderStats st = Window().stats();
    EXPECT_GT(st.meshes, 300);
    EXPECT_GT(st.particles, 20);
    EXPECT_EQ(st.lineSegments, 11);
    EXPECT_GT(st.uiQuads, 40);
    // the sky overhead is darker than the lit road below it
    EXPECT_LT(Brightness(p.Mean(600, 0, 680, 20)), Brightness(p.Mean(560, 690, 600, 720)));

    s.panel->SetActive(false);
    Grab(w, "showcase_nopanel");

    Window().Resize(720, 1280);
    s.panel->SetActive(true);
    Picture tall = Grab(w, "showcase_portrait");
    Window().Resize(1280, 720);
    ASSERT_EQ(tall.w, 720);
    ASSERT_EQ(tall.h, 1280);
    // the dash button keeps to the bottom-right corner: its ring is bright near there
    const Rgb ring = tall.Mean(720 - 330, 1280 - 150, 720 - 220, 1280 - 120);
    EXPECT_GT(Brightness(ring), 0.15f);
}

// A camera at the origin looking along +z over a black, fogless night.
struct Stage {
    World w;
    Camera* cam = nullptr;
    Stage() {
        w.MakeCurrent();
        cam = AddCamera("Cam", Vec3(0));
    }
    Camera* AddCamera(const char* name, Vec3 pos) {
        GameObject* o = w.CreateObject(name);
        o->SetPosition(pos);
        Camera* c = w.AddComponent<Camera>(o);
        c->clearColor = c->fogColor = {0, 0, 0, 1};
        c->fogStart = 1000;
        c->fogEnd = 2000;
        return c;
    }
    MeshRenderer* Solid(const char* mesh, Vec3 pos, Color c, Vec3 scale = Vec3(1)) {
        GameObject* o = w.CreateObject(mesh);
        o->SetPosition(pos);
        o->SetLocalScale(scale);
        auto* r = w.AddComponent<MeshRenderer>(o);
        r->mesh.name = mesh;
        r->color = c;
        return r;
    }
    Picture Shot(const std::string& name) {
        w.Frame(1.0 / 60);
        return Grab(w, name);
    }
};

TEST(Render, TheLastEnabledCameraDraws) {
    Stage s;
    s.Solid("cube", Vec3(0, 0, 5), {1, 0, 0, 1});
    s.Solid("cube", Vec3(100, 0, 5), {0, 1, 0, 1});
    Camera* other = s.AddCamera("CamEnd", Vec3(100, 0, 0));
    other->gameObject()->SetActive(false);
    Picture p = s.Shot("camera_first");
    EXPECT_GT(p.At(640, 360).r, 0.3f);
    EXPECT_LT(p.At(640, 360).g, 0.1f);

    other->gameObject()->SetActive(true); // switching cameras as the end of a phase does
    p = s.Shot("camera_second");
    EXPECT_GT(p.At(640, 360).g, 0.3f);
    EXPECT_LT(p.At(640, 360).r, 0.1f);

    other->SetEnabled(false);
    p = s.Shot("camera_back");
    EXPECT_GT(p.At(640, 360).r, 0.3f);

    s.cam->SetEnabled(false); // no camera at all: a dark frame, no failure
    p = s.Shot("camera_none");
    EXPECT_LT(Brightness(p.At(640, 360)), 0.1f);
}

TEST(Render, CullingEnabledFlagAndOwnColour) {
    Stage s;
    const float empty = Brightness(s.Shot("empty").At(640, 360)); // the horizon's glow
    MeshRenderer* front = s.Solid("sphere", Vec3(0, 0, 6), {0.2f, 0.4f, 1, 1}, Vec3(2));
    s.Solid("cube", Vec3(0, 0, -6), {1, 1, 1, 1});  // behind the camera
    s.Solid("cube", Vec3(400, 0, 6), {1, 1, 1, 1}); // far off to the side
    Picture p = s.Shot("culling");
    EXPECT_EQ(Window().stats().meshes, 1);
    EXPECT_EQ(Window().stats().culled, 2);
    EXPECT_GT(p.At(640, 360).b, p.At(640, 360).r + 0.2f);

    // a renderer's colour is its own: another renderer of the same mesh keeps its colour
    MeshRenderer* twin = s.Solid("sphere", Vec3(3, 0, 6), {0.2f, 0.4f, 1, 1});
    front->color = {1, 0.1f, 0.1f, 1};
    p = s.Shot("own_colour");
    EXPECT_GT(p.At(640, 360).r, p.At(640, 360).b + 0.2f);
    const Rgb t = p.Mean(900, 350, 920, 370);
    EXPECT_GT(t.b, t.r) << "the twin stays blue";

    front->SetEnabled(false); // off while its object stays active
    twin->SetEnabled(false);
    p = s.Shot("renderer_off");
    EXPECT_NEAR(Brightness(p.At(640, 360)), empty, 0.01f);
}

TEST(Render, KeyLightFogAndGlow) {
    Stage s;
    // an object with a light's name is not a light: the default slant lights the cube's +x face
    GameObject* sun = s.w.CreateObject("Sun");
    sun->SetEulerAngles(Vec3(0, 90, 0)); // light travelling along +x: the cube's -x face is lit
    GameObject* cube = s.Solid("cube", Vec3(0, 0, 6), {0.8f, 0.8f, 0.8f, 1}, Vec3(3))->gameObject();
    cube->SetEulerAngles(Vec3(0, 45, 0));
    Picture p = s.Shot("key_light_default");
    EXPECT_LT(Brightness(p.Mean(520, 340, 600, 380)), Brightness(p.Mean(680, 340, 760, 380)));

    Light* key = s.w.AddComponent<Light>(sun);
    p = s.Shot("key_light");
    const float lit = Brightness(p.Mean(520, 340, 600, 380)), shade = Brightness(p.Mean(680, 340, 760, 380));
    EXPECT_GT(lit, shade + 0.2f) << "lit " << lit << " shade " << shade;
    // in its colour
    key->color = {1, 0, 0, 1};
    p = s.Shot("key_light_red");
    const Rgb red = p.Mean(520, 340, 600, 380);
    EXPECT_GT(red.r, red.g + 0.2f);
    // a switched-off light gives way to the next one in scene order
    key->color = {0.92f, 0.9f, 1, 1};
    key->SetEnabled(false);
    GameObject* other = s.w.CreateObject("Fill");
    other->SetEulerAngles(Vec3(0, -90, 0)); // along -x: now the +x face is lit
    s.w.AddComponent<Light>(other);
    p = s.Shot("key_light_second");
    EXPECT_GT(Brightness(p.Mean(680, 340, 760, 380)), Brightness(p.Mean(520, 340, 600, 380)) + 0.2f);
    key->SetEnabled(true);
    other->SetActive(false);

    // far away, a surface takes the fog colour
    s.cam->fogColor = {0.2f, 0.3f, 0.6f, 1};
    s.cam->fogStart = 0.5f;
    s.cam->fogEnd = 2;
    p = s.Shot("fog");
    const Rgb fogged = p.At(640, 360);
    EXPECT_NEAR(fogged.r, 0.2f, 0.03f);
    EXPECT_NEAR(fogged.b, 0.6f, 0.03f);

    // glowing (additive) shapes add light to what is behind them
    s.cam->fogStart = 1000;
    s.cam->fogEnd = 2000;
    cube->SetActive(false);
    MeshRenderer* back = s.Solid("cube", Vec3(0, 0, 20), {0.3f, 0.3f, 0.3f, 1}, Vec3(20, 20, 1));
    p = s.Shot("glow_before");
    const float before = Brightness(p.At(640, 360));
    MeshRenderer* shot = s.Solid("sphere", Vec3(0, 0, 8), {1, 0.3f, 0.6f, 1}, Vec3(0.5f, 0.5f, 2));
    shot->additive = true;
    shot->emission = 1;
    p = s.Shot("glow_after");
    EXPECT_GT(Brightness(p.At(640, 360)), before + 0.2f);
    EXPECT_GT(Brightness(p.At(640, 339)), before + 0.02f) << "a glow just beyond the shape";
    (void)back;
}

TEST(Render, ParticlesAndLines) {
    Stage s;
    GameObject* fx = s.w.CreateObject("Fx");
    fx->SetPosition(Vec3(0, 0, 10));
    auto* ps = s.w.AddComponent<ParticleSystem>(fx);
    ps->loop = true;
    ps->burst = 40;
    ps->speed = 0.5f;
    ps->size = 1;
    ps->Play();
    for (int i = 0; i < 5; ++i) s.w.Frame(1.0 / 60);
    Picture p = s.Shot("particles");
    EXPECT_GT(Window().stats().particles, 30);
    EXPECT_GT(Brightness(p.At(640, 360)), 0.3f);
    ps->Stop();
    for (int i = 0; i < 60; ++i) s.w.Frame(1.0 / 60); // live ones finish, no new ones
    p = s.Shot("particles_done");
    EXPECT_EQ(Window().stats().particles, 0);

    GameObject* lo = s.w.CreateObject("Laser");
    auto* line = s.w.AddComponent<LineRenderer>(lo);
    line->width = 0.3f;
    line->color = {0.3f, 1, 0.4f, 1};
    line->SetPositions({Vec3(-3, -1, 10), Vec3(3, -1, 10)});
    p = s.Shot("line");
    EXPECT_EQ(Window().stats().lineSegments, 1);
    EXPECT_GT(p.At(640, 360 + 62).g, 0.4f) << "on the line";
    EXPECT_LT(p.At(640, 200).g, p.At(640, 200).b + 0.02f) << "away from it";
    // local-space points follow the object
    line->useWorldSpace = false;
    line->SetPositions({Vec3(-3, 0, 0), Vec3(3, 0, 0)});
    lo->SetPosition(Vec3(0, 1, 10));
    p = s.Shot("line_local");
    EXPECT_GT(p.At(640, 360 - 62).g, 0.4f);
}

// The interface over an empty frame: a 1280x720 reference canvas, so units are pixels.
struct Panel {
    World w;
    GameObject* canvas;
    Panel() {
        w.MakeCurrent();
        canvas = w.CreateObject("Canvas");
        w.AddComponent<Canvas>(canvas)->referenceResolution = {1280, 720};
    }
    GameObject* Box(const char* name, Vec2 centreFromTopLeft, Vec2 size, GameObject* parent = nullptr) {
        GameObject* o = w.CreateObject(name, parent ? parent : canvas);
        auto* r = w.AddComponent<UIRect>(o);
        r->anchorMin = r->anchorMax = Vec2(0, 1);
        r->anchoredPosition = Vec2(centreFromTopLeft.x, -centreFromTopLeft.y);
        r->sizeDelta = size;
        return o;
    }
    Image* Img(GameObject* o, Color c) {
        Image* i = w.AddComponent<Image>(o);
        i->color = c;
        return i;
    }
};

TEST(Render, InterfaceFillsGroupsAndText) {
    Panel ui;
    // horizontal fill from the left, half full
    Image* bar = ui.Img(ui.Box("Bar", {200, 100}, {200, 40}), {1, 0, 0, 1});
    bar->fillMethod = "horizontal";
    bar->SetFillAmount(0.5f);
    // radial, from the top, clockwise, half full: the right half
    Image* dial = ui.Img(ui.Box("Dial", {500, 100}, {200, 200}), {0, 1, 0, 1});
    dial->fillMethod = "radial";
    dial->fillOrigin = 2;
    dial->SetFillAmount(0.5f);
    // a panel group at half alpha over its image
    GameObject* group = ui.Box("Group", {800, 100}, {100, 100});
    ui.Img(group, {1, 1, 1, 1});
    auto* g = ui.w.AddComponent<CanvasGroup>(group);
    g->SetAlpha(0.5f);
    // text
    GameObject* label = ui.Box("Label", {640, 400}, {600, 120});
    auto* t = ui.w.AddComponent<Text>(label);
    t->text = "READY";
    t->fontSize = 90;
    Picture p = Grab(ui.w, "interface");
    const float empty = Brightness(p.At(1270, 710)); // no camera: the dark clear colour
    EXPECT_GT(p.At(150, 100).r, 0.9f) << "filled part";
    EXPECT_LT(p.At(250, 100).r, 0.1f) << "empty part";
    EXPECT_GT(p.At(560, 100).g, 0.9f);
    EXPECT_LT(p.At(440, 100).g, 0.1f);
    EXPECT_NEAR(p.At(800, 100).r, 0.5f + 0.5f * p.At(1270, 710).r, 0.03f);
    // the word leaves ink in its box and nothing above it: rows are not upside down
    const Rgb ink = p.Mean(470, 360, 810, 440);
    EXPECT_GT(Brightness(ink), empty + 0.15f);
    EXPECT_NEAR(Brightness(p.Mean(470, 250, 810, 330)), empty, 0.005f);

    g->SetAlpha(0); // a hidden panel draws nothing of itself or its children
    ui.Box("Child", {50, 50}, {50, 50}, group);
    p = Grab(ui.w, "interface_hidden");
    EXPECT_NEAR(Brightness(p.At(800, 100)), empty, 0.005f);

    // a typewriter text with nothing visible yet draws nothing
    label->SetActive(false);
    GameObject* typed = ui.Box("Typed", {640, 600}, {600, 100});
    auto* rt = ui.w.AddComponent<RichText>(typed);
    rt->text = "<b>Hello</b> there";
    rt->fontSize = 60;
    rt->maxVisibleCharacters = 0;
    p = Grab(ui.w, "typewriter_none");
    EXPECT_NEAR(Brightness(p.Mean(340, 550, 940, 650)), empty, 0.002f);
    rt->maxVisibleCharacters = 5;
    p = Grab(ui.w, "typewriter_five");
    EXPECT_GT(Brightness(p.Mean(340, 550, 940, 650)), empty + 0.02f);
}

TEST(Render, LabelsAndScreenshotFaults) {
    Panel ui;
    GuiLabel(10, 10, 300, 60, "60 fps", 40, {1, 1, 0, 1});
    Picture p = Grab(ui.w, "label");
    const float empty = Brightness(p.At(1270, 710));
    EXPECT_GT(Brightness(p.Mean(10, 10, 150, 60)), empty + 0.05f);
    EXPECT_TRUE(GuiLabels().empty()) << "labels last one frame";
    p = Grab(ui.w, "label_gone");
    EXPECT_NEAR(Brightness(p.Mean(10, 10, 150, 60)), empty, 0.002f);

    std::string err;
    EXPECT_FALSE(Window().Screenshot("/nonexistent-folder/x.png", err));
    EXPECT_NE(err.find("/nonexistent-folder/x.png"), std::string::npos) << err;
    EXPECT_NE(err.find("cannot create"), std::string::npos) << err;
}

} // namespace
// The render scale draws the 3D scene into a smaller picture scaled up to the frame, and the
// interface over it at the frame's own size: the same frame size, the scene in place, the
// interface's edges as sharp as at full scale.
// A red cube ahead and a green interface box (on a 1280x720 canvas, its top-left at `at` from the
// top-left corner).
void CubeAndPanel(Stage& s, Vec2 at, Vec2 size) {
    s.Solid("cube", Vec3(0, 0, 5), {1, 0, 0, 1});
    GameObject* canvas = s.w.CreateObject("Canvas");
    s.w.AddComponent<Canvas>(canvas)->referenceResolution = {1280, 720};
    GameObject* box = s.w.CreateObject("Box", canvas);
    auto* r = s.w.AddComponent<UIRect>(box);
    r->anchorMin = r->anchorMax = Vec2(0, 1);
    r->anchoredPosition = Vec2(at.x, -at.y);
    r->sizeDelta = size;
    s.w.AddComponent<Image>(box)->color = {0, 1, 0, 1};
}

TEST(Render, TheSceneScaleShrinksTheSceneNotTheInterface) {
    Stage s;
    CubeAndPanel(s, Vec2(201, 101), Vec2(101, 41)); // edges between pixels at full size
    const Picture full = s.Shot("scene_scale_full");
    Window().SetSceneScale(0.3f);
    const Picture small = s.Shot("scene_scale_small");
    Window().SetSceneScale(-1); // back to the preference (full size headless)
    ASSERT_EQ(small.w, full.w);
    ASSERT_EQ(small.h, full.h);
    ASSERT_GT(full.At(200, 100).g, 0.5f) << "the box is where the check looks";
    EXPECT_GT(small.At(640, 360).r, 0.3f) << "the scene is still drawn, in its place";
    EXPECT_LT(small.At(640, 360).g, 0.1f);
    for (int y = 70; y < 130; ++y)
        for (int x = 140; x < 260; ++x) {
            const Rgb a = full.At(x, y), b = small.At(x, y);
            ASSERT_EQ(a.g > 0.5f, b.g > 0.5f) << x << "," << y << ": the interface at full resolution";
        }
    const Picture back = s.Shot("scene_scale_back");
    EXPECT_EQ(back.rgb, full.rgb) << "full size again";
}

// In a window whose frame is a share of it (the menu's resolution), a smaller scene is stretched
// straight into the window and the interface drawn over it there, at the window's pixels but laid
// out for the frame: the picture is where the frame's picture would show it, and only the frame's
// own path (full scale) leaves the window's stretch to the frontend.
TEST(Render, InAWindowASmallerSceneGoesUpOnceUnderTheInterface) {
    Window(); // the suite's video driver (offscreen unless a real window is asked for)
    const sdl::FrontendOptions o = WindowOptions(640, 360, /*headless=*/false);
    std::string err;
    auto win = sdl::Frontend::Create(o, err);
    ASSERT_TRUE(win) << err;
    win->SetRenderSize(448, 252); // 70% of the window
    ASSERT_EQ(win->width(), 448);
    Stage s;
    CubeAndPanel(s, Vec2(200, 100), Vec2(400, 200)); // centred there: 0..140 x 0..70 in the frame's pixels
    auto shot = [&](float scale, const char* name) {
        win->SetSceneScale(scale);
        s.w.Frame(1.0 / 60);
        win->Render(s.w);
        const std::string path = JoinPath(ShotDir(), std::string(name) + ".png");
        Picture p;
        EXPECT_TRUE(win->Screenshot(path, err)) << err;
        EXPECT_TRUE(ReadPng(path, p)) << path;
        return p;
    };
    const Picture frame = shot(1, "window_frame");
    EXPECT_FALSE(win->presented());
    ASSERT_EQ(frame.w, 448) << "the frame is read where it was drawn";
    const Picture direct = shot(0.5f, "window_direct");
    EXPECT_TRUE(win->presented());
    ASSERT_EQ(direct.w, 640) << "the window is read where the picture was stretched to";
    ASSERT_EQ(direct.h, 360);
    const float k = 640.f / 448.f;
    struct Spot {
        int x, y; // in the frame's pixels
        bool panel;
    };
    for (const Spot& p : {Spot{70, 35, true}, Spot{4, 4, true}, Spot{136, 66, true}, Spot{224, 126, false},
                          Spot{146, 35, false}, Spot{70, 76, false}}) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(frame.At(p.x, p.y).g > 0.5f, p.panel);
        EXPECT_EQ(direct.At(int(float(p.x) * k), int(float(p.y) * k)).g > 0.5f, p.panel);
    }
    EXPECT_GT(direct.At(320, 180).r, 0.3f) << "the scene, in its place";
    EXPECT_GT(frame.At(224, 126).r, 0.3f);
    // the panel's edge is the window's own: one pixel from nothing to full, not a stretched ramp
    int between = 0;
    for (int x = 190; x < 210; ++x) {
        const float g = direct.At(x, 50).g;
        between += g > 0.1f && g < 0.9f;
    }
    EXPECT_LE(between, 1);
    win.reset();
}

// The measuring aid of bench_render: a part left out is missing from the picture, the rest is as it was.
TEST(Render, SkippedPassesLeaveOnlyTheirPartsOut) {
    Stage s;
    CubeAndPanel(s, Vec2(200, 100), Vec2(100, 40));
    const Picture all = s.Shot("skip_none");
    ASSERT_GT(all.At(640, 360).r, 0.3f);
    ASSERT_GT(all.At(200, 100).g, 0.5f);
    struct Case {
        unsigned passes;
        bool solid, panel;
    };
    for (const Case& c : {Case{sdl::kPassInterface, true, false}, Case{sdl::kPassOpaque, false, true}}) {
        Window().SetSkippedPasses(c.passes);
        const Picture p = s.Shot("skip_" + std::to_string(c.passes));
        Window().SetSkippedPasses(0);
        EXPECT_EQ(p.At(640, 360).r > 0.3f, c.solid) << c.passes;
        EXPECT_EQ(p.At(200, 100).g > 0.5f, c.panel) << c.passes;
    }
    EXPECT_EQ(s.Shot("skip_none_again").rgb, all.rgb);
}

} // namespace rf::backendtest
