// Scene objects (name, tag, activity, hierarchy, placement), the behaviour base class with its
// hooks, and weak references to objects and behaviours.
#pragma once

#include "platform/types.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace rf {

class World;
class GameObject;
class Behaviour;
struct ClassInfo;
struct SeqHandle;
class Sequence;

// Generation-checked handle of a scene object; gen 0 is "not set".
struct ObjectId {
    uint32_t index = 0;
    uint32_t gen = 0;
    bool operator==(const ObjectId&) const = default;
    uint64_t Bits() const { return (uint64_t(gen) << 32) | index; }
    static ObjectId FromBits(uint64_t b) { return {uint32_t(b & 0xffffffffu), uint32_t(b >> 32)}; }
};

GameObject* Resolve(ObjectId id);

// b as a T (a behaviour class or an interface behaviours implement), or nullptr: dynamic_cast's
// answer, learnt once per class of behaviour (below Behaviour).
template <class T> T* ComponentAs(Behaviour* b);

enum class Space { Self, World };

// Interned tags: comparing tags is comparing integers.
using TagId = uint32_t;
TagId InternTag(std::string_view tag);
const std::string& TagName(TagId id);

class GameObject {
public:
    GameObject(World& world, ObjectId id, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    World& world() const { return *world_; }
    ObjectId id() const { return id_; }

    // ---- identity ----
    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return TagName(tag_); }
    TagId tagId() const { return tag_; }
    void SetTag(std::string_view t) { tag_ = InternTag(t); }
    bool CompareTag(std::string_view t) const;
    bool CompareTag(TagId t) const { return tag_ == t; }

    // ---- activity ----
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Immediate: enable/disable hooks of the behaviours whose state changes run inside the call,
    // parent before children.
    void SetActive(bool on);
    bool destroyed() const { return destroyed_; }

    // ---- hierarchy ----
    GameObject* parent() const { return parent_; }
    int childCount() const { return int(children_.size()); }
    GameObject* child(int i) const { return (i >= 0 && i < int(children_.size())) ? children_[size_t(i)] : nullptr; }
    const std::vector<GameObject*>& children() const { return children_; }
    void SetAsLastSibling();
    // Reparent; by default the world position, rotation and scale stay where they were.
    void SetParent(GameObject* newParent, bool keepWorld = true);
    // Descendant by a name path ("A/B/C"), inactive objects included; nullptr when missing.
    GameObject* FindPath(std::string_view path) const;
    bool IsDescendantOf(const GameObject* other) const;

    // ---- placement ----
    const Vec3& localPosition() const { return localPos_; }
    const Quat& localRotation() const { return localRot_; }
    const Vec3& localScale() const { return localScale_; }
    void SetLocalPosition(const Vec3& p) {
        localPos_ = p;
        ++changes_;
        MarkDirty();
    }
    void SetLocalRotation(const Quat& q);
    void SetLocalScale(const Vec3& s);
    Vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const Vec3& e);

    Vec3 position() const {
        if (place_.dirty) UpdateWorld();
        return worldPos_;
    }
    Quat rotation() const {
        if (place_.dirty) UpdateWorld();
        return worldRot_;
    }
    Vec3 lossyScale() const {
        if (place_.dirty) UpdateWorld();
        return worldScale_;
    }
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    Vec3 eulerAngles() const;
    void SetEulerAngles(const Vec3& e);
    const Mat4& localToWorld() const;
    // World rotation identity and world scale 1: world placement is a translation.
    bool plainPlacement() const {
        if (place_.dirty) UpdateWorld();
        return place_.plain;
    }
    // The world position when the world placement is a translation, else nullptr: what a per-step
    // reader (a sphere collider) needs in one call, with a moved projectile's update inline.
    const Vec3* plainPosition() const {
        if (place_.dirty) {
            if (UpdateUnderPlainParent()) return &worldPos_;
            UpdateWorld();
        }
        return place_.plain ? &worldPos_ : nullptr;
    }
    // The same when the world placement is up to date, else nullptr: nothing is updated (for a
    // pass that calls nothing).
    const Vec3* placedPlainPosition() const { return placedPlain() ? &worldPos_ : nullptr; }

    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

    // Move by v in own axes (world displacement = world rotation * v, not scaled) or world axes.
    void Translate(const Vec3& v, Space space = Space::Self) {
        // The common case of projectiles, in one compare: no turn or scale of its own, placed since
        // its last turn or scale, with no children to mark. Its parent only moves it, and is placed
        // too (nothing below an unplaced object is placed), so the world position is what the update
        // would make of it: it is made now and the object stays up to date.
        if (space == Space::Self && placedCopiedLeaf()) {
            assert(!parent_ || parent_->placedPlain());
            localPos_ += v;
            ++changes_;
            worldPos_ = parent_ ? parent_->worldPos_ + localPos_ : localPos_;
            matrixDirty_ = true;
            return;
        }
        TranslateOther(v.x, v.y, v.z, space);
    }
    // Turn by Euler angles about own axes (rotation * euler) or world axes (euler * rotation).
    void Rotate(const Vec3& euler, Space space = Space::Self);
    void RotateAxis(const Vec3& axis, float degrees, Space space = Space::Self);
    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;

    // ---- components ----
    template <class T> T* Get() const {
        for (auto& c : components_)
            if (auto* t = ComponentAs<T>(c.get())) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetAll() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = ComponentAs<T>(c.get())) out.push_back(t);
        return out;
    }
    // Also searches descendants (depth first), inactive ones when includeInactive.
    template <class T> T* GetInChildren(bool includeInactive = false) const {
        if (auto* t = Get<T>()) return t;
        for (auto* ch : children_)
            if (includeInactive || ch->activeInHierarchy())
                if (auto* t = ch->GetInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Behaviour>>& components() const { return components_; }
    Behaviour* GetByClass(std::string_view className) const;

    // ---- change counts ----
    // What a reader that keeps something worked out from an object's parts (a road piece's reach)
    // compares instead of the parts' state. An equal count means no change in between: changes()
    // moves with every write of the local position, rotation or scale, every change of the
    // activity in the hierarchy and every switch of one of its components' enabled flag (a value
    // written again unchanged counts too); childListChanges() with every change to the list of
    // children (order included). What the scene builder writes into an object it is building is
    // not counted: the new object joins its parent's children, and that list's count moves.
    uint32_t changes() const { return changes_; }
    uint32_t childListChanges() const { return childListChanges_; }

private:
    friend class World;
    friend class SceneBuilder;
    friend class Behaviour; // counts its enabled flag's switches in its object's changes
    void MarkDirty() {
        if (place_.dirty) return; // invariant: below a dirty object everything is dirty
        place_.dirty = true;
        if (!children_.empty()) MarkSubtreeDirty();
    }
    // The rest of Translate. The move comes as its floats, so that the inline caller passes them as
    // they are in registers (as a vector it would be put together in memory first).
    void TranslateOther(float x, float y, float z, Space space);
    // After every change to the list of children: whether it has any, in its placement's flags (for
    // Translate's one compare), and the list's change count.
    void NoteChildren() {
        place_.parentOf = !children_.empty();
        ++childListChanges_;
    }
    void MarkSubtreeDirty();
    void MarkChildrenDirty();
    void UpdateWorld() const;
    // The update of an unturned, unscaled object whose parent only moves it (a pooled projectile):
    // false, and nothing done, for any other.
    bool UpdateUnderPlainParent() const {
        if (place_.localState != kLocalFlatCopied || !parent_ || !parent_->placedPlain()) return false;
        worldPos_ = parent_->worldPos_ + localPos_;
        place_.dirty = false;
        matrixDirty_ = true;
        return true;
    }
    void PropagateActive(bool parentActive);
    Vec3 EulerOf(const Quat& q) const;

    World* world_;
    ObjectId id_;
    std::string name_;
    TagId tag_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyed_ = false;
    bool everActive_ = false;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Behaviour>> components_;
    uint32_t componentHooks_ = 0;   // the union of the components' hooks (HookBits)
    uint32_t changes_ = 0;          // see changes()
    uint32_t childListChanges_ = 0; // see childListChanges()

    Vec3 localPos_{0};
    Quat localRot_{1, 0, 0, 0};
    Vec3 localScale_{1};
    // World placement, derived lazily: position, rotation and scale first (cheap, what most
    // readers want); the matrix only when someone asks for it.
    // Local rotation identity and local scale 1 or not, worked out by the first update after a turn
    // or a scale (a move leaves it known); copied: the world rotation and scale are the local ones as
    // they stand (the parent only moves this object), so a move's update is one add.
    enum : uint8_t { kLocalUnknown, kLocalTurned, kLocalFlat, kLocalFlatCopied };
    // The placement's state in four bytes side by side, so that the per-step paths test the
    // combinations they need ("up to date and plain", "up to date, copied and childless") in one
    // compare.
    struct Placement {
        bool dirty = true;
        bool plain = false;    // world rotation identity and world scale 1, as of the last update
        bool parentOf = false; // has children (kept by whoever changes the list)
        uint8_t localState = kLocalUnknown;
    };
    static_assert(sizeof(Placement) == 4);
    static uint32_t PlaceBits(const Placement& p) {
        uint32_t v;
        std::memcpy(&v, &p, sizeof v);
        return v;
    }
    static constexpr uint32_t PlaceMask(uint8_t dirty, uint8_t plain, uint8_t parentOf, uint8_t local) {
        return std::bit_cast<uint32_t>(std::array<uint8_t, 4>{dirty, plain, parentOf, local});
    }
    // up to date, and its world placement a translation
    bool placedPlain() const { return (PlaceBits(place_) & PlaceMask(0xff, 0xff, 0, 0)) == PlaceMask(0, 1, 0, 0); }
    // up to date, and its parent only moves it, with no turn or scale of its own
    bool placedCopied() const {
        return (PlaceBits(place_) & PlaceMask(0xff, 0, 0, 0xff)) == PlaceMask(0, 0, 0, kLocalFlatCopied);
    }
    // the same, with no children (and so plain: a copied placement is plain while it is up to date)
    bool placedCopiedLeaf() const { return PlaceBits(place_) == PlaceMask(0, 1, 0, kLocalFlatCopied); }
    mutable Placement place_;
    mutable bool matrixDirty_ = true; // the matrix is not made from the world placement as it stands
    mutable Vec3 worldPos_{0};
    mutable Quat worldRot_{1, 0, 0, 0};
    mutable Vec3 worldScale_{1};
    mutable Mat4 world_m_{1};
    // the last rotation put into Euler angles, and its angles
    mutable bool eulerValid_ = false;
    mutable Quat eulerQuat_{1, 0, 0, 0};
    mutable Vec3 euler_{0};
};

// Which hooks a class implements, so the world only calls what is there.
enum HookBits : uint32_t {
    HookUpdate = 1u << 0,
    HookFixed = 1u << 1,
    HookPointer = 1u << 3,
    HookLabel = 1u << 4,
    HookLate = 1u << 5,
    // one a contact kind, in ContactEvent::Kind's order (the bit of kind k is HookContactEnter << k)
    HookContactEnter = 1u << 6,
    HookContactStay = 1u << 7,
    HookContactExit = 1u << 8,
};

// A component of a scene object: the game's behaviours and the engine's own components
// (renderers, colliders, audio sources, interface elements) alike.
class Behaviour {
public:
    virtual ~Behaviour();

    GameObject* gameObject() const { return owner_; }
    GameObject* obj() const { return owner_; }
    World& world() const { return owner_->world(); }
    const ClassInfo* classInfo() const { return class_; }
    const std::string& className() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // enabled and its object active in the hierarchy
    bool isActiveAndEnabled() const;

    // ---- hooks (override what the class needs) ----
    virtual void OnCreate() {}     // once, the first time the object is active in the hierarchy
    virtual void OnEnable() {}     // after creation, and whenever enabled-and-active turns true
    virtual void OnStart() {}      // once, before the first per-frame step
    virtual void OnUpdate() {}     // each frame while enabled and active
    virtual void OnLateUpdate() {} // each frame, after the per-frame hooks (engine components)
    virtual void OnFixedStep();    // each physics step while enabled and active
    virtual void OnDisable() {}    // whenever enabled-and-active turns false
    virtual void OnContactEnter(GameObject* other) {}
    virtual void OnContactStay(GameObject* other) {}
    virtual void OnContactExit(GameObject* other) {}
    virtual void OnPointerDown() {} // pointer pressed on this object's collider
    virtual void OnPointerUp() {}   // the hold begun on this collider ended
    virtual void OnLabelGui() {}    // immediate-mode labels, each rendered frame

    // ---- scheduled calls (by operation name, on game time) ----
    void Schedule(std::string_view op, float delay);
    void ScheduleRepeating(std::string_view op, float delay, float period);
    void CancelScheduled(std::string_view op);
    void CancelAllScheduled();
    bool IsScheduled(std::string_view op) const;

    // ---- sequences hosted by this behaviour ----
    SeqHandle StartSequence(Sequence seq);
    // A sequence registered by name on this class (from data, events, bindings).
    SeqHandle StartSequence(std::string_view name);
    void StopSequence(SeqHandle& h);
    void StopAllSequences();

    // ---- calls by name ----
    bool HasOperation(std::string_view op) const;
    // Calls operation (or starts the sequence) `op` with `arg`; false (and a log line) when unknown.
    bool Call(std::string_view op, const Value& arg = {});

    bool created() const { return created_; }
    bool started() const { return step_.started; }

    // How many behaviours were ever made: while it stays the same, no object gained a component
    // (the engine's and the game's components are all behaviours, and nothing takes one away).
    static uint32_t madeCount() { return made_.load(std::memory_order_relaxed); }

protected:
    Behaviour() { made_.fetch_add(1, std::memory_order_relaxed); }

private:
    friend class World;
    friend class GameObject;
    friend class SceneBuilder;
    friend struct Registry;
    GameObject* owner_ = nullptr;
    const ClassInfo* class_ = nullptr;
    uint32_t hooks_ = 0;
    bool enabled_ = true;
    bool created_ = false;
    bool liveEnabled_ = false; // last enable/disable hook sent: true after OnEnable, false after OnDisable
    bool inStartQueue_ = false;
    // Started, and counted among the world's live fixed-step behaviours: side by side, so that the
    // physics pass asks both in one compare (FixedReady).
    struct StepState {
        bool started = false;
        bool liveFixed = false;
    };
    static_assert(sizeof(StepState) == 2);
    StepState step_;
    bool listedFixed_ = false; // has an entry in that list (possibly stale, until compacted)
    bool FixedReady() const {
        uint16_t v;
        std::memcpy(&v, &step_, sizeof v);
        return v == 0x0101; // both true, in either byte order
    }
    static inline std::atomic<uint32_t> made_{0};
    uint32_t seq_ = 0;          // creation order among the world's behaviours
    uint32_t classIndex_ = ~0u; // its class's place in the registry (ClassInfo::index)
    template <class T> friend T* ComponentAs(Behaviour* b);
};

namespace detail {
// Per class of behaviour (by registry index), whether it is a T: 0 not asked yet, 1 yes, 2 no.
// Objects are made and looked into on the main thread only.
template <class T> struct CastMemo { static inline std::vector<uint8_t> known; };
// For an interface that is not a behaviour (a cross cast), where it sits inside each concrete class
// that has it: the cast is then an add, not a walk of the class hierarchy.
template <class T> struct CrossMemo {
    static inline std::vector<std::pair<const std::type_info*, std::ptrdiff_t>> offsets;
};
} // namespace detail

template <class T> T* ComponentAs(Behaviour* b) {
    if constexpr (std::is_same_v<T, Behaviour>) {
        return b;
    } else {
        const uint32_t k = b->classIndex_;
        auto& known = detail::CastMemo<T>::known;
        if (k < known.size()) {
            if (known[k] == 2) return nullptr;
            if constexpr (std::is_base_of_v<Behaviour, T>) {
                if (known[k] == 1) return static_cast<T*>(b);
            } else if (known[k] == 1) {
                const std::type_info* type = &typeid(*b);
                for (const auto& [t, offset] : detail::CrossMemo<T>::offsets)
                    if (t == type) return reinterpret_cast<T*>(reinterpret_cast<char*>(b) + offset);
            }
        }
        T* t = dynamic_cast<T*>(b);
        if (k != ~0u) {
            if (k >= known.size()) known.resize(size_t(k) + 1, 0);
            known[k] = t ? 1 : 2;
        }
        if constexpr (!std::is_base_of_v<Behaviour, T>) {
            auto& offsets = detail::CrossMemo<T>::offsets;
            const std::type_info* type = &typeid(*b);
            if (t && k != ~0u && std::none_of(offsets.begin(), offsets.end(), [&](auto& e) { return e.first == type; }))
                offsets.emplace_back(type, reinterpret_cast<char*>(t) - reinterpret_cast<char*>(b));
        }
        return t;
    }
}

// Weak reference to a scene object: reads as null once the object is destroyed or its scene is gone.
template <class T> class Ref;

template <> class Ref<GameObject> {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(GameObject* o) : id_(o ? o->id() : ObjectId{}) {}
    GameObject* get() const { return id_.gen ? Resolve(id_) : nullptr; }
    GameObject* operator->() const { return get(); }
    GameObject& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator GameObject*() const { return get(); }
    ObjectId id() const { return id_; }
    bool operator==(const Ref& o) const { return id_ == o.id_; }

private:
    ObjectId id_;
};
using ObjRef = Ref<GameObject>;

// Weak reference to a component (by its object and its place among the object's components). T is a
// behaviour class, or an interface that behaviours implement beside Behaviour (a polymorphic class
// of its own): a HUD field can then name what a behaviour needs of the HUD, not the HUD's class.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* c) { Set(c); }
    T* get() const {
        if (!id_.gen) return nullptr;
        GameObject* o = Resolve(id_);
        if (!o || slot_ >= o->components().size()) return nullptr;
        Behaviour* b = o->components()[slot_].get();
        if constexpr (std::is_base_of_v<Behaviour, T>) return static_cast<T*>(b);
        else return ComponentAs<T>(b);
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }
    GameObject* gameObject() const { return id_.gen ? Resolve(id_) : nullptr; }
    void Set(T* c);

private:
    ObjectId id_;
    uint32_t slot_ = 0;
};

template <class T> void Ref<T>::Set(T* c) {
    Behaviour* b = nullptr;
    if constexpr (std::is_base_of_v<Behaviour, T>) b = c;
    else b = dynamic_cast<Behaviour*>(c);
    if (!b || !b->gameObject()) {
        id_ = {};
        return;
    }
    GameObject* o = b->gameObject();
    id_ = o->id();
    const auto& comps = o->components();
    for (size_t i = 0; i < comps.size(); ++i)
        if (comps[i].get() == b) slot_ = uint32_t(i);
}

} // namespace rf
