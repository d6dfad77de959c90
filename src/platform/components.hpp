// The engine's own components: trigger volumes, cameras, the key light, renderers, particle
// effects, line renderers, audio sources, animation controllers, the interface elements and the
// on-screen controls. Each keeps the state the game reads and writes; the back ends (window, GL,
// sound) draw and play it, and in headless runs the state alone is enough.
#pragma once

#include "platform/contacts.hpp"
#include "platform/object.hpp"
#include "platform/registry.hpp"

#include <memory>
#include <string>
#include <vector>

namespace rf {

class AnimatorRuntime;
struct AnimController;

// Defines the engine's own classes (these components and the animator) in the registry. The
// registry calls it once, as it is first used; game classes register themselves with RF_CLASS.
void RegisterEngineClasses(Registry& r);

struct SpriteTag {
    static constexpr const char* kKind = "sprite";
};
struct MaterialTag {
    static constexpr const char* kKind = "material";
};
struct MeshTag {
    static constexpr const char* kKind = "mesh";
};
struct ClipTag {
    static constexpr const char* kKind = "audio clip";
};
struct FontTag {
    static constexpr const char* kKind = "font";
};
using SpriteRef = AssetName<SpriteTag>;
using MaterialRef = AssetName<MaterialTag>;
using MeshRef = AssetName<MeshTag>;
using ClipRef = AssetName<ClipTag>;
using FontRef = AssetName<FontTag>;

struct Bounds {
    Vec3 min{0}, max{0};
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
};

// ---------------------------------------------------------------------------------------------
// Trigger volumes. Every collider is a trigger; contacts reach the behaviours on its object.
class Collider : public Behaviour {
public:
    std::string layer = "Default";
    Vec3 center{0};
    virtual ColliderShape WorldShape() const = 0;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    ~Collider() override;
    // The world's per-step write of a centred sphere on an up-to-date plain placement (a moving
    // projectile), calling nothing: false, and nothing written, for any other collider.
    bool WriteMovedSphere(const ContactWorld::SphereWriter& spheres) const;

protected:
    explicit Collider(ShapeKind k) : shapeKind_(k) {}

private:
    friend class World;
    // Writes this step's world volume straight into its world's contact arrays, under the id it
    // holds (the world's per-step path, for live colliders, whose enable hook gave the contact
    // world their kind of shape): a centred sphere on a plain placement inline, bounds and all,
    // anything else out of line.
    void WriteShape(ContactWorld& contacts, const ContactWorld::SphereWriter& spheres) const;

    void WriteShapeGeneral(ContactWorld& contacts) const;
    ShapeKind shapeKind_;
    ColliderId cid_ = ~0u;
    uint32_t livePos_ = ~0u; // place in the world's list of live colliders
    bool registered_ = false;
};

class BoxCollider : public Collider {
public:
    BoxCollider() : Collider(ShapeKind::Box) {}
    Vec3 size{1};
    ColliderShape WorldShape() const override;
};

class SphereCollider : public Collider {
public:
    SphereCollider() : Collider(ShapeKind::Sphere) {}
    float radius = 0.5f;
    ColliderShape WorldShape() const override;
};

inline void Collider::WriteShape(ContactWorld& contacts, const ContactWorld::SphereWriter& spheres) const {
    if (shapeKind_ == ShapeKind::Sphere && IsZeroVec(center))
        if (const Vec3* p = gameObject()->plainPosition()) {
            spheres.Move(cid_, *p, static_cast<const SphereCollider*>(this)->radius);
            return;
        }
    WriteShapeGeneral(contacts);
}

inline bool Collider::WriteMovedSphere(const ContactWorld::SphereWriter& spheres) const {
    if (shapeKind_ != ShapeKind::Sphere || !IsZeroVec(center)) return false;
    const Vec3* p = gameObject()->placedPlainPosition();
    if (!p) return false;
    spheres.Move(cid_, *p, static_cast<const SphereCollider*>(this)->radius);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The directional key light: it shines along its object's forward direction. The renderer takes
// the first enabled one on an active object, in scene order.
class Light : public Behaviour {
public:
    Color color{0.92f, 0.9f, 1.0f, 1};
};

// ---------------------------------------------------------------------------------------------
class Camera : public Behaviour {
public:
    float fieldOfView = 60; // vertical, degrees, on a screen at least as wide as fitWidthAspect
    // On a screen narrower than this (width / height), the view keeps the horizontal field it has at
    // this shape and widens vertically instead, so what fits across a landscape view fits in portrait.
    float fitWidthAspect = 16.f / 9; // the shape scenes are framed for
    float nearClip = 0.1f;
    float farClip = 400;
    Color clearColor{0.05f, 0.06f, 0.12f, 1};
    Color fogColor{0.05f, 0.06f, 0.12f, 1};
    float fogStart = 60, fogEnd = 260;
    void OnEnable() override;
    uint64_t enableStamp = 0;
    // The camera that draws: enabled, on an active object; the one enabled last if several.
    static Camera* Active(World& w);
    // The vertical field of view (radians) on a screen of this shape (width / height).
    float VerticalFov(float aspect) const;
};

class MeshRenderer : public Behaviour {
public:
    MeshRef mesh{"cube"};
    MaterialRef material;
    Color color{1, 1, 1, 1}; // this renderer's own colour, not shared with others of the material
    float emission = 0;      // 0 lit, 1 fully self-lit (glowing)
    bool additive = false;   // drawn in the additive pass
    Bounds WorldBounds() const;
    Bounds LocalBounds() const;
    // WorldBounds().max.z, without the matrix and the corners when the object is only moved.
    float WorldMaxZ() const;

private:
    // The mesh's local bounds, looked up once per mesh (and again if the bounds source changes).
    mutable Bounds localBounds_;
    mutable std::string boundsMesh_;
    mutable uint64_t boundsStamp_ = 0;
    // WorldMaxZ's terms of the corners that do not change while the object is only moved, and
    // the turn, scale and bounds they were made for.
    struct ZKey {
        Quat rotation;
        Vec3 scale;
        Bounds bounds;
    };
    mutable bool zTermsValid_ = false;
    mutable ZKey zKey_{};
    mutable float zXYMax_ = 0; // the highest of the corners' x and y terms
    mutable float zZHi_ = 0;   // the higher of the near and far faces' z terms
    const Bounds& CachedBounds() const;
    const Bounds& LookUpBounds() const;
};

// Where the local bounds of a mesh by name come from (primitives built in; the renderer adds its
// loaded models).
using MeshBoundsFn = bool (*)(const std::string& mesh, Bounds& out);
void SetMeshBoundsProvider(MeshBoundsFn fn);
bool PrimitiveBounds(const std::string& mesh, Bounds& out);

class ParticleSystem : public Behaviour {
public:
    bool playOnActivate = true;
    bool loop = false;
    float duration = 1; // emission time of one play
    float rate = 30;    // particles a second while emitting
    int burst = 0;      // particles at the start of a play
    float lifetime = 0.6f;
    float speed = 4;
    float size = 0.3f;
    float spread = 180; // cone half-angle, degrees, around the object's forward
    Color color{1, 0.8f, 0.3f, 1};
    Color endColor{1, 0.2f, 0.05f, 0};
    float gravity = 0;

    void Play();
    void Stop(); // emission stops; live particles finish
    bool isPlaying() const { return emitting_; }
    int plays() const { return plays_; }
    void OnEnable() override;
    void OnDisable() override;
    void OnLateUpdate() override;

    struct Particle {
        Vec3 pos, vel;
        float age, life;
    };
    const std::vector<Particle>& particles() const { return particles_; }

private:
    bool emitting_ = false;
    float emitTime_ = 0;
    float emitAcc_ = 0;
    int plays_ = 0;
    std::vector<Particle> particles_;
    void Emit(int n);
};

class LineRenderer : public Behaviour {
public:
    bool useWorldSpace = true;
    std::vector<Vec3> positions;
    float width = 0.1f;
    Color color{1, 1, 1, 1};
    int positionCount() const { return int(positions.size()); }
    void SetPositionCount(int n) { positions.resize(size_t(std::max(0, n))); }
    void SetPosition(int i, const Vec3& p) {
        if (i >= 0 && i < int(positions.size())) positions[size_t(i)] = p;
    }
    void SetPositions(std::vector<Vec3> p) { positions = std::move(p); }
};

// ---------------------------------------------------------------------------------------------
// Sound. The sound back end plays what sources ask for; without one the game runs silent, and
// what was played is still recorded (tests and the trace read it).
class AudioSource;
struct AudioEngine {
    virtual ~AudioEngine() = default;
    virtual void Play(AudioSource& s, const std::string& clip, bool overlay, float volumeScale) = 0;
    virtual void Stop(AudioSource& s) = 0;
    virtual bool IsPlaying(const AudioSource& s) const = 0;
    virtual void Forget(AudioSource& s) = 0; // the source is going away
    virtual void Update() {}                 // once a frame: volume, pitch and mute changes reach voices
};
AudioEngine* CurrentAudio();
void SetAudioEngine(AudioEngine* e);

class AudioSource : public Behaviour {
public:
    ClipRef clip;
    float volume = 1; // 0..1
    float pitch = 1;
    bool mute = false;
    bool loop = false;
    bool playOnActivate = false;

    void Play();                                               // the source's clip from its start
    void PlayOneShot(const ClipRef& c, float volumeScale = 1); // laid over whatever plays
    void Stop();
    bool isPlaying() const;
    void SetVolume(float v) { volume = std::clamp(v, 0.f, 1.f); }

    struct Played {
        std::string clip;
        bool overlay;
        double time;
    };
    const std::vector<Played>& history() const { return history_; }

    void OnEnable() override;
    void OnDisable() override;
    ~AudioSource() override;

private:
    std::vector<Played> history_;
};

// ---------------------------------------------------------------------------------------------
// Animation controller on an object: parameters, a state machine and clips that animate the
// object's descendants and call operations on the behaviours of this object.
class Animator : public Behaviour {
public:
    std::string controller; // file under data/anim/
    Animator();
    ~Animator() override;
    void SetBool(std::string_view n, bool v);
    void SetInteger(std::string_view n, int v);
    void SetFloat(std::string_view n, float v);
    void SetTrigger(std::string_view n);
    void ResetTrigger(std::string_view n);
    bool GetBool(std::string_view n) const;
    int GetInteger(std::string_view n) const;
    float GetFloat(std::string_view n) const;
    bool HasParameter(std::string_view n) const;
    std::string CurrentState() const;

    void OnCreate() override;
    void OnEnable() override;
    void Tick(float dt);

private:
    std::unique_ptr<AnimatorRuntime> rt_;
    bool restartPending_ = false;
    struct SinkImpl;
    std::unique_ptr<SinkImpl> sink_;
    bool Ensure() const;
};

// ---------------------------------------------------------------------------------------------
// Interface elements. Layout: an object with a UIRect sits inside a Canvas; anchors are
// fractions of the parent's rectangle, sizes and positions are in reference pixels.
class UIRect : public Behaviour {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};
};

// A second placement of an element for narrow screens: while the screen's width / height is below
// maxAspect, the layout places (and scales) the element by these values instead of its UIRect's (code that moves
// the UIRect moves the wide placement only). A panel whose row does not fit across a phone held
// upright gets its portrait arrangement this way, set in data.
class AspectRect : public Behaviour {
public:
    float maxAspect = 1;
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};
    float scale = 1; // the element and what it holds, about its pivot
};

class Canvas : public Behaviour {
public:
    Vec2 referenceResolution{1920, 1080};
    float matchWidthOrHeight = 0.5f; // 0 scales by width, 1 by height
    int sortOrder = 0;
};

class CanvasGroup : public Behaviour {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    void SetAlpha(float a) { alpha = std::clamp(a, 0.f, 1.f); }
};

// A call made by an interface event: operation `op` of component `component` on `target`
// (component "GameObject" reaches the object itself: SetActive).
struct UIBinding {
    ObjRef target;
    std::string component;
    std::string op;
    Value arg;
    bool argSelf = false; // the argument is the object that raised the event
    void Invoke(GameObject* source) const;
};
template <> struct FieldTraits<UIBinding> {
    static std::string Kind() { return "binding"; }
    static bool Set(UIBinding& d, const Json& j, FieldContext& ctx, std::string& err);
};

class Image : public Behaviour {
public:
    SpriteRef sprite;
    Color color{1, 1, 1, 1};
    std::string fillMethod = "none"; // none, horizontal, vertical, radial
    int fillOrigin = 0;
    bool raycastTarget = true;      // takes touches (blocks what is beneath)
    std::vector<UIBinding> onClick; // a tap on the image
    Color trackColor{0, 0, 0, 0};   // a filled image's empty part shows this (alpha 0: nothing)

    // Within 0..1 however it was written (scene data sets fill_ directly).
    float fillAmount() const { return std::clamp(fill_, 0.f, 1.f); }
    void SetFillAmount(float f) { fill_ = std::clamp(f, 0.f, 1.f); }
    float fill_ = 1;
};

class Text : public Behaviour {
public:
    std::string text;
    float fontSize = 36;
    Color color{1, 1, 1, 1};
    std::string alignment = "center"; // left, center, right
    FontRef font;
};

// Text with simple markup (<b>, <i>, <color=#rrggbb>, <size=n>) and a typewriter count.
class RichText : public Text {
public:
    int maxVisibleCharacters = -1;   // -1: all
    int CharacterCount() const;      // characters once the markup is removed
    std::string VisibleText() const; // plain text of the first maxVisibleCharacters characters
    void ForceMeshUpdate() {}        // layout refresh; the count is always current here
};

class Button : public Behaviour {
public:
    bool interactable = true;
    std::vector<UIBinding> onClick;
    // A press from the pointer or a script: nothing when hidden or not interactable.
    bool Click();
};

class Slider : public Behaviour {
public:
    float minValue = 0, maxValue = 1;
    bool interactable = true;
    std::vector<UIBinding> onValueChanged;
    float value() const { return value_; }
    // Set by code or the pointer; the binding runs once when the value changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float value_ = 1;
};

// On-screen controls for touch screens; the window back end turns presses on them into input.
// A press reaches them through an element that takes touches (an image with its touch target on),
// so switching that flag off switches the control off.
// A stick: the finger's distance from its centre drives the axes; its first child is the knob.
class OnScreenStick : public Behaviour {
public:
    std::string horizontalAxis = "Horizontal"; // "" drives none
    std::string verticalAxis;                  // "" drives none
};
// A button: holds an input button while a finger is on it.
class OnScreenButton : public Behaviour {
public:
    std::string button = "Fire1";
};

// Does a control on this object take input: active, and every panel group above interactable.
bool UIInteractable(const GameObject* o);
// Performs the click of a script or test on the active object of that name (button or tapable image).
bool ClickObjectNamed(World& w, const std::string& name);

// Immediate-mode labels drawn over everything this frame (frame-rate overlay).
struct GuiLabelCmd {
    float x, y, w, h; // pixels from the top-left of the screen
    std::string text;
    int fontSize;
    Color color;
};
void GuiLabel(float x, float y, float w, float h, std::string text, int fontSize, Color color);
std::vector<GuiLabelCmd>& GuiLabels();

} // namespace rf
