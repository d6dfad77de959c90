/*
 * Builds a demo scene in a World, a road scene with a craft, a large target, shots and a beam
 * under a canvas interface, and then moves part of it over time. BuildShowcase creates the objects
 * through a small helper and returns a Showcase holding pointers to the pieces that are needed
 * later. Animate then places the shots and the beam purely from the time it is given, so it keeps
 * no state between calls. The two functions share the rule for which shot index belongs to whom,
 * so a change to that rule must be made in both. Until the first Animate call the shots all sit at
 * the origin.
 */
#include "platform/sdl/showcase.hpp"

#include <cmath>

namespace rf::sdl {
namespace {

// Shorthand for creating an object and setting its transform or first component in one call. It
// holds only a reference to the world, and the pointers it returns come straight from that world.
struct Maker {
    World& w;

    GameObject* Obj(const char* name, GameObject* parent, Vec3 pos = Vec3(0), Vec3 euler = Vec3(0),
                    Vec3 scale = Vec3(1)) {
        GameObject* o = w.CreateObject(name, parent);
        o->SetLocalPosition(pos);
        o->SetLocalEulerAngles(euler);
        o->SetLocalScale(scale);
        return o;
    }
    // Only the mesh's name is set here, not its geometry. The renderer is returned for further
    // changes, though callers that need none ignore it.
    MeshRenderer* Mesh(GameObject* o, const char* mesh, Color c, float emission = 0, bool additive = false) {
        auto* r = w.AddComponent<MeshRenderer>(o);
        r->mesh.name = mesh;
        r->color = c;
        r->emission = emission;
        r->additive = additive;
        return r;
    }
    GameObject* Ui(const char* name, GameObject* parent, Vec2 aMin, Vec2 aMax, Vec2 pos, Vec2 size,
                   Vec2 pivot = Vec2(0.5f)) {
        GameObject* o = w.CreateObject(name, parent);
        auto* r = w.AddComponent<UIRect>(o);
        r->anchorMin = aMin;
        r->anchorMax = aMax;
        r->anchoredPosition = pos;
        r->sizeDelta = size;
        r->pivot = pivot;
        return o;
    }
    // Pass touch as false for decoration, above all for images lying over a control, so that they
    // are not targets for the pointer.
    Image* Img(GameObject* o, const char* sprite, Color c, bool touch = true) {
        auto* i = w.AddComponent<Image>(o);
        i->sprite.name = sprite;
        i->color = c;
        i->raycastTarget = touch;
        return i;
    }
    Text* Txt(GameObject* o, const char* text, float size, Color c = {1, 1, 1, 1}, const char* align = "center") {
        auto* t = w.AddComponent<Text>(o);
        t->text = text;
        t->fontSize = size;
        t->color = c;
        t->alignment = align;
        return t;
    }
};

} // namespace

// Objects are created parent first, since each child takes its parent's pointer. The scene runs
// along +z from a camera at z = -13. The controls and the panel are optional, and the radial,
// panel, typed, slider and button handles are assigned only inside their branches, so callers must
// match their use of these to the options.
Showcase BuildShowcase(World& w, const ShowcaseOptions& opts) {
    Maker m{w};
    Showcase s;

    s.camera = m.Obj("Main Camera", nullptr, Vec3(0, 1.2f, -13), Vec3(4, 0, 0));
    w.AddComponent<Camera>(s.camera);
    w.AddComponent<Light>(m.Obj("Sun", nullptr, Vec3(0), Vec3(50, -30, 0)));

    // the road, its lane lines and the buildings along it
    m.Mesh(m.Obj("Road", nullptr, Vec3(0, -5.2f, 120), Vec3(0), Vec3(26, 1, 300)), "plane", {0.12f, 0.13f, 0.2f, 1});
    for (float x : {-6.f, 6.f})
        m.Mesh(m.Obj("Line", nullptr, Vec3(x, -5.15f, 120), Vec3(0), Vec3(0.2f, 1, 300)), "plane", {0.3f, 0.8f, 1, 1},
               1);
    // Gives 13 dashes, the last at z = 86. Step and start are exact in binary, so the float
    // counter gathers no rounding error.
    for (float z = -4; z < 90; z += 7.5f)
        m.Mesh(m.Obj("Dash", nullptr, Vec3(0, -5.17f, z), Vec3(0), Vec3(0.18f, 1, 3)), "plane", {0.9f, 0.85f, 0.5f, 1},
               0.8f);
    GameObject* city = m.Obj("City", nullptr);
    int k = 0;
    for (float z = 0; z < 260; z += 14, ++k)
        for (float side : {-1.f, 1.f}) {
            // Heights run from 8 to 26 in steps of 4.5, picked by a fixed pattern instead of a
            // random one, so each run looks the same. For k = 1 the left block gets 7 % 5 = 2, so
            // 17, and the right one 10 % 5 = 0, so 8.
            const float h = 8 + float((k * 7 + (side > 0 ? 3 : 0)) % 5) * 4.5f;
            const float x = side * (19 + float(k % 3) * 2);
            // Raising the centre by half the height keeps every base at road level, -5.2, whatever
            // the height.
            m.Mesh(m.Obj("Block", city, Vec3(x, -5.2f + h * 0.5f, z), Vec3(0), Vec3(8, h, 9)), "cube",
                   {0.17f, 0.18f, 0.28f, 1});
            const Color neon = (k % 2) ? Color{1, 0.3f, 0.75f, 1} : Color{0.3f, 0.85f, 1, 1};
            // Half the block's width is 4, so an offset of 4.05 towards the road puts the strip
            // just proud of the wall instead of buried in it.
            m.Mesh(m.Obj("Neon", city, Vec3(x - side * 4.05f, -5.2f + h * 0.7f, z), Vec3(0), Vec3(0.15f, 0.35f, 8)),
                   "cube", neon, 1);
        }

    // the ring of waypoints the craft slides along, seen through
    GameObject* ring = m.Obj("Ring", nullptr);
    for (int i = 0; i < 8; ++i) {
        // Starting at -90 degrees puts the first waypoint at the bottom, (0, -3.2), which is the
        // craft's own x and y. Change the radius and the craft's height together.
        const float a = glm::radians(float(i) * 45.f - 90.f);
        m.Mesh(m.Obj("WP", ring, Vec3(std::cos(a) * 3.2f, std::sin(a) * 3.2f, 0.6f), Vec3(90, 0, 0), Vec3(0.55f)),
               "torus", {0.45f, 0.9f, 1, 0.45f}, 0.85f);
    }

    // the player's craft
    GameObject* craft = m.Obj("Craft", nullptr, Vec3(0, -3.2f, 0));
    m.Mesh(m.Obj("Body", craft, Vec3(0), Vec3(0), Vec3(0.55f, 0.3f, 1.3f)), "octahedron", {0.85f, 0.9f, 1, 1});
    m.Mesh(m.Obj("Cockpit", craft, Vec3(0, 0.12f, 0.2f), Vec3(0), Vec3(0.25f, 0.18f, 0.45f)), "sphere",
           {0.2f, 0.7f, 1, 1}, 0.6f);
    // The sign mirrors both the offset and the roll, so one set of numbers serves both wings.
    for (float sx : {-1.f, 1.f})
        m.Mesh(m.Obj("Wing", craft, Vec3(sx * 0.55f, -0.05f, -0.15f), Vec3(0, 0, -sx * 12), Vec3(0.8f, 0.06f, 0.5f)),
               "cube", {0.3f, 0.4f, 0.95f, 1});
    GameObject* engine = m.Obj("Engine", craft, Vec3(0, 0, -0.7f), Vec3(0, 180, 0), Vec3(0.28f, 0.28f, 0.2f));
    m.Mesh(engine, "sphere", {1, 0.5f, 0.9f, 1}, 1, true);
    auto* trail = w.AddComponent<ParticleSystem>(engine);
    trail->loop = true;
    trail->rate = 70;
    trail->lifetime = 0.45f;
    trail->speed = 3;
    trail->spread = 12;
    trail->size = 0.35f;
    trail->color = {1, 0.5f, 0.95f, 1};
    trail->endColor = {0.3f, 0.4f, 1, 0};
    s.effects.push_back(trail);

    // the big target at the far end
    GameObject* big = m.Obj("Colossus", nullptr, Vec3(0, 0.5f, 70));
    m.Mesh(m.Obj("Body", big, Vec3(0), Vec3(0, 0, 0), Vec3(7, 5, 4)), "octahedron", {0.9f, 0.35f, 0.25f, 1});
    m.Mesh(m.Obj("Eye", big, Vec3(0, 0.6f, -2.2f), Vec3(0), Vec3(1.6f, 1, 0.4f)), "sphere", {1, 0.3f, 0.3f, 1}, 1);
    for (int i = 0; i < 6; ++i) {
        const float a = float(i) * 60.f;
        // Six pods, 60 degrees apart on an ellipse 6.5 wide and 4.5 high from its centre, with
        // positions relative to the colossus.
        const Vec3 p(std::cos(glm::radians(a)) * 6.5f, 0.5f + std::sin(glm::radians(a)) * 4.5f, 0);
        m.Mesh(m.Obj("Pod", big, p, Vec3(a, 30, 0), Vec3(1.2f)), (i % 2) ? "cube" : "cylinder",
               {0.55f, 0.6f, 0.75f, 1});
        // One unit nearer the camera than its pod, so the sparks start in front of it.
        GameObject* fx = m.Obj("Sparks", big, p + Vec3(0, 0, -1), Vec3(0, 180, 0));
        auto* ps = w.AddComponent<ParticleSystem>(fx);
        ps->loop = true;
        ps->rate = 25;
        ps->burst = 10;
        ps->lifetime = 0.7f;
        ps->speed = 5;
        ps->spread = 50;
        ps->size = 0.5f;
        ps->gravity = 3;
        ps->color = {1, 0.75f, 0.3f, 1};
        ps->endColor = {1, 0.2f, 0.1f, 0};
        s.effects.push_back(ps);
    }
    GameObject* beam = m.Obj("Beam", nullptr);
    s.beam = w.AddComponent<LineRenderer>(beam);
    s.beam->width = 0.5f;
    s.beam->color = {1, 0.35f, 0.6f, 1};
    // Only the number of points is fixed here. Animate reads it back and fills in the positions,
    // so it can be changed without touching the code there.
    s.beam->SetPositionCount(12);

    GameObject* shots = m.Obj("Shots", nullptr);
    for (int i = 0; i < opts.shots; ++i) {
        // Every fifth shot belongs to the craft, starting with index 0, and the other four to the
        // colossus. Animate repeats this test, and if the two disagree, shots get the wrong shape
        // and colour for their path. A count of zero or less creates none.
        const bool mine = i % 5 == 0;
        GameObject* o = m.Obj("Shot", shots, Vec3(0), Vec3(0), mine ? Vec3(0.22f, 0.22f, 0.9f) : Vec3(0.55f));
        m.Mesh(o, "sphere",
               mine ? Color{0.35f, 0.95f, 1, 1} : ((i / 5) % 2 ? Color{1, 0.35f, 0.65f, 1} : Color{1, 0.6f, 0.2f, 1}),
               1, true);
        s.shots.push_back(o);
    }

    // ---- the interface ----
    GameObject* canvas = w.CreateObject("Canvas");
    s.canvas = canvas;
    auto* cv = w.AddComponent<Canvas>(canvas);
    cv->referenceResolution = {1920, 1080};
    auto* root = w.AddComponent<UIRect>(canvas);
    root->anchorMin = {0, 0};
    root->anchorMax = {1, 1};
    root->sizeDelta = {0, 0};

    GameObject* clock = m.Ui("Time", canvas, {0.5f, 1}, {0.5f, 1}, {0, -70}, {300, 90});
    m.Txt(clock, "1:07", 64);
    GameObject* health = m.Ui("HealthPanel", canvas, {0, 1}, {0, 1}, {260, -80}, {420, 60});
    health->SetLocalEulerAngles(Vec3(0, 0, 3));
    for (int i = 0; i < 10; ++i) {
        // Centres run from 22 to 382, so with a width of 30 the last pip ends at 397, inside the
        // 420 of the panel. Seven of the ten are lit.
        GameObject* pip = m.Ui("Pip", health, {0, 0.5f}, {0, 0.5f}, {22 + float(i) * 40, 0}, {30, 44});
        m.Img(pip, "", i < 7 ? Color{0.35f, 1, 0.6f, 0.95f} : Color{1, 1, 1, 0.18f}, false);
    }
    GameObject* bar = m.Ui("BossBar", canvas, {0.5f, 1}, {0.5f, 1}, {0, -150}, {900, 26});
    m.Img(bar, "", {0, 0, 0, 0.45f}, false);
    // Anchored to opposite corners with no size of its own, so it follows the bar's size. The fill
    // amount, not the rectangle, shows the value.
    GameObject* fill = m.Ui("Fill", bar, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Image* fi = m.Img(fill, "", {1, 0.25f, 0.35f, 0.95f}, false);
    fi->fillMethod = "horizontal";
    fi->SetFillAmount(0.62f);

    if (opts.controls) {
        GameObject* controls = m.Ui("Controls", canvas, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        GameObject* stick = m.Ui("Stick", controls, {0, 0}, {0, 0}, {260, 240}, {320, 320});
        m.Img(stick, "joystick_ring", {1, 1, 1, 0.35f});
        w.AddComponent<OnScreenStick>(stick);
        GameObject* knob = m.Ui("Knob", stick, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {140, 140});
        m.Img(knob, "joystick_knob", {1, 1, 1, 0.6f}, false);
        GameObject* first = m.Ui("ButtonA", controls, {1, 0}, {1, 0}, {-420, 200}, {200, 200});
        m.Img(first, "button_chevrons", {0.4f, 0.9f, 1, 0.8f});
        w.AddComponent<OnScreenButton>(first)->button = "Fire2";
        GameObject* second = m.Ui("ButtonB", controls, {1, 0}, {1, 0}, {-190, 340}, {200, 200});
        m.Img(second, "button_crest", {1, 0.85f, 0.3f, 0.8f});
        w.AddComponent<OnScreenButton>(second)->button = "Fire3";
        // cooling down: a dark sweep over the first button
        GameObject* cd = m.Ui("Cooldown", first, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        // Covers the whole button, so it must not be a touch target or it would lie between the
        // pointer and the button.
        Image* ci = m.Img(cd, "circle", {0.02f, 0.03f, 0.08f, 0.6f}, false);
        ci->fillMethod = "radial";
        ci->fillOrigin = 2;
        ci->SetFillAmount(0.5f);
        s.radial = cd;
    }

    if (opts.panel) {
        // The pivot is on the right edge, so the -40 is the gap to the canvas's right side and a
        // change of width grows the panel leftwards.
        GameObject* panel = m.Ui("SettingPanel", canvas, {1, 0.5f}, {1, 0.5f}, {-40, 120}, {640, 470}, {1, 0.5f});
        s.panel = panel;
        m.Img(panel, "", {0.05f, 0.07f, 0.16f, 0.86f});
        w.AddComponent<CanvasGroup>(panel);
        GameObject* title = m.Ui("Title", panel, {0.5f, 1}, {0.5f, 1}, {0, -60}, {700, 80});
        m.Txt(title, "SETTINGS", 56, {1, 1, 1, 1});
        GameObject* story = m.Ui("Story", panel, {0.5f, 1}, {0.5f, 1}, {0, -145}, {580, 100});
        auto* rt = w.AddComponent<RichText>(story);
        rt->text = "<b>Warning:</b> the <color=#ff6699>colossus</color> fires in <i>spirals</i>. Dash through them!";
        rt->fontSize = 30;
        rt->color = {0.85f, 0.9f, 1, 1};
        // Stops the text partway, as if it were still being typed out. Without its tags the
        // sentence has 58 characters, and the first 52 end after "through".
        rt->maxVisibleCharacters = 52;
        s.typed = rt;
        GameObject* label = m.Ui("MusicLabel", panel, {0, 0.5f}, {0, 0.5f}, {40, -10}, {200, 50}, {0, 0.5f});
        m.Txt(label, "Music", 34, {0.8f, 0.85f, 1, 1}, "left");
        GameObject* slider = m.Ui("MusicSlider", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {70, -10}, {360, 44});
        auto* sl = w.AddComponent<Slider>(slider);
        sl->SetValueWithoutNotify(0.7f);
        m.Img(slider, "", {0.35f, 0.8f, 1, 1});
        s.slider = slider;
        GameObject* button = m.Ui("ButResume", panel, {0.5f, 0}, {0.5f, 0}, {0, 80}, {340, 90});
        m.Img(button, "rounded", {0.25f, 0.5f, 1, 0.95f});
        w.AddComponent<Button>(button);
        s.button = button;
        GameObject* bl = m.Ui("Label", button, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        m.Txt(bl, "RESUME", 40);
    }
    return s;
}

// Every position is computed afresh from t in seconds-like units, so frames may be skipped or
// repeated freely. The shot pointers are used unchecked and must still be alive, while a null beam
// is skipped.
void Showcase::Animate(double t) {
    const float tt = float(t);
    for (size_t i = 0; i < shots.size(); ++i) {
        GameObject* o = shots[i];
        if (i % 5 == 0) {
            // the craft's streams, straight ahead in eight lanes
            const size_t k = i / 5;
            // Each row of eight starts 1.5 further on and each lane 0.37 further, which staggers
            // the stream, and fmod sends a shot back to the start after 72 units. At t = 0, shot
            // 45 has k = 9, so lane 1 and a phase of 1.87, giving z = 2.67.
            const float z = std::fmod(float(k / 8) * 1.5f + float(k % 8) * 0.37f + tt * 45, 72.f);
            o->SetLocalPosition(Vec3(-1.4f + float(k % 8) * 0.4f, -3.2f + float(k % 3) * 0.3f, z + 0.8f));
            continue;
        }
        // rings of 32 leaving the colossus one after another, each turned a little further and
        // widening as it comes towards the camera
        const size_t j = i - i / 5 - 1; // index among the colossus's shots
        const int ring = int(j / 32), slot = int(j % 32);
        // Rings start at z = 66, just in front of the colossus at 70, and wrap after 80 units,
        // when they are about to pass the camera. Shot 41 has j = 32, so ring 1, slot 0, and at t
        // = 0 it lies at z = 64.1 with a radius of about 1.37.
        const float z = 66 - std::fmod(float(ring) * 1.9f + tt * 14, 80.f);
        const float travel = 66 - z;
        const float a = glm::radians(float(slot) * 11.25f + float(ring) * 4.5f + tt * 25);
        const float r = 1.2f + travel * 0.09f;
        o->SetLocalPosition(Vec3(std::cos(a) * r, 0.5f + std::sin(a) * r * 0.75f, z));
    }
    if (beam) {
        const int n = beam->positionCount();
        for (int i = 0; i < n; ++i) {
            // a sweeping laser from the colossus's eye down to the road
            const float f = float(i) / float(std::max(n - 1, 1));
            const float sweep = std::sin(tt * 0.9f) * 9;
            // The sweep is scaled by f, so the eye end stays put while the far end swings up to 9
            // to either side, with a small ripple on top. The ends lie at y = 1.1, the eye's
            // height, and y = -5.1, just above the road.
            beam->SetPosition(i, Vec3(sweep * f + std::sin(f * 9 + tt * 6) * 0.15f, 1.1f - f * 6.2f, 67.5f - f * 37));
        }
    }
}

} // namespace rf::sdl
