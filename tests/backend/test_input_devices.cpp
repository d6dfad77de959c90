// Device input through SDL's own event queue: keys, a virtual game controller, the on-screen stick
// and buttons, interface clicks and picking, sliders, and presses on colliders in the 3D scene.
#include "backend_fixture.hpp"

#include "platform/registry.hpp"
#include "platform/services.hpp"

#include <SDL.h>

#include <cmath>

namespace rf::backendtest {

// Counts what reaches it: binding calls and pointer presses on its object's collider.
class BackendProbe : public Behaviour {
public:
    int hits = 0, downs = 0, ups = 0;
    void Hit() { ++hits; }
    void OnPointerDown() override { ++downs; }
    void OnPointerUp() override { ++ups; }
};
RF_CLASS_NAMED(BackendProbe, "BackendProbe") { c.Op("Hit", &BackendProbe::Hit); }

namespace {

constexpr float kFrame = 1.0f / 60;

void Mouse(bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

void MouseMove(int x, int y, int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    SDL_PushEvent(&e);
}

void Finger(Uint32 type, SDL_FingerID id, float px, float py) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = px / 1280.f;
    e.tfinger.y = py / 720.f;
    SDL_PushEvent(&e);
}

// A world with a 1280x720 canvas at scale 1 (interface units are pixels, y up from the bottom).
class Devices : public ::testing::Test {
protected:
    void SetUp() override {
        Window();
        w.MakeCurrent();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        canvas = w.CreateObject("Canvas");
        auto* c = w.AddComponent<Canvas>(canvas);
        c->referenceResolution = {1280, 720};
        probe = w.AddComponent<BackendProbe>(w.CreateObject("Probe"));
    }
    void TearDown() override {
        // nothing pressed here stays pressed for the next test
        Window().input().ReleaseAll(w, in);
        Step();
    }
    // One frame: events in, then the frame's input snapshot.
    void Step(float dt = kFrame) {
        Window().PollEvents(w, in);
        in.Update(dt);
    }
    GameObject* Element(const char* name, GameObject* parent, Vec2 centreFromBottomLeft, Vec2 size) {
        GameObject* o = w.CreateObject(name, parent ? parent : canvas);
        auto* r = w.AddComponent<UIRect>(o);
        r->anchorMin = r->anchorMax = parent ? Vec2(0.5f) : Vec2(0);
        r->anchoredPosition = centreFromBottomLeft;
        r->sizeDelta = size;
        return o;
    }
    UIBinding ToProbe() {
        UIBinding b;
        b.target = probe->gameObject();
        b.component = "BackendProbe";
        b.op = "Hit";
        return b;
    }
    World w;
    Input in;
    GameObject* canvas = nullptr;
    BackendProbe* probe = nullptr;
};

TEST_F(Devices, KeysSteerWithEasingAndPressOncePerPress) {
    PushKey(SDL_SCANCODE_RIGHT, true);
    Step(0.1f);
    EXPECT_NEAR(in.GetAxis("Horizontal"), 0.3f, 1e-4);
    EXPECT_EQ(in.GetAxisRaw("Horizontal"), 1);
    PushKey(SDL_SCANCODE_RIGHT, false);
    for (int i = 0; i < 30; ++i) Step();
    EXPECT_EQ(in.GetAxis("Horizontal"), 0.f) << "eases back to exactly 0";

    // left held, then right: the eased value passes through 0 at once
    PushKey(SDL_SCANCODE_A, true);
    Step(0.2f);
    EXPECT_LT(in.GetAxis("Horizontal"), -0.5f);
    PushKey(SDL_SCANCODE_A, false);
    PushKey(SDL_SCANCODE_D, true);
    Step(0.05f);
    EXPECT_NEAR(in.GetAxis("Horizontal"), 0.15f, 1e-4);
    PushKey(SDL_SCANCODE_D, false);

    struct Bind {
        SDL_Scancode key;
        const char* button;
    };
    for (Bind b : {Bind{SDL_SCANCODE_J, "Fire1"}, Bind{SDL_SCANCODE_SPACE, "Fire1"}, Bind{SDL_SCANCODE_K, "Fire2"},
                   Bind{SDL_SCANCODE_L, "Fire3"}, Bind{SDL_SCANCODE_ESCAPE, "Escape"},
                   Bind{SDL_SCANCODE_H, "UseHealth"}, Bind{SDL_SCANCODE_U, "UseAttack"}}) {
        SCOPED_TRACE(b.button);
        PushKey(b.key, true);
        Step();
        EXPECT_TRUE(in.GetButtonDown(b.button));
        Step();
        EXPECT_FALSE(in.GetButtonDown(b.button)) << "pressed for one frame only";
        EXPECT_TRUE(in.GetButton(b.button));
        PushKey(b.key, false);
        Step();
        EXPECT_TRUE(in.GetButtonUp(b.button));
        Step();
        EXPECT_FALSE(in.GetButtonUp(b.button));
    }
    // a tap shorter than a frame is still one press and one release
    PushKey(SDL_SCANCODE_K, true);
    PushKey(SDL_SCANCODE_K, false);
    Step();
    EXPECT_TRUE(in.GetButtonDown("Fire2"));
    EXPECT_TRUE(in.GetButtonUp("Fire2"));
    // two keys of one button: letting go of one keeps it held
    PushKey(SDL_SCANCODE_J, true);
    PushKey(SDL_SCANCODE_SPACE, true);
    Step();
    PushKey(SDL_SCANCODE_J, false);
    Step();
    EXPECT_TRUE(in.GetButton("Fire1"));
    EXPECT_FALSE(in.GetButtonUp("Fire1"));
    PushKey(SDL_SCANCODE_SPACE, false);
    Step();
    EXPECT_TRUE(in.GetButtonUp("Fire1"));
}

int g_rumbles = 0;

TEST_F(Devices, VirtualControllerSteersPressesAndComesAndGoes) {
    SDL_VirtualJoystickDesc desc = PadDesc("Test Pad");
    desc.Rumble = [](void*, Uint16, Uint16) {
        ++g_rumbles;
        return 0;
    };
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* joy = SDL_JoystickOpen(index);
    ASSERT_NE(joy, nullptr);
    Step();
    ASSERT_EQ(in.ControllerNames().size(), 1u);
    EXPECT_EQ(in.ControllerNames()[0], "Test Pad");

    // the stick is analog: no easing, past the dead zone
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 16384);
    Step();
    EXPECT_NEAR(in.GetAxis("Horizontal"), 0.5f, 0.01f);
    EXPECT_EQ(in.GetAxisRaw("Horizontal"), 1);
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 4000); // inside the dead zone
    Step();
    EXPECT_EQ(in.GetAxis("Horizontal"), 0.f);
    // a held key and the stick: the larger wins
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, -16384);
    PushKey(SDL_SCANCODE_RIGHT, true);
    Step(0.1f);
    EXPECT_NEAR(in.GetAxis("Horizontal"), -0.5f, 0.01f);
    PushKey(SDL_SCANCODE_RIGHT, false);
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 0);
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    Step();
    EXPECT_EQ(in.GetAxis("Horizontal"), -1.f);
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0);
    for (int i = 0; i < 30; ++i) Step();

    struct Bind {
        int button;
        const char* name;
    };
    for (Bind b :
         {Bind{SDL_CONTROLLER_BUTTON_A, "Fire1"}, Bind{SDL_CONTROLLER_BUTTON_B, "Fire2"},
          Bind{SDL_CONTROLLER_BUTTON_X, "Fire3"}, Bind{SDL_CONTROLLER_BUTTON_START, "Escape"},
          Bind{SDL_CONTROLLER_BUTTON_Y, "UseHealth"}, Bind{SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "UseAttack"}}) {
        SCOPED_TRACE(b.name);
        SDL_JoystickSetVirtualButton(joy, b.button, 1);
        Step();
        EXPECT_TRUE(in.GetButtonDown(b.name));
        Step();
        EXPECT_FALSE(in.GetButtonDown(b.name));
        EXPECT_TRUE(in.GetButton(b.name));
        SDL_JoystickSetVirtualButton(joy, b.button, 0);
        Step();
        EXPECT_TRUE(in.GetButtonUp(b.name));
    }

    // vibration rumbles the pad
    auto device = sdl::MakeWindowDevice(&Window());
    device->Vibrate();
    EXPECT_EQ(g_rumbles, 1);

    SDL_JoystickClose(joy);
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
    Step();
    ASSERT_EQ(in.ControllerNames().size(), 1u);
    EXPECT_EQ(in.ControllerNames()[0], "") << "a slot whose pad left reads empty";
    device->Vibrate(); // no pad: nothing, and no crash
    EXPECT_EQ(g_rumbles, 1);

    // a pad plugged in again takes the free slot
    const int again = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(again, 0);
    Step();
    ASSERT_EQ(in.ControllerNames().size(), 1u);
    EXPECT_EQ(in.ControllerNames()[0], "Test Pad");
    SDL_JoystickDetachVirtual(again);
    Step();
}

TEST_F(Devices, OnScreenStickAndButtons) {
    GameObject* controls = Element("Controls", nullptr, {640, 360}, {1280, 720});
    GameObject* stick = Element("Stick", controls, {-440, -160}, {200, 200}); // centre at (200, 520) on screen
    w.AddComponent<Image>(stick);
    w.AddComponent<OnScreenStick>(stick);
    GameObject* knob = Element("Knob", stick, {0, 0}, {80, 80});
    w.AddComponent<Image>(knob)->raycastTarget = false;
    GameObject* dash = Element("Dash", controls, {440, -160}, {120, 120}); // centre at (1080, 520)
    Image* dashImg = w.AddComponent<Image>(dash);
    w.AddComponent<OnScreenButton>(dash)->button = "Fire2";

    // the finger's sideways distance over 40% of the stick's width
    Finger(SDL_FINGERDOWN, 3, 240, 520);
    Step();
    EXPECT_NEAR(in.GetAxis("Horizontal"), 0.5f, 1e-3);
    Finger(SDL_FINGERMOTION, 3, 400, 500);
    Step();
    EXPECT_EQ(in.GetAxis("Horizontal"), 1.f);
    EXPECT_EQ(Window().input().feedback().offsets.count(knob->id().Bits()), 1u) << "the knob follows the finger";

    // a second finger on the dash button while the first steers
    Finger(SDL_FINGERDOWN, 4, 1080, 520);
    Step();
    EXPECT_TRUE(in.GetButtonDown("Fire2"));
    EXPECT_EQ(in.GetAxis("Horizontal"), 1.f);
    Step();
    EXPECT_FALSE(in.GetButtonDown("Fire2"));
    Finger(SDL_FINGERUP, 4, 1080, 520);
    Finger(SDL_FINGERUP, 3, 400, 500);
    Step();
    EXPECT_TRUE(in.GetButtonUp("Fire2"));
    EXPECT_EQ(in.GetAxis("Horizontal"), 0.f);
    EXPECT_TRUE(Window().input().feedback().offsets.empty());

    // the button's touch target flag is its ready flag
    dashImg->raycastTarget = false;
    Finger(SDL_FINGERDOWN, 5, 1080, 520);
    Step();
    EXPECT_FALSE(in.GetButtonDown("Fire2"));
    Finger(SDL_FINGERUP, 5, 1080, 520);
    Step();

    // a stick drives the axes its data names; up on screen is positive
    GameObject* climb = Element("Climb", nullptr, {640, 100}, {200, 200}); // centre at (640, 620)
    w.AddComponent<Image>(climb);
    OnScreenStick* axes = w.AddComponent<OnScreenStick>(climb);
    axes->horizontalAxis = "";
    axes->verticalAxis = "Vertical";
    Mouse(true, 660, 600);
    Step();
    EXPECT_NEAR(in.GetAxis("Vertical"), 0.25f, 1e-3);
    EXPECT_EQ(in.GetAxis("Horizontal"), 0.f);
    Mouse(false, 660, 600);
    Step();
    EXPECT_EQ(in.GetAxis("Vertical"), 0.f);

    // an image merely named like a stick is not one
    axes->SetEnabled(false);
    Mouse(true, 660, 600);
    Step();
    EXPECT_EQ(in.GetAxis("Vertical"), 0.f);
    Mouse(false, 660, 600);
    Step();
}

TEST_F(Devices, TapsReachTheTopMostElementThatTakesThem) {
    // a button, and a tap image lying over it (later sibling: on top)
    GameObject* under = Element("Under", nullptr, {640, 360}, {300, 200});
    w.AddComponent<Image>(under);
    Button* button = w.AddComponent<Button>(under);
    button->onClick.push_back(ToProbe());
    GameObject* over = Element("Over", nullptr, {640, 360}, {300, 200});
    Image* overImg = w.AddComponent<Image>(over);
    auto tapOver = [&] {
        const int before = probe->hits;
        Mouse(true, 640, 360);
        Step();
        Mouse(false, 640, 360);
        Step();
        return probe->hits - before;
    };

    struct Case {
        const char* what;
        std::function<void()> arrange;
        int hits;
    };
    CanvasGroup* group = nullptr;
    const Case cases[] = {
        {"an image on top without bindings blocks the button", [] {}, 0},
        {"hidden: the tap reaches the button beneath", [&] { over->SetActive(false); }, 1},
        {"touch target off: the tap passes through", [&] { over->SetActive(true), overImg->raycastTarget = false; }, 1},
        {"the image's own tap binding", [&] { overImg->raycastTarget = true, overImg->onClick.push_back(ToProbe()); },
         1},
        {"a button that is not interactable ignores it", [&] { over->SetActive(false), button->interactable = false; },
         0},
        {"nor inside a panel group that is not interactable",
         [&] {
             button->interactable = true;
             group = w.AddComponent<CanvasGroup>(under);
             group->interactable = false;
         },
         0},
        {"the group made interactable again", [&] { group->interactable = true; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        EXPECT_EQ(tapOver(), c.hits);
    }

    // a press that moves off the button before the release is no click
    const int before = probe->hits;
    Mouse(true, 640, 360);
    Step();
    EXPECT_EQ(Window().input().feedback().pressed.count(under->id().Bits()), 1u) << "drawn pressed";
    Mouse(false, 100, 100);
    Step();
    EXPECT_EQ(probe->hits, before);
}

TEST_F(Devices, SliderFollowsTheDrag) {
    GameObject* o = Element("Volume", nullptr, {640, 360}, {400, 40}); // x 440..840, knob radius 20
    Slider* s = w.AddComponent<Slider>(o);
    s->SetValueWithoutNotify(0);
    s->onValueChanged.push_back(ToProbe());
    Mouse(true, 460, 360); // the knob's left end
    Step();
    EXPECT_NEAR(s->value(), 0.f, 1e-4);
    MouseMove(640, 360, 180, 0);
    Step();
    EXPECT_NEAR(s->value(), 0.5f, 1e-3);
    MouseMove(2000, 380, 1360, 20); // past the end, and off the slider: still dragging
    Step();
    EXPECT_EQ(s->value(), 1.f);
    Mouse(false, 2000, 380);
    Step();
    EXPECT_EQ(probe->hits, 2) << "one call per change";
    EXPECT_NEAR(in.MouseX(), 0.f, 1e-6);
    MouseMove(100, 100, 30, 0);
    Step();
    EXPECT_NEAR(in.MouseX(), 3.f, 1e-4) << "pointer movement in pixels x 0.1";
}

TEST_F(Devices, LosingFocusPausesAndLetsGo) {
    auto window = [](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        e.window.windowID = SDL_GetWindowID(Window().window());
        SDL_PushEvent(&e);
    };
    Window().SetPauseOnFocusLoss(true);
    PushKey(SDL_SCANCODE_RIGHT, true);
    PushKey(SDL_SCANCODE_J, true);
    Step();
    ASSERT_TRUE(in.GetButton("Fire1"));
    window(SDL_WINDOWEVENT_FOCUS_LOST);
    Step();
    EXPECT_TRUE(Window().paused());
    EXPECT_TRUE(in.GetButtonUp("Fire1")) << "nothing stays held while away";
    EXPECT_EQ(in.GetAxisRaw("Horizontal"), 0);
    EXPECT_EQ(Window().FrameTime(), 0.0) << "the game stands still";
    window(SDL_WINDOWEVENT_FOCUS_GAINED);
    Step();
    EXPECT_FALSE(Window().paused());
    Window().SetPauseOnFocusLoss(false);
    PushKey(SDL_SCANCODE_RIGHT, false); // the key's own release, after the return, changes nothing
    PushKey(SDL_SCANCODE_J, false);
    Step();
    EXPECT_FALSE(in.GetButtonUp("Fire1"));
}

TEST_F(Devices, ScreenSizeResolutionAndLinks) {
    auto device = sdl::MakeWindowDevice(&Window());
    EXPECT_EQ(device->ScreenWidth(), 1280);
    EXPECT_EQ(device->ScreenHeight(), 720);
    // the menu asks for 70% of the screen it reads, on every visit
    for (int visit = 0; visit < 2; ++visit) device->SetResolution(896, 504, true, 60);
    if (Window().headless()) {
        EXPECT_EQ(device->ScreenWidth(), 1280) << "headless frames keep the size they were asked for";
    } else {
        EXPECT_EQ(device->ScreenWidth(), 896);
        EXPECT_EQ(device->ScreenHeight(), 504);
        // a click lands where it was aimed: window points map onto the smaller frame
        GameObject* b = Element("Corner", nullptr, {40, 40}, {60, 60}); // frame pixels (40, 464)
        w.AddComponent<Button>(b)->onClick.push_back(ToProbe());
        Mouse(true, 57, 663);
        Mouse(false, 57, 663);
        Step();
        EXPECT_EQ(probe->hits, 1);
        device->SetResolution(0, 0, false, 60);
        EXPECT_EQ(device->ScreenWidth(), 1280);
    }
    // only plain web links are opened
    for (const char* bad : {"javascript:alert(1)", "file:///etc/passwd", "http://a b", "ftp://x"})
        EXPECT_FALSE(device->OpenURL(bad)) << bad;
    EXPECT_TRUE(device->openedLinks.empty());
}

TEST_F(Devices, PressesOnCollidersInTheScene) {
    GameObject* cam = w.CreateObject("Cam");
    w.AddComponent<Camera>(cam);
    cam->SetPosition(Vec3(0, 0, -10));
    GameObject* model = probe->gameObject();
    model->SetPosition(Vec3(0, 0, 0));
    auto* box = w.AddComponent<BoxCollider>(model);
    box->size = Vec3(2);
    w.Frame(kFrame);

    Mouse(true, 640, 360); // the middle of the screen looks at the box
    Step();
    EXPECT_EQ(probe->downs, 1);
    EXPECT_EQ(probe->ups, 0);
    Mouse(false, 10, 10); // released elsewhere: the hold still ends
    Step();
    EXPECT_EQ(probe->ups, 1);

    Mouse(true, 40, 40); // misses
    Mouse(false, 40, 40);
    Step();
    EXPECT_EQ(probe->downs, 1);

    // an interface element over the box takes the press instead
    GameObject* panel = Element("Panel", nullptr, {640, 360}, {200, 200});
    w.AddComponent<Image>(panel);
    Mouse(true, 640, 360);
    Mouse(false, 640, 360);
    Step();
    EXPECT_EQ(probe->downs, 1);
}

} // namespace
} // namespace rf::backendtest
