/*
 * Turns SDL events from keys, pads, mouse and fingers into named buttons and axes on Input, and
 * into clicks, slider moves and collider callbacks in the World. Handle sorts the events; stick
 * and d-pad steering is only stored there, and Sample later passes it on. Several keys, pads or
 * fingers can hold the same name, so counts and held maps let a button go up only when its last
 * holder releases it. Mouse and fingers share one path, PointerDown, PointerMove and PointerUp,
 * keyed by an id. Layout and picking work in pixels of targetSize, so that must match the render
 * target.
 */
#include "platform/sdl/device_input.hpp"

#include "platform/log.hpp"
#include "platform/ui_focus.hpp"
#include "platform/world.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace rf::sdl {
namespace {

// Finger ids are masked to be non-negative in Handle, so none can equal this.
constexpr int64_t kMouseId = -1;
constexpr float kStickReach = 0.4f; // of the stick's width: full deflection

// A pad button works the game and the interface at once: south fires and presses the focused
// control, east dashes and goes back, the d-pad steers and moves the focus. North spends a heal
// charge and the right shoulder an attack charge (the touch buttons are hidden with a pad).
struct PadBinding {
    // Either name may be null, meaning the button has no part in that role. Callers go through
    // both and skip the nulls.
    const char* game;
    const char* nav;
};
PadBinding PadButtonNames(int b) {
    switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return {"Fire1", kNavSubmit};
    case SDL_CONTROLLER_BUTTON_B: return {"Fire2", kNavCancel};
    case SDL_CONTROLLER_BUTTON_X: return {"Fire3", nullptr};
    case SDL_CONTROLLER_BUTTON_Y: return {"UseHealth", nullptr};
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return {"UseAttack", nullptr};
    case SDL_CONTROLLER_BUTTON_START: return {"Escape", nullptr};
    // No game name for the d-pad: PadButton notes left and right in the pad itself, and Sample
    // turns them into the Horizontal axis.
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return {nullptr, kNavUp};
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return {nullptr, kNavDown};
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return {nullptr, kNavLeft};
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return {nullptr, kNavRight};
    default: return {nullptr, nullptr};
    }
}

// Keys likewise: Space fires and presses, Esc (a phone's Back) pauses and goes back, the arrows and
// WASD steer and move the focus, H spends a heal charge and U an attack charge.
PadBinding KeyButtonNames(SDL_Scancode sc) {
    switch (sc) {
    case SDL_SCANCODE_J: return {"Fire1", nullptr};
    case SDL_SCANCODE_SPACE: return {"Fire1", kNavSubmit};
    case SDL_SCANCODE_K: return {"Fire2", nullptr};
    case SDL_SCANCODE_L: return {"Fire3", nullptr};
    case SDL_SCANCODE_H: return {"UseHealth", nullptr};
    case SDL_SCANCODE_U: return {"UseAttack", nullptr};
    // Escape and Back share their names. Holding both counts twice in SetMerged, and the names go
    // up with the second release.
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_AC_BACK: return {"Escape", kNavCancel};
    case SDL_SCANCODE_F3: return {"FrameRate", nullptr};
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return {nullptr, kNavSubmit};
    // Steering is not named here, since Key sets the axes from its own direction flags.
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_W: return {nullptr, kNavUp};
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_S: return {nullptr, kNavDown};
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_A: return {nullptr, kNavLeft};
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_D: return {nullptr, kNavRight};
    default: return {nullptr, nullptr};
    }
}

// The stick moves the focus once it is pushed this far along one axis, and again only after it
// came back under kStickRest (so a held stick is one press, repeated by the focus itself).
constexpr float kStickPush = 0.6f;
// Between the two limits nothing changes. A stick pushed to 0.7 and eased to 0.5 is still held,
// and one that only ever reaches 0.5 presses nothing.
constexpr float kStickRest = 0.35f;

// A ray from the camera through a pixel of the render target.
bool PixelRay(World& w, Vec2 px, Vec2 size, Vec3& origin, Vec3& dir) {
    Camera* cam = Camera::Active(w);
    if (!cam || size.x <= 0 || size.y <= 0) return false;
    const GameObject* co = cam->gameObject();
    const Quat r = co->rotation();
    // Half the height of the view at distance 1. The width follows from the aspect ratio below.
    const float t = std::tan(cam->VerticalFov(size.x / size.y) * 0.5f);
    const float x = (px.x / size.x * 2 - 1) * t * size.x / size.y;
    // Pixels count downwards and the camera's y points up, hence the flip. In a 1600 by 900
    // target, pixel (1600, 450) gives x = t * 16 / 9 and y = 0, the middle of the right edge.
    const float y = (1 - px.y / size.y * 2) * t;
    origin = co->position();
    // Unit length is what RayHit's sphere formula relies on, and it makes the results real
    // distances that can be compared between colliders.
    dir = glm::normalize(r * Vec3(x, y, 1));
    return true;
}

// Distance along the ray to a collider volume, or a negative number when it misses.
float RayHit(const ColliderShape& s, Vec3 o, Vec3 d) {
    if (s.kind == ShapeKind::Sphere) {
        const Vec3 oc = o - s.center;
        // With a unit direction the quadratic loses its leading factor. A sphere of radius 2
        // centred 10 ahead gives b = -10, c = 96 and disc = 4, so the near hit is at 10 - 2 = 8.
        const float b = glm::dot(oc, d), c = glm::dot(oc, oc) - s.radius * s.radius;
        const float disc = b * b - c;
        if (disc < 0) return -1;
        const float sq = std::sqrt(disc);
        const float t0 = -b - sq;
        // A negative near root with a far one ahead means the ray starts inside, which counts as a
        // hit at 0. With both behind, it misses.
        return t0 >= 0 ? t0 : (-b + sq >= 0 ? 0.f : -1.f);
    }
    Quat q = s.rotation;
    // Written as a negated test so that a NaN rotation falls back to no rotation as well as a zero
    // one, which could not be normalized.
    if (!(glm::dot(q, q) > 1e-12f)) q = Quat(1, 0, 0, 0);
    q = glm::normalize(q);
    const Quat inv = glm::inverse(q);
    // Moves the ray into the box's own frame, where its faces line up with the axes. Rotation
    // keeps lengths, so a distance found there holds in the world too.
    const Vec3 lo = inv * (o - s.center), ld = inv * d;
    const Vec3 h = glm::abs(s.halfExtents);
    float tmin = 0, tmax = 1e30f;
    for (int i = 0; i < 3; ++i) {
        // The ray runs parallel to this pair of faces. It either stays between them and the axis
        // sets no limit, or it can never enter. This also avoids dividing by almost zero.
        if (std::fabs(ld[i]) < 1e-9f) {
            if (lo[i] < -h[i] || lo[i] > h[i]) return -1;
            continue;
        }
        float a = (-h[i] - lo[i]) / ld[i], b = (h[i] - lo[i]) / ld[i];
        if (a > b) std::swap(a, b);
        // Keeps the stretch of the ray that lies between all pairs of faces so far. Stretches 8 to
        // 12 and 3 to 9 leave 8 to 9, a hit at 8. As tmin starts at 0, a start inside gives 0 and
        // a box behind ends with tmin above tmax.
        tmin = std::max(tmin, a);
        tmax = std::min(tmax, b);
        if (tmin > tmax) return -1;
    }
    return tmin;
}

void CollectColliders(GameObject* o, Vec3 ro, Vec3 rd, GameObject*& best, float& bestT) {
    // Returns before the children are visited, so an inactive object hides its whole branch from
    // picking.
    if (!o->activeInHierarchy()) return;
    for (const auto& c : o->components()) {
        auto* col = dynamic_cast<const Collider*>(c.get());
        if (!col || !col->enabled()) continue;
        const float t = RayHit(col->WorldShape(), ro, rd);
        // best and bestT are shared by the whole walk, so the nearest hit wins whatever the order.
        // On an exact tie the first one visited stays.
        if (t >= 0 && t < bestT) {
            bestT = t;
            best = o;
        }
    }
    for (GameObject* ch : o->children()) CollectColliders(ch, ro, rd, best, bestT);
}

} // namespace

DeviceInput::DeviceInput() = default;

DeviceInput::~DeviceInput() {
    for (Pad& p : pads_)
        if (p.gc) SDL_GameControllerClose(p.gc);
    if (accel_) SDL_SensorClose(accel_);
}

void DeviceInput::OpenSensors() {
    if (!SDL_WasInit(SDL_INIT_SENSOR)) return;
    for (int i = 0; i < SDL_NumSensors(); ++i)
        if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
            accel_ = SDL_SensorOpen(i);
            // A sensor that fails to open leaves accel_ null, and the search goes on to the next
            // accelerometer.
            if (accel_) break;
        }
}

SDL_GameController* DeviceInput::FirstController() const {
    const Pad* best = nullptr;
    for (const Pad& p : pads_)
        if (p.gc && (!best || p.slot < best->slot)) best = &p;
    return best ? best->gc : nullptr;
}

void DeviceInput::SetMerged(InputSource src, const std::string& button, std::map<std::string, int>& counts, int delta,
                            Input& in) {
    int& n = counts[button];
    const bool was = n > 0;
    // With J and Space both on Fire1 the count goes 1, 2, 1, 0, and Input hears only the first
    // press and the last release. The floor at 0 absorbs a key-up that arrives after ReleaseAll
    // has already cleared the count.
    n = std::max(0, n + delta);
    if (was != (n > 0)) in.SetButton(src, button, n > 0);
}

void DeviceInput::Key(SDL_Scancode sc, bool down, Input& in) {
    switch (sc) {
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_A: left_ = down; break;
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_D: right_ = down; break;
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_W: up_ = down; break;
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_S: down_ = down; break;
    default: break;
    }
    // Opposite directions held together cancel out to 0. Both axes are sent again on each key
    // event, whichever key it was.
    in.SetAxis(InputSource::Keyboard, "Horizontal", float(right_) - float(left_), false);
    in.SetAxis(InputSource::Keyboard, "Vertical", float(up_) - float(down_), false);
    const PadBinding b = KeyButtonNames(sc);
    for (const char* name : {b.game, b.nav})
        if (name) SetMerged(InputSource::Keyboard, name, keyCounts_, down ? 1 : -1, in);
}

// Takes SDL's device index, which is valid only for opening. The other pad methods take the
// instance id, which stays with the pad while it is connected.
void DeviceInput::AddPad(int index) {
    if (!SDL_IsGameController(index)) return;
    SDL_GameController* gc = SDL_GameControllerOpen(index);
    if (!gc) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
    for (const Pad& p : pads_)
        if (p.id == id) {
            // SDL counts opens of the same controller, so this close only undoes the open above
            // and the pad already listed goes on working.
            SDL_GameControllerClose(gc); // already open (the start-up list and the event both name it)
            return;
        }
    Pad p;
    p.gc = gc;
    p.id = id;
    size_t slot = 0;
    while (slot < names_.size() && !names_[slot].empty()) ++slot;
    if (slot == names_.size()) names_.emplace_back();
    const char* name = SDL_GameControllerName(gc);
    names_[slot] = name && *name ? name : "Controller";
    p.slot = int(slot);
    // Later changes come as events, but a stick or d-pad already held while connecting sends none,
    // so its state is read once here.
    p.stickX = float(SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_LEFTX)) / 32767.f;
    p.stickY = float(SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_LEFTY)) / 32767.f;
    p.dpadLeft = SDL_GameControllerGetButton(gc, SDL_CONTROLLER_BUTTON_DPAD_LEFT) != 0;
    p.dpadRight = SDL_GameControllerGetButton(gc, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) != 0;
    pads_.push_back(std::move(p));
    namesDirty_ = true;
    Log(LogLevel::Info, std::string("controller connected: ") + names_[slot]);
}

void DeviceInput::RemovePad(SDL_JoystickID id, Input& in) {
    for (size_t i = 0; i < pads_.size(); ++i) {
        if (pads_[i].id != id) continue;
        Pad& p = pads_[i];
        // release what it held, unless another pad holds it too
        for (auto& [name, held] : p.held)
            if (held) {
                held = false;
                bool other = false;
                // p is still in pads_, so the id test is needed to keep it out of the search for
                // other holders.
                for (const Pad& q : pads_)
                    if (q.id != id)
                        if (auto it = q.held.find(name); it != q.held.end() && it->second) other = true;
                if (!other) in.SetButton(InputSource::Controller, name, false);
            }
        // The name is logged before the slot is cleared. Clearing instead of erasing keeps the
        // slot numbers of the other pads valid.
        Log(LogLevel::Info, "controller disconnected: " + names_[size_t(p.slot)]);
        names_[size_t(p.slot)].clear();
        // The handle is read through p, so the close has to come before the erase that ends p.
        SDL_GameControllerClose(p.gc);
        pads_.erase(pads_.begin() + long(i));
        namesDirty_ = true;
        return;
    }
}

void DeviceInput::PadButton(SDL_JoystickID id, int button, bool down, Input& in) {
    Pad* pad = nullptr;
    for (Pad& p : pads_)
        if (p.id == id) pad = &p;
    // An event for a pad that was never opened, or is already removed, has nothing to act on.
    if (!pad) return;
    if (button == SDL_CONTROLLER_BUTTON_DPAD_LEFT) pad->dpadLeft = down;
    if (button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT) pad->dpadRight = down;
    const PadBinding b = PadButtonNames(button);
    for (const char* name : {b.game, b.nav})
        if (name) PadHold(id, name, down, in);
}

void DeviceInput::PadHold(SDL_JoystickID id, const std::string& name, bool down, Input& in) {
    // Compares whether any pad held the name before and after the change. If two pads hold Fire1
    // and one lets go, both values are true and Input is told nothing.
    bool before = false, after = false;
    for (Pad& p : pads_) {
        bool& h = p.held[name];
        before = before || h;
        if (p.id == id) h = down;
        after = after || h;
    }
    // Input keeps both edges of a press and release that fall within one frame
    if (before != after) in.SetButton(InputSource::Controller, name, after);
}

void DeviceInput::PadAxis(SDL_JoystickID id, int axis, int16_t value) {
    for (Pad& p : pads_)
        if (p.id == id) {
            // Only stored, as Sample reads it. SDL's lowest value, -32768, comes out slightly
            // below -1, and Sample limits the axis it sends.
            if (axis == SDL_CONTROLLER_AXIS_LEFTX) p.stickX = float(value) / 32767.f;
            if (axis == SDL_CONTROLLER_AXIS_LEFTY) p.stickY = float(value) / 32767.f;
        }
}

void DeviceInput::Handle(const SDL_Event& e, World& w, Input& in) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // A repeat would raise the count in SetMerged again, while the key is released only once,
        // so the button would stay down.
        if (e.key.repeat) break;
        const bool down = e.type == SDL_KEYDOWN;
        if (down && e.key.keysym.scancode == SDL_SCANCODE_F11) toggleFullscreen_ = true;
        if (down && e.key.keysym.scancode == SDL_SCANCODE_F12) screenshot_ = true;
        Key(e.key.keysym.scancode, down, in);
        break;
    }
    case SDL_CONTROLLERDEVICEADDED: AddPad(e.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: RemovePad(e.cdevice.which, in); break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        PadButton(e.cbutton.which, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN, in);
        break;
    case SDL_CONTROLLERAXISMOTION: PadAxis(e.caxis.which, e.caxis.axis, e.caxis.value); break;
    case SDL_MOUSEBUTTONDOWN:
        // SDL also reports touches as mouse events. They are dropped in all three mouse cases, as
        // the finger events already cover them.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        PointerDown(kMouseId,
                    pointToPixels ? pointToPixels(float(e.button.x), float(e.button.y)) : Vec2(e.button.x, e.button.y),
                    w, in);
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        PointerUp(kMouseId,
                  pointToPixels ? pointToPixels(float(e.button.x), float(e.button.y)) : Vec2(e.button.x, e.button.y), w,
                  in);
        break;
    case SDL_MOUSEMOTION: {
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        const Vec2 p =
            pointToPixels ? pointToPixels(float(e.motion.x), float(e.motion.y)) : Vec2(e.motion.x, e.motion.y);
        // The earlier position goes through the same conversion, so the movement comes out in
        // target pixels even if that mapping scales or shifts.
        const Vec2 p0 = pointToPixels
                            ? pointToPixels(float(e.motion.x - e.motion.xrel), float(e.motion.y - e.motion.yrel))
                            : p - Vec2(e.motion.xrel, e.motion.yrel);
        PointerMove(kMouseId, p, p - p0, w, in);
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break; // the mouse seen as a finger: handled as the mouse
        // Clearing the top bit keeps every finger id at 0 or above, apart from kMouseId.
        const int64_t id = int64_t(e.tfinger.fingerId) & 0x7fffffffffffffffLL;
        // SDL gives finger positions as fractions of the window. Without a converter, (0.5, 0.5)
        // on a 1280 by 720 target becomes (640, 360).
        const Vec2 p =
            fingerToPixels ? fingerToPixels(e.tfinger.x, e.tfinger.y) : Vec2(e.tfinger.x, e.tfinger.y) * targetSize;
        if (e.type == SDL_FINGERDOWN) PointerDown(id, p, w, in);
        else if (e.type == SDL_FINGERUP) PointerUp(id, p, w, in);
        else {
            const Vec2 d = fingerToPixels ? p - fingerToPixels(e.tfinger.x - e.tfinger.dx, e.tfinger.y - e.tfinger.dy)
                                          : Vec2(e.tfinger.dx, e.tfinger.dy) * targetSize;
            PointerMove(id, p, d, w, in);
        }
        break;
    }
    default: break;
    }
}

// The sticks and the d-pad as their events left them (so events pushed into SDL's queue act as a
// real pad's would).
void DeviceInput::Sample(Input& in) {
    float h = 0;
    for (Pad& p : pads_) {
        float v = p.stickX;
        const float pad = float(p.dpadRight) - float(p.dpadLeft);
        // The d-pad counts as full deflection, so it overrides a stick that is pushed less: stick
        // 0.3 with d-pad right gives 1.
        if (std::fabs(pad) > std::fabs(v)) v = pad;
        // The pad pushed furthest wins and nothing is added up: 0.2 on one pad and -0.7 on another
        // give -0.7.
        if (std::fabs(v) > std::fabs(h)) h = v;
        StickNav(p, in);
    }
    in.SetAxis(InputSource::Controller, "Horizontal", std::clamp(h, -1.f, 1.f), true);
    if (accel_) {
        float data[3] = {0, 0, 0};
        // SDL reports metres per second squared. Dividing by gravity gives about 1 when the
        // device's x axis points straight up at rest.
        if (SDL_SensorGetData(accel_, data, 3) == 0) in.SetTilt(data[0] / float(SDL_STANDARD_GRAVITY));
    }
    if (namesDirty_) {
        in.SetControllerNames(names_);
        namesDirty_ = false;
    }
}

// The stick as a d-pad for the focus: one direction at a time, the axis pushed furthest.
void DeviceInput::StickNav(Pad& p, Input& in) {
    const char* want = nullptr;
    const float ax = std::fabs(p.stickX), ay = std::fabs(p.stickY);
    // SDL's stick y grows downwards, so a positive value means down. A push of x = 0.7 and y =
    // -0.8 gives up, and an exact diagonal goes to the horizontal.
    if (std::max(ax, ay) >= kStickPush)
        want = ax >= ay ? (p.stickX > 0 ? kNavRight : kNavLeft) : (p.stickY > 0 ? kNavDown : kNavUp);
    const bool rested = std::max(ax, ay) < kStickRest;
    // Lets go on rest or when another direction takes over. In between, want is null and the press
    // is kept. Rolling from right to up releases right here and presses up just below, in the same
    // call.
    if (!p.stickNav.empty() && (rested || (want && p.stickNav != want))) {
        // PadHold looks at the other pads too, so a direction another pad holds stays down.
        PadHold(p.id, p.stickNav, false, in);
        p.stickNav.clear();
    }
    if (want && p.stickNav.empty()) {
        p.stickNav = want;
        PadHold(p.id, want, true, in);
    }
}

void DeviceInput::ReleaseAll(World& w, Input& in) {
    // One ReleaseAll stands for everything below, so it is passed on before the mute guard and the
    // PointerUp calls.
    if (onPointer && in.Recording()) onPointer({PointerFeed::Kind::ReleaseAll});
    Input::MuteFeeds mute(in);
    left_ = right_ = up_ = down_ = false;
    in.SetAxis(InputSource::Keyboard, "Horizontal", 0, false);
    in.SetAxis(InputSource::Keyboard, "Vertical", 0, false);
    for (auto& [name, n] : keyCounts_)
        if (n > 0) {
            n = 0;
            in.SetButton(InputSource::Keyboard, name, false);
        }
    // PointerUp erases from pointers_, which would break a loop running over the map itself, so
    // the ids are copied first.
    std::vector<int64_t> ids;
    for (auto& [id, p] : pointers_) ids.push_back(id);
    for (int64_t id : ids) {
        auto& p = pointers_[id];
        // a lost pointer is let go without clicking anything
        p.control.kind = p.control.kind == UiControlKind::Button || p.control.kind == UiControlKind::TapImage
                             ? UiControlKind::None
                             : p.control.kind;
        // Sliders, sticks and screen buttons keep their kind and are let go as usual. A collider
        // that was pressed still gets its OnPointerUp.
        PointerUp(id, p.last, w, in);
    }
}

// ---------------------------------------------------------------------------------------------
// pointers

void DeviceInput::UpdateJoystick(Pointer& p, Vec2 px, World& w, Input& in) {
    // Null once the stick's object is gone, in which case the move is ignored.
    GameObject* stick = p.target.get();
    const UiNode* n = stick ? FindNode(layout_, stick) : nullptr;
    if (!n) return;
    const Vec2 local = ScreenToLocal(*n, px);
    const Vec2 centre = (n->rmin + n->rmax) * 0.5f;
    // A stick 200 wide has a reach of 80, so a drag of 40 to the right gives 0.5 on its x axis.
    // The minimum of 1 avoids dividing by zero when the width is 0.
    const float reach = std::max((n->rmax.x - n->rmin.x) * kStickReach, 1.f);
    Vec2 d = local - centre;
    if (!p.control.axisX.empty())
        in.SetAxis(InputSource::Touch, p.control.axisX, std::clamp(d.x / reach, -1.f, 1.f), true);
    if (!p.control.axisY.empty())
        in.SetAxis(InputSource::Touch, p.control.axisY, std::clamp(d.y / reach, -1.f, 1.f), true);
    // The axes above are limited one by one, so a far diagonal drag can give 1 on both. The knob
    // is held to a circle instead.
    if (glm::length(d) > reach) d = glm::normalize(d) * reach;
    // Stored under the knob's id and handed to LayoutUi as an offset. PointerUp erases it, which
    // puts the knob back.
    if (GameObject* knob = stick->child(0)) feedback_.offsets[knob->id().Bits()] = d;
    (void)w;
}

void DeviceInput::UpdateSlider(Pointer& p, Vec2 px, World& w) {
    GameObject* o = p.target.get();
    Slider* s = o ? o->Get<Slider>() : nullptr;
    // Checked on each move, so a slider that is disabled during a drag stops following the
    // pointer.
    if (!s || !s->interactable || !UIInteractable(o)) return;
    LayoutUi(w, targetSize, &feedback_.offsets, layout_);
    const UiNode* n = FindNode(layout_, o);
    if (!n) return;
    const Vec2 local = ScreenToLocal(*n, px);
    // the knob travels between its radius from either end (as drawn)
    const Vec2 size = n->rmax - n->rmin;
    const float knobR = std::min(size.y * 0.5f, size.x * 0.25f);
    const float x0 = n->rmin.x + knobR, x1 = n->rmax.x - knobR;
    // A slider 200 wide and 20 high has a knob radius of 10, so the knob runs from 10 to 190, and
    // a pointer at 100 gives 0.5. With no room to travel the value goes to the minimum.
    const float t = x1 > x0 ? std::clamp((local.x - x0) / (x1 - x0), 0.f, 1.f) : 0.f;
    s->SetValue(s->minValue + (s->maxValue - s->minValue) * t);
}

void DeviceInput::PlaceFocusItems(World& w, std::vector<FocusItem>& items) {
    LayoutUi(w, targetSize, &feedback_.offsets, layout_);
    for (FocusItem& it : items) {
        const UiNode* n = FindNode(layout_, it.obj);
        // An item without a node in the present layout is marked unplaced, and its old min and max
        // are left as they were.
        it.placed = n != nullptr;
        if (!n) continue;
        // Starts inside out, so the first corner sets both ends.
        it.min = Vec2(1e30f);
        it.max = Vec2(-1e30f);
        // All four corners are needed because toScreen may rotate the rectangle. The result is the
        // upright screen box around it.
        for (Vec2 c : {n->rmin, n->rmax, Vec2(n->rmin.x, n->rmax.y), Vec2(n->rmax.x, n->rmin.y)}) {
            const Vec2 s = Vec2(n->toScreen * glm::vec3(c, 1));
            it.min = glm::min(it.min, s);
            it.max = glm::max(it.max, s);
        }
    }
}

GameObject* DeviceInput::PickCollider(World& w, Vec2 px) {
    Vec3 o, d;
    // Without an active camera or with an empty target there is no ray, which counts as hitting
    // nothing.
    if (!PixelRay(w, px, targetSize, o, d)) return nullptr;
    GameObject* best = nullptr;
    float bestT = 1e30f;
    for (GameObject* r : w.roots()) CollectColliders(r, o, d, best, bestT);
    return best;
}

bool DeviceInput::PointerDown(int64_t id, Vec2 px, World& w, Input& in) {
    if (onPointer && in.Recording()) onPointer({PointerFeed::Kind::Down, id, px.x, px.y});
    Input::MuteFeeds mute(in);
    if (pointers_.count(id)) PointerUp(id, px, w, in); // a lost release: end the old press first
    Pointer p;
    p.last = px;
    // The front of this list is the finger that steers in PointerMove. The mouse stays out of it.
    if (id != kMouseId) fingerOrder_.push_back(id);
    LayoutUi(w, targetSize, &feedback_.offsets, layout_);
    // The interface is asked first. Any element found, even one that only blocks, keeps the press
    // from reaching colliders behind it.
    if (const UiNode* n = PickUi(layout_, px)) {
        p.control = ResolveControl(n->obj);
        p.target = p.control.obj;
        switch (p.control.kind) {
        case UiControlKind::Joystick: UpdateJoystick(p, px, w, in); break;
        case UiControlKind::ScreenButton:
            // Counted like keys, so two fingers on the same button hold it until both are lifted.
            SetMerged(InputSource::Touch, p.control.inputButton, touchCounts_, 1, in);
            break;
        case UiControlKind::Button:
        case UiControlKind::TapImage:
            feedback_.pressed.insert(p.control.obj->id().Bits());
            w.focus().Focus(w, p.control.obj); // keys and pad go on from what the finger chose
            break;
        case UiControlKind::Slider:
            // Focus moves before the value does, so keys and pad continue from this slider.
            w.focus().Focus(w, p.control.obj);
            UpdateSlider(p, px, w);
            break;
        case UiControlKind::None: break; // an element that only blocks
        }
    } else if (GameObject* hit = PickCollider(w, px)) {
        p.scene = true;
        p.target = hit;
        for (const auto& c : hit->components())
            if (c->enabled()) c->OnPointerDown();
    }
    // Worked out before p is moved away. A blocking element or empty space gives false.
    const bool landed = p.scene || p.control.kind != UiControlKind::None;
    // Stored even if nothing was hit, so that a repeated press with this id is noticed above.
    pointers_[id] = std::move(p);
    return landed;
}

void DeviceInput::PointerMove(int64_t id, Vec2 px, Vec2 delta, World& w, Input& in) {
    if (onPointer && in.Recording()) onPointer({PointerFeed::Kind::Move, id, px.x, px.y, delta.x, delta.y});
    Input::MuteFeeds mute(in);
    // Only the mouse or the earliest finger still down adds to the pointer movement, so a second
    // finger does not double it.
    const bool primary = id == kMouseId || (!fingerOrder_.empty() && fingerOrder_.front() == id);
    if (primary) in.AddPointerDelta(delta.x, delta.y);
    auto it = pointers_.find(id);
    // The movement above is counted first, since a mouse moves without a button held and then has
    // no entry here.
    if (it == pointers_.end()) return;
    Pointer& p = it->second;
    p.last = px;
    if (p.control.kind == UiControlKind::Joystick) UpdateJoystick(p, px, w, in);
    else if (p.control.kind == UiControlKind::Slider) UpdateSlider(p, px, w);
}

void DeviceInput::PointerUp(int64_t id, Vec2 px, World& w, Input& in) {
    if (onPointer && in.Recording()) onPointer({PointerFeed::Kind::Up, id, px.x, px.y});
    Input::MuteFeeds mute(in);
    auto it = pointers_.find(id);
    // Runs before the lookup can return, so a lifted finger never stays at the front. The next
    // finger in the list becomes the primary one.
    fingerOrder_.erase(std::remove(fingerOrder_.begin(), fingerOrder_.end(), id), fingerOrder_.end());
    if (it == pointers_.end()) return;
    // Taken out of the map before any click or callback runs, so code called from there finds this
    // press already ended and cannot invalidate p.
    Pointer p = std::move(it->second);
    pointers_.erase(it);
    switch (p.control.kind) {
    case UiControlKind::Joystick: {
        // A released stick sends 0 on both of its axes. Otherwise the last deflection would remain
        // in force.
        for (const std::string* axis : {&p.control.axisX, &p.control.axisY})
            if (!axis->empty()) in.SetAxis(InputSource::Touch, *axis, 0, true);
        if (GameObject* stick = p.target.get())
            if (GameObject* knob = stick->child(0)) feedback_.offsets.erase(knob->id().Bits());
        break;
    }
    case UiControlKind::ScreenButton: SetMerged(InputSource::Touch, p.control.inputButton, touchCounts_, -1, in); break;
    case UiControlKind::Button:
    case UiControlKind::TapImage: {
        GameObject* o = p.target.get();
        // The control may have been destroyed while it was held, and then there is nothing to
        // click.
        if (!o) break;
        feedback_.pressed.erase(o->id().Bits());
        // the click happens when the release is over the control that was pressed
        LayoutUi(w, targetSize, &feedback_.offsets, layout_);
        const UiNode* n = PickUi(layout_, px);
        // Compares the resolved controls, not the nodes, so letting go over another element that
        // resolves to the same control still clicks.
        if (!n || ResolveControl(n->obj).obj != o) break;
        if (p.control.kind == UiControlKind::Button) {
            if (Button* b = o->Get<Button>()) b->Click();
        } else if (Image* img = o->Get<Image>(); img && img->raycastTarget && UIInteractable(o)) {
            // Works on a copy, as a handler may change onClick or remove the image while the loop
            // runs.
            auto calls = img->onClick;
            for (auto& b : calls) b.Invoke(o);
        }
        break;
    }
    default: break;
    }
    // The object that was pressed gets the release wherever the pointer is by now, unless it no
    // longer exists.
    if (p.scene)
        if (GameObject* o = p.target.get())
            for (const auto& c : o->components())
                if (c->enabled()) c->OnPointerUp();
}

} // namespace rf::sdl
