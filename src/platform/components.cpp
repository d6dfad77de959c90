// The engine's own components and their registration.
#include "platform/components.hpp"

#include "platform/data_json.hpp"
#include "platform/log.hpp"
#include "platform/mathx.hpp"
#include "platform/random.hpp"
#include "platform/world.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rf {

// ---- colliders ----
void Collider::OnCreate() {
    // Joins the contact world with the layer's index and mask, which are read at this moment. No
    // shape is given yet; OnEnable supplies it.
    World& w = world();
    const uint32_t l = w.LayerIndex(layer);
    cid_ = w.contacts().Add(l, w.LayerMask(l));
    registered_ = true;
    w.RegisterCollider(this);
}
void Collider::OnEnable() {
    // Without a contact id from OnCreate there is nothing to switch on.
    if (!registered_) return;
    // The shape is set before the collider is enabled, so the contact world does not see it live
    // at a stale place.
    world().contacts().SetShape(cid_, WorldShape());
    world().contacts().SetEnabled(cid_, true);
    world().NoteColliderLive(this, true);
}
void Collider::OnDisable() {
    if (!registered_) return;
    world().contacts().SetEnabled(cid_, false);
    world().NoteColliderLive(this, false);
}
Collider::~Collider() {
    // A collider that never went through OnCreate has neither a registration nor a contact id to
    // give back.
    if (registered_ && gameObject()) {
        world().UnregisterCollider(this);
        world().contacts().Remove(cid_);
    }
}

ColliderShape BoxCollider::WorldShape() const {
    const GameObject* o = gameObject();
    ColliderShape s;
    s.kind = ShapeKind::Box;
    s.rotation = o->rotation();
    // A mirrored object has a negative scale; the absolute value keeps the extents positive.
    const Vec3 sc = glm::abs(o->lossyScale());
    // With no offset the centre is the object's position, which saves a transform.
    s.center = center == Vec3(0) ? o->position() : o->TransformPoint(center);
    // The size is a full edge length: size 2 under scale 3 gives a half extent of 3.
    s.halfExtents = size * sc * 0.5f;
    return s;
}
// The same volumes as WorldShape, without the virtual call and the temporary (the centred sphere on
// a plain placement is WriteShape's own, inline).
void Collider::WriteShapeGeneral(ContactWorld& contacts) const {
    const GameObject* o = gameObject();
    const Vec3 sc = glm::abs(o->lossyScale());
    const Vec3 c = center == Vec3(0) ? o->position() : o->TransformPoint(center);
    // The kind tag alone decides the cast below, so it must match the real class of the collider.
    if (shapeKind_ == ShapeKind::Sphere) {
        const float r = static_cast<const SphereCollider*>(this)->radius;
        // A sphere stays round under uneven scale by taking the largest axis: radius 0.5 under
        // scale (1, 2, 3) becomes 1.5. SphereCollider::WorldShape must use the same rule.
        contacts.SetSphere(cid_, c, r * std::max(sc.x, std::max(sc.y, sc.z)));
    } else {
        const Vec3 size = static_cast<const BoxCollider*>(this)->size;
        contacts.SetBox(cid_, c, size * sc * 0.5f, o->rotation());
    }
}

ColliderShape SphereCollider::WorldShape() const {
    const GameObject* o = gameObject();
    ColliderShape s;
    s.kind = ShapeKind::Sphere;
    const Vec3 sc = glm::abs(o->lossyScale());
    s.center = center == Vec3(0) ? o->position() : o->TransformPoint(center);
    s.radius = radius * std::max(sc.x, std::max(sc.y, sc.z));
    return s;
}

// ---- cameras ----
namespace {
// Counts camera enables over the whole program, so a later enable has a higher stamp.
uint64_t g_cameraStamp = 0;
}
void Camera::OnEnable() { enableStamp = ++g_cameraStamp; }
// Picks the enabled camera that was switched on last, on an object active in the hierarchy; null
// if there is none. It walks the whole active scene on each call, keeping no cached answer.
Camera* Camera::Active(World& w) {
    Camera* best = nullptr;
    // Pushed in reverse so the first root is popped first; children are pushed the same way, which
    // gives a depth-first walk in hierarchy order.
    std::vector<GameObject*> stack(w.roots().rbegin(), w.roots().rend());
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // Skipping here also skips the children, which cannot be active under an inactive object.
        if (!o->activeInHierarchy()) continue;
        if (auto* c = o->Get<Camera>(); c && c->enabled() && (!best || c->enableStamp > best->enableStamp)) best = c;
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(*it);
    }
    return best;
}
float Camera::VerticalFov(float aspect) const {
    // Keeps the angle away from 0 and 180 degrees, where the tangent used below collapses or blows
    // up.
    const float fov = glm::radians(std::clamp(fieldOfView, 1.f, 179.f));
    const float fit = std::max(fitWidthAspect, 0.01f);
    // Written as a negated test so that a NaN aspect also returns the plain angle, along with zero
    // and negative ones. Views at least as wide as the fitting shape need no widening.
    if (!(aspect > 0) || aspect >= fit) return fov;
    // the horizontal half-extent at the fitting shape, spread over this narrower one
    const float halfWidth = std::tan(fov * 0.5f) * fit;
    // With a 60 degree field, a fitting aspect of 1 and a view of aspect 0.5, the half width is
    // 0.577, the tangent becomes 1.155 and the result is about 98 degrees.
    return std::min(2 * std::atan(halfWidth / aspect), glm::radians(179.f));
}

// ---- renderers ----
namespace {
MeshBoundsFn g_meshBounds = nullptr;
uint64_t g_meshBoundsStamp = 1; // bumped whenever the source of mesh bounds changes
} // namespace
void SetMeshBoundsProvider(MeshBoundsFn fn) {
    // The new stamp makes every renderer look its bounds up again on the next request, since the
    // old ones may have come from another source.
    g_meshBounds = fn;
    ++g_meshBoundsStamp;
}
// Returns false for an unknown name and leaves the output untouched; LookUpBounds relies on that
// to keep its default box.
bool PrimitiveBounds(const std::string& mesh, Bounds& out) {
    if (mesh == "cube" || mesh == "sphere" || mesh == "cylinder" || mesh == "capsule" || mesh == "cone" ||
        mesh == "octahedron" || mesh == "torus" || mesh == "pyramid") {
        out = {Vec3(-0.5f), Vec3(0.5f)};
        // The capsule is two units tall, twice the height of the other solids.
        if (mesh == "capsule") out = {Vec3(-0.5f, -1, -0.5f), Vec3(0.5f, 1, 0.5f)};
        return true;
    }
    if (mesh == "quad" || mesh == "plane") {
        // A quad stands in the xy plane and a plane lies in xz; both are flat, with zero thickness
        // on the third axis.
        out = {Vec3(-0.5f, -0.5f, 0), Vec3(0.5f, 0.5f, 0)};
        if (mesh == "plane") out = {Vec3(-0.5f, 0, -0.5f), Vec3(0.5f, 0, 0.5f)};
        return true;
    }
    return false;
}
inline const Bounds& MeshRenderer::CachedBounds() const {
    // The cache holds while both the bounds source and the mesh name are unchanged, so assigning
    // another mesh name needs no notice. The returned reference is to a member that the next
    // lookup overwrites.
    if (boundsStamp_ == g_meshBoundsStamp && boundsMesh_ == mesh.name) [[likely]]
        return localBounds_;
    return LookUpBounds();
}
const Bounds& MeshRenderer::LookUpBounds() const {
    Bounds b{Vec3(-0.5f), Vec3(0.5f)};
    // The provider is asked first, then the built-in shapes, and a unit cube remains if neither
    // knows the name. That fallback is cached too, and stays until the mesh name or the provider
    // changes.
    if (!(g_meshBounds && g_meshBounds(mesh.name, b))) PrimitiveBounds(mesh.name, b);
    localBounds_ = b;
    boundsMesh_ = mesh.name;
    boundsStamp_ = g_meshBoundsStamp;
    return localBounds_;
}
Bounds MeshRenderer::LocalBounds() const { return CachedBounds(); }
// Encloses the eight transformed corners of the local box, so a turned object gets a looser fit: a
// unit cube turned 45 degrees about y comes out about 1.41 wide in x and z.
Bounds MeshRenderer::WorldBounds() const {
    const Bounds l = LocalBounds();
    const Mat4& m = gameObject()->localToWorld();
    // Starts inside out, so the first corner sets both ends.
    Bounds w{Vec3(1e30f), Vec3(-1e30f)};
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i choose min or max on x, y and z, which visits each corner once.
        Vec3 c((i & 1) ? l.max.x : l.min.x, (i & 2) ? l.max.y : l.min.y, (i & 4) ? l.max.z : l.min.z);
        Vec3 p = Vec3(m * Vec4(c, 1));
        w.min = glm::min(w.min, p);
        w.max = glm::max(w.max, p);
    }
    return w;
}

namespace {
bool IsUnturnedUnit(const Quat& r, const Vec3& s) {
    // The comparison is exact. A turn with w = -1 is the same rotation but fails here and takes
    // the general path, which costs time and not correctness.
    return r.w == 1 && r.x == 0 && r.y == 0 && r.z == 0 && s == Vec3(1);
}
} // namespace

float MeshRenderer::WorldMaxZ() const {
    const GameObject* o = gameObject();
    // Under a parent that only moves its children (no turn, unit scale) the object's world turn and
    // scale are its local ones and its world z is the parent's plus its own, added exactly as the
    // world placement adds them: read that way, the object's own world placement is never derived
    // (a road piece moves every frame and each of its parts would be brought up to date).
    const GameObject* parent = o->parent();
    // An object without a parent always takes the general branch below.
    const bool underPlain = parent && parent->plainPlacement();
    Quat r;
    Vec3 sc;
    float z;
    if (underPlain) {
        r = o->localRotation();
        sc = o->localScale();
        z = parent->position().z + o->localPosition().z;
    } else {
        r = o->rotation();
        sc = o->lossyScale();
        z = o->position().z;
    }
    // With no turn and unit scale every corner's z is its local z plus the object's, rounded the
    // same way the matrix does it; the highest corner is then the local maximum's.
    if (IsUnturnedUnit(r, sc)) return CachedBounds().max.z + z;
    // Otherwise each corner's z is what the matrix product adds up, (m0z x + m1z y) + (m2z z +
    // m3z), where only m3z (the world z) changes while the object is just moved: the rest is kept
    // for as long as the world turn, the world scale and the mesh's bounds stay what they were.
    const Bounds& l = CachedBounds();
    // compared bit for bit: a -0 for a 0 only makes the terms again, which is never wrong
    const ZKey key{r, sc, l};
    // The first call has no stored terms; later ones recompute only when the turn, scale or bounds
    // differ in some bit.
    if (!zTermsValid_ || std::memcmp(&key, &zKey_, sizeof key) != 0) {
        const Mat4& m = o->localToWorld();
        float xy[4];
        // The x and y terms do not depend on which z face a corner lies on, so four sums cover all
        // eight corners.
        for (int i = 0; i < 4; ++i)
            xy[i] = m[0].z * ((i & 1) ? l.max.x : l.min.x) + m[1].z * ((i & 2) ? l.max.y : l.min.y);
        zXYMax_ = std::max({xy[0], xy[1], xy[2], xy[3]});
        // Both faces are tried because a turned or mirrored object can have a negative z factor,
        // which makes the lower local face the higher one in the world.
        zZHi_ = std::max(m[2].z * l.min.z, m[2].z * l.max.z);
        zKey_ = key;
        zTermsValid_ = true;
    }
    // The matrix's translation column holds the world z plus a zero (so a -0 reads as +0). A
    // rounded sum never falls when one of its terms grows, so the highest of the eight corners is
    // the highest x and y term plus the higher face: the same float the eight sums would give.
    const float t = z + 0.0f;
    // The brackets matter: they follow the grouping of the matrix product, and adding in another
    // order could round to a different float.
    return zXYMax_ + (zZHi_ + t);
}

// ---- particles ----
void ParticleSystem::Play() {
    // Restarts the emission clock and drops any leftover fraction of a particle, but leaves
    // particles already in flight alone. The burst goes out at once, before the first update.
    emitting_ = true;
    emitTime_ = 0;
    emitAcc_ = 0;
    ++plays_;
    if (burst > 0) Emit(burst);
}
// Only new emission ends; living particles play out their remaining life in OnLateUpdate.
void ParticleSystem::Stop() { emitting_ = false; }
void ParticleSystem::OnEnable() {
    if (playOnActivate) Play();
}
void ParticleSystem::OnDisable() {
    emitting_ = false;
    // Unlike Stop, disabling removes the living particles too, so none reappear when the object is
    // enabled again.
    particles_.clear();
}
void ParticleSystem::Emit(int n) {
    // Particles live in world space; their look is cosmetic, so they draw from their own stream
    // and never disturb the game's random sequence.
    static Random cosmetic(0x5eed);
    const Vec3 origin = gameObject()->position();
    const Quat rot = gameObject()->rotation();
    // At 2000 living particles the rest of the request is dropped, not postponed.
    for (int i = 0; i < n && particles_.size() < 2000; ++i) {
        // The first angle tilts away from the object's forward z axis and the second turns around
        // it, so the spread is the half angle of a cone. A spread of 0 sends everything straight
        // ahead.
        const float a = glm::radians(cosmetic.Range(0.f, spread));
        const float b = glm::radians(cosmetic.Range(0.f, 360.f));
        Vec3 dir(std::sin(a) * std::cos(b), std::sin(a) * std::sin(b), std::cos(a));
        // Speed varies from half to full and life from 70 to 100 percent: a lifetime of 2 gives
        // 1.4 to 2 seconds. Age starts at 0.
        particles_.push_back(
            {origin, rot * dir * speed * cosmetic.Range(0.5f, 1.f), 0.f, lifetime * cosmetic.Range(0.7f, 1.f)});
    }
}
void ParticleSystem::OnLateUpdate() {
    const float dt = DeltaTime();
    if (emitting_) {
        emitTime_ += dt;
        // Carries the fraction between frames so low rates still emit: at rate 10 and a step of
        // 0.25 s the first frame gets 2.5, emits 2 and keeps 0.5, and the next reaches 3 and emits
        // 3.
        emitAcc_ += dt * rate;
        int n = int(emitAcc_);
        emitAcc_ -= float(n);
        if (n > 0) Emit(n);
        // Checked after emitting, so the frame that passes the duration still emits its full
        // share.
        if (!loop && emitTime_ >= duration) emitting_ = false;
    }
    // Particles emitted just above are moved and aged in this same frame. Velocity is updated
    // before position, so gravity already acts on this step.
    for (auto& p : particles_) {
        p.age += dt;
        p.vel.y -= gravity * dt;
        p.pos += p.vel * dt;
    }
    particles_.erase(
        std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.life; }),
        particles_.end());
}

// ---- audio ----
namespace {
// May be null, when no engine is set; the sources then make no sound but still record what they
// were asked to play.
AudioEngine* g_audio = nullptr;
}
AudioEngine* CurrentAudio() { return g_audio; }
void SetAudioEngine(AudioEngine* e) { g_audio = e; }

void AudioSource::Play() {
    if (!gameObject()->activeInHierarchy() || clip.empty()) return; // a hidden source is silent
    // The history and the trace are written before the engine is asked, so they do not depend on
    // an engine being present.
    history_.push_back({clip.name, false, world().time().gameTime});
    world().Trace("sound", {{"object", gameObject()->name()}, {"clip", clip.name}});
    // A normal play is passed as not one-shot at full volume scale; PlayOneShot passes true and
    // the caller's scale instead.
    if (g_audio) g_audio->Play(*this, clip.name, false, 1);
}
void AudioSource::PlayOneShot(const ClipRef& c, float volumeScale) {
    if (!gameObject()->activeInHierarchy() || c.empty()) return;
    history_.push_back({c.name, true, world().time().gameTime});
    world().Trace("sound", {{"object", gameObject()->name()}, {"clip", c.name}});
    if (g_audio) g_audio->Play(*this, c.name, true, volumeScale);
}
void AudioSource::Stop() {
    if (g_audio) g_audio->Stop(*this);
}
bool AudioSource::isPlaying() const { return g_audio && g_audio->IsPlaying(*this); }
void AudioSource::OnEnable() {
    if (playOnActivate) Play();
}
void AudioSource::OnDisable() { Stop(); }
AudioSource::~AudioSource() {
    // The engine is told before the source's memory goes, so it can drop what it holds for it.
    if (g_audio) g_audio->Forget(*this);
}

// ---- interface ----
bool UIInteractable(const GameObject* o) {
    // A null object counts as not interactable. Above that, one enabled group with interactable
    // off blocks everything under it, and a nearer group cannot lift the block; a disabled group
    // has no say.
    if (!o || !o->activeInHierarchy()) return false;
    for (const GameObject* p = o; p; p = p->parent())
        if (auto* g = p->Get<CanvasGroup>(); g && g->enabled() && !g->interactable) return false;
    return true;
}

void UIBinding::Invoke(GameObject* source) const {
    GameObject* t = target.get();
    if (!t) {
        LogOnce("an interface binding to '" + op + "' has no target");
        return;
    }
    // The source is passed by id and not by pointer. Without a source, a binding marked for self
    // falls back to its stored argument.
    Value a = argSelf && source ? Value(ObjectArg{source->id().Bits()}) : arg;
    // The object itself is not a component, so its one operation is handled here. The argument
    // must hold a real bool: an integer 1 is logged as unknown and changes nothing.
    if (component == "GameObject") {
        if (op == "SetActive" && std::holds_alternative<bool>(a)) t->SetActive(std::get<bool>(a));
        else LogOnce("an interface binding calls an unknown object operation '" + op + "'");
        return;
    }
    Behaviour* b = t->GetByClass(component);
    if (!b) {
        LogOnce("an interface binding names '" + component + "' that '" + t->name() + "' does not have");
        return;
    }
    b->Call(op, a);
}

bool FieldTraits<UIBinding>::Set(UIBinding& d, const Json& j, FieldContext& ctx, std::string& err) {
    if (!j.is_object())
        return err = "a binding is {\"target\": {\"ref\": ...}, \"component\": ..., \"op\": ...}", false;
    // Unknown keys are refused, so a misspelt "arg" is reported and not silently ignored.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "target" && it.key() != "component" && it.key() != "op" && it.key() != "arg")
            return err = "unknown key '" + it.key() + "' in a binding", false;
    if (!j.contains("op") || !j["op"].is_string()) return err = "a binding needs an \"op\"", false;
    d.op = j["op"].get<std::string>();
    // Without a component the binding addresses the object itself.
    d.component = "GameObject";
    if (j.contains("component")) {
        if (!j["component"].is_string()) return err = "a binding's \"component\" must be a class name", false;
        d.component = j["component"].get<std::string>();
    }
    std::string path;
    bool isNull = false;
    if (!j.contains("target") || !detail::ParseObjectPath(j["target"], path, isNull, err) || isNull)
        return err = "a binding needs a \"target\" reference", false;
    // The target may not exist yet while fields are being read, so it is looked up later. The
    // callback holds a reference to the binding, which must stay at the same address until then.
    ctx.DeferObject(path, [&d, path](GameObject* o, std::string& e) {
        d.target = o;
        const std::string comp = d.component;
        if (comp != "GameObject") {
            Behaviour* b = o->GetByClass(comp);
            if (!b) return e = "binding target '" + path + "' has no component " + comp, false;
            // Checking the operation here reports a wrong name at load time and not at the first
            // click.
            if (!b->HasOperation(d.op)) return e = comp + " has no operation '" + d.op + "'", false;
        }
        return true;
    });
    // Clears both forms first, so a binding that is set again without an argument keeps nothing of
    // the old one.
    d.arg = {};
    d.argSelf = false;
    if (j.contains("arg")) {
        const Json& a = j["arg"];
        // The order of the tests matters: an integer also passes as a number, so it is tried
        // first, making 2 an int and 2.0 a float. The self reference "." is likewise tested before
        // other references.
        if (a.is_boolean()) d.arg = a.get<bool>();
        else if (a.is_number_integer()) d.arg = a.get<int>();
        else if (a.is_number()) d.arg = a.get<float>();
        else if (a.is_string()) d.arg = a.get<std::string>();
        else if (a.is_object() && a.contains("ref") && a["ref"] == ".") d.argSelf = true;
        else if (a.is_object() && a.contains("ref") && a["ref"].is_string()) {
            std::string apath = a["ref"].get<std::string>();
            // Also resolved later, with the same need for the binding to stay in place; the
            // object's id bits are kept as the argument.
            ctx.DeferObject(apath, [&d](GameObject* o, std::string&) {
                d.arg = ObjectArg{o->id().Bits()};
                return true;
            });
        } else return err = "a binding's \"arg\" must be a bool, number, string or reference", false;
    }
    return true;
}

bool Button::Click() {
    // The button's own switch, its enabled state and the groups above it must all agree. True
    // means the click was accepted, even if no binding is attached.
    if (!interactable || !enabled() || !UIInteractable(gameObject())) return false;
    // The list may change while it runs (a binding can hide the panel): walk a copy.
    auto calls = onClick;
    for (auto& b : calls) b.Invoke(gameObject());
    return true;
}

void Slider::SetValue(float v) {
    // Clamping comes before the comparison, so pushing past a limit that is already reached
    // notifies nobody: at value 1 with a maximum of 1, setting 5 does nothing.
    v = std::clamp(v, minValue, maxValue);
    if (v == value_) return;
    // Stored before the bindings run, so they read the new value, and one that sets the same value
    // again stops at the comparison above.
    value_ = v;
    auto calls = onValueChanged;
    for (auto& b : calls) b.Invoke(gameObject());
}
void Slider::SetValueWithoutNotify(float v) { value_ = std::clamp(v, minValue, maxValue); }

// Follows the same rules as a real tap and returns whether the click was accepted. A button on the
// object decides alone; the image's bindings are tried only when there is none.
bool ClickObjectNamed(World& w, const std::string& name) {
    GameObject* o = w.Find(name);
    if (!o) {
        Log("click: no active object named '" + name + "'");
        return false;
    }
    if (auto* b = o->Get<Button>()) return b->Click();
    if (auto* img = o->Get<Image>(); img && !img->onClick.empty()) {
        // A blocked image is refused without a log line, like a disabled button; only a missing or
        // unclickable object is logged.
        if (!img->raycastTarget || !UIInteractable(o)) return false;
        auto calls = img->onClick;
        for (auto& b : calls) b.Invoke(o);
        return true;
    }
    Log("click: '" + name + "' is neither a button nor a tapable image");
    return false;
}

// ---- rich text ----
namespace {
std::string StripMarkup(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '<') {
            // A "<" with no ">" after it is ordinary text and is kept. Otherwise everything
            // between the two goes, whatever the tag is called: "<b>Hi</b>" becomes "Hi".
            size_t close = s.find('>', i);
            if (close != std::string::npos) {
                // Lands on the closing bracket; the loop's own step then moves past it.
                i = close;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}
size_t Utf8Count(const std::string& s) {
    size_t n = 0;
    // UTF-8 continuation bytes have the top bits 10; counting all other bytes counts code points,
    // so a two-byte letter counts once.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
} // namespace
int RichText::CharacterCount() const { return int(Utf8Count(StripMarkup(text))); }
std::string RichText::VisibleText() const {
    std::string plain = StripMarkup(text);
    // A negative limit means no limit.
    if (maxVisibleCharacters < 0) return plain;
    size_t count = 0, i = 0;
    for (; i < plain.size(); ++i) {
        if ((static_cast<unsigned char>(plain[i]) & 0xC0) != 0x80) {
            // Stops at the lead byte of the first hidden character, so the cut never splits one.
            // For "Héy" with a limit of 2 it stops at byte 3 and returns "Hé".
            if (count == size_t(maxVisibleCharacters)) break;
            ++count;
        }
    }
    return plain.substr(0, i);
}

// ---- immediate-mode labels ----
std::vector<GuiLabelCmd>& GuiLabels() {
    // Built on first use, so labels can be added however early the first call comes.
    static std::vector<GuiLabelCmd> labels;
    return labels;
}
void GuiLabel(float x, float y, float w, float h, std::string text, int fontSize, Color color) {
    GuiLabels().push_back({x, y, w, h, std::move(text), fontSize, color});
}

// ---- registration ----
// Called once, by the registry as it is first used: the engine's classes are there before any
// scene data or game code asks for them, however the engine library is linked.
void RegisterShotClasses(Registry& r);  // shots.cpp
void RegisterFocusClasses(Registry& r); // ui_focus.cpp

// The strings are the names that data and by-name lookups use, so they must stay as they are even
// if a C++ member is renamed. A member without a Field or Op entry here is not reachable by name
// through these definitions.
void RegisterEngineClasses(Registry& r) {
    RegisterShotClasses(r);
    RegisterFocusClasses(r);
    r.Define<BoxCollider>("BoxCollider", [](ClassBuilder<BoxCollider>& c) {
        c.Field("layer", &BoxCollider::layer).Field("center", &BoxCollider::center).Field("size", &BoxCollider::size);
    });
    r.Define<SphereCollider>("SphereCollider", [](ClassBuilder<SphereCollider>& c) {
        c.Field("layer", &SphereCollider::layer)
            .Field("center", &SphereCollider::center)
            .Field("radius", &SphereCollider::radius);
    });
    r.Define<Light>("Light", [](ClassBuilder<Light>& c) { c.Field("color", &Light::color); });
    r.Define<Camera>("Camera", [](ClassBuilder<Camera>& c) {
        c.Field("fieldOfView", &Camera::fieldOfView)
            .Field("fitWidthAspect", &Camera::fitWidthAspect)
            .Field("nearClip", &Camera::nearClip)
            .Field("farClip", &Camera::farClip)
            .Field("clearColor", &Camera::clearColor)
            .Field("fogColor", &Camera::fogColor)
            .Field("fogStart", &Camera::fogStart)
            .Field("fogEnd", &Camera::fogEnd);
    });
    r.Define<MeshRenderer>("MeshRenderer", [](ClassBuilder<MeshRenderer>& c) {
        c.Field("mesh", &MeshRenderer::mesh)
            .Field("material", &MeshRenderer::material)
            .Field("color", &MeshRenderer::color)
            .Field("emission", &MeshRenderer::emission)
            .Field("additive", &MeshRenderer::additive);
    });
    r.Define<ParticleSystem>("ParticleSystem", [](ClassBuilder<ParticleSystem>& c) {
        // Fields are settings only; the two Op entries at the end make Play and Stop callable by
        // name. Neither takes an argument, so they can also be scheduled.
        c.Field("playOnActivate", &ParticleSystem::playOnActivate)
            .Field("loop", &ParticleSystem::loop)
            .Field("duration", &ParticleSystem::duration)
            .Field("rate", &ParticleSystem::rate)
            .Field("burst", &ParticleSystem::burst)
            .Field("lifetime", &ParticleSystem::lifetime)
            .Field("speed", &ParticleSystem::speed)
            .Field("size", &ParticleSystem::size)
            .Field("spread", &ParticleSystem::spread)
            .Field("color", &ParticleSystem::color)
            .Field("endColor", &ParticleSystem::endColor)
            .Field("gravity", &ParticleSystem::gravity)
            .Op("Play", &ParticleSystem::Play)
            .Op("Stop", &ParticleSystem::Stop);
    });
    r.Define<LineRenderer>("LineRenderer", [](ClassBuilder<LineRenderer>& c) {
        c.Field("useWorldSpace", &LineRenderer::useWorldSpace)
            .Field("positions", &LineRenderer::positions)
            .Field("width", &LineRenderer::width)
            .Field("color", &LineRenderer::color);
    });
    r.Define<AudioSource>("AudioSource", [](ClassBuilder<AudioSource>& c) {
        c.Field("clip", &AudioSource::clip)
            .Field("volume", &AudioSource::volume)
            .Field("pitch", &AudioSource::pitch)
            .Field("mute", &AudioSource::mute)
            .Field("loop", &AudioSource::loop)
            .Field("playOnActivate", &AudioSource::playOnActivate)
            .Op("Play", &AudioSource::Play)
            .Op("Stop", &AudioSource::Stop);
    });
    r.Define<Animator>("Animator", [](ClassBuilder<Animator>& c) { c.Field("controller", &Animator::controller); });
    r.Define<UIRect>("UIRect", [](ClassBuilder<UIRect>& c) {
        c.Field("anchorMin", &UIRect::anchorMin)
            .Field("anchorMax", &UIRect::anchorMax)
            .Field("pivot", &UIRect::pivot)
            .Field("anchoredPosition", &UIRect::anchoredPosition)
            .Field("sizeDelta", &UIRect::sizeDelta);
    });
    r.Define<AspectRect>("AspectRect", [](ClassBuilder<AspectRect>& c) {
        c.Field("maxAspect", &AspectRect::maxAspect)
            .Field("anchorMin", &AspectRect::anchorMin)
            .Field("anchorMax", &AspectRect::anchorMax)
            .Field("pivot", &AspectRect::pivot)
            .Field("anchoredPosition", &AspectRect::anchoredPosition)
            .Field("sizeDelta", &AspectRect::sizeDelta)
            .Field("scale", &AspectRect::scale);
    });
    r.Define<Canvas>("Canvas", [](ClassBuilder<Canvas>& c) {
        c.Field("referenceResolution", &Canvas::referenceResolution)
            .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
            .Field("sortOrder", &Canvas::sortOrder);
    });
    r.Define<CanvasGroup>("CanvasGroup", [](ClassBuilder<CanvasGroup>& c) {
        c.Field("alpha", &CanvasGroup::alpha)
            .Field("interactable", &CanvasGroup::interactable)
            .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    });
    r.Define<Image>("Image", [](ClassBuilder<Image>& c) {
        // The fill amount is tied straight to the stored member fill_.
        c.Field("sprite", &Image::sprite)
            .Field("color", &Image::color)
            .Field("fillAmount", &Image::fill_)
            .Field("fillMethod", &Image::fillMethod)
            .Field("fillOrigin", &Image::fillOrigin)
            .Field("raycastTarget", &Image::raycastTarget)
            .Field("onClick", &Image::onClick)
            .Field("trackColor", &Image::trackColor);
    });
    r.Define<Text>("Text", [](ClassBuilder<Text>& c) {
        c.Field("text", &Text::text)
            .Field("fontSize", &Text::fontSize)
            .Field("color", &Text::color)
            .Field("alignment", &Text::alignment)
            .Field("font", &Text::font);
    });
    r.Define<RichText>("RichText", [](ClassBuilder<RichText>& c) {
        // Takes over the fields of Text, which is defined just above, and adds only the character
        // limit.
        c.Inherit("Text").Field("maxVisibleCharacters", &RichText::maxVisibleCharacters);
    });
    r.Define<Button>("Button", [](ClassBuilder<Button>& c) {
        // Each onClick entry is read by the UIBinding reader above, which checks its keys and
        // defers its target.
        c.Field("interactable", &Button::interactable).Field("onClick", &Button::onClick);
    });
    r.Define<OnScreenStick>("OnScreenStick", [](ClassBuilder<OnScreenStick>& c) {
        c.Field("horizontalAxis", &OnScreenStick::horizontalAxis).Field("verticalAxis", &OnScreenStick::verticalAxis);
    });
    r.Define<OnScreenButton>("OnScreenButton",
                             [](ClassBuilder<OnScreenButton>& c) { c.Field("button", &OnScreenButton::button); });
    r.Define<Slider>("Slider", [](ClassBuilder<Slider>& c) {
        // Tied to the stored member and not to SetValue, so reading it from data neither clamps it
        // nor runs onValueChanged.
        c.Field("value", &Slider::value_)
            .Field("minValue", &Slider::minValue)
            .Field("maxValue", &Slider::maxValue)
            .Field("interactable", &Slider::interactable)
            .Field("onValueChanged", &Slider::onValueChanged);
    });
}

} // namespace rf
