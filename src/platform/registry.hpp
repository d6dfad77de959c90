// The class registry: for every behaviour class, its fields and operations by name, so that
// scene data sets fields and scheduled calls, animation events and interface bindings reach
// operations. Registration is the only place a field or operation name string appears.
//
//   RF_CLASS(Door) {
//       c.Field("openSpeed", &Door::openSpeed)
//        .Field("hinge", &Door::hinge)          // Ref<GameObject>: {"ref": "Frame/Hinge"} in data
//        .Op("Open", &Door::Open)
//        .Op("Slam", &Door::Slam)              // void Slam(float): events pass {"float": 2}
//        .Seq("Creak", &Door::Creak);          // Sequence Creak(): started by name
//   }
#pragma once

#include "platform/object.hpp"
#include "platform/sequence.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace rf {

// Data as parsed; only the files that read data include the whole of <nlohmann/json.hpp>.
using Json = nlohmann::json;

// A stored template (a description of an object subtree) that copies are made from.
struct TemplateRef {
    std::string name;
    std::shared_ptr<const Json> desc;
    explicit operator bool() const { return bool(desc); }
};

// Named assets (sprites, materials, meshes, sound clips, fonts): the data names them; the back
// ends load what they need on first use.
template <class Tag> struct AssetName {
    std::string name;
    bool empty() const { return name.empty(); }
    explicit operator bool() const { return !name.empty(); }
    bool operator==(const AssetName&) const = default;
};

// What a field setter needs from the scene builder.
struct FieldContext {
    virtual ~FieldContext() = default;
    // Object references are resolved once the whole scene (or copy) exists.
    virtual void DeferObject(const std::string& path, std::function<bool(GameObject*, std::string&)> assign) = 0;
    // The same for a reference that a plain function lands: assign(field, object, path, err), so
    // that the many references of a scene hold nothing more than the field's address.
    using AssignObjectFn = bool (*)(void* field, GameObject* o, const std::string& path, std::string& err);
    virtual void DeferObject(std::string path, AssignObjectFn assign, void* field) = 0;
    virtual bool LoadTemplate(const Json& j, TemplateRef& out, std::string& err) = 0;
};

template <class T, class = void> struct FieldTraits; // specialised below

struct FieldInfo {
    std::string name;
    std::string kind;
    std::function<bool(Behaviour*, const Json&, FieldContext&, std::string&)> set;
};

struct OpInfo {
    ValueKind arg = ValueKind::None;
    bool sequence = false;
    std::function<void(Behaviour*, const Value&)> call;
    std::function<SeqHandle(Behaviour*, const Value&)> start; // sequences only
};

struct ClassInfo {
    std::string name;
    std::function<std::unique_ptr<Behaviour>()> make;
    std::vector<FieldInfo> fields;
    std::map<std::string, OpInfo, std::less<>> ops;
    uint32_t hooks = 0;
    uint32_t index = 0; // place in the order of registration, dense from 0
    std::type_index type = std::type_index(typeid(void));
    // A test of the values as a whole, run once the scene (or copy) is built and its references
    // resolved: false with err saying what is wrong fails the load.
    std::function<bool(const Behaviour*, std::string&)> check;
    const FieldInfo* FindField(std::string_view n) const {
        if (n.empty()) return nullptr; // no field has an empty name
        for (auto& f : fields)         // the length and the first letter before the rest
            if (f.name.size() == n.size() && f.name[0] == n[0] && f.name == n) return &f;
        return nullptr;
    }
    const OpInfo* FindOp(std::string_view n) const {
        auto it = ops.find(n);
        return it == ops.end() ? nullptr : &it->second;
    }
};

// Converts a by-name argument to the operation's parameter; numbers convert between int and float.
bool ConvertArg(const Value& in, ValueKind want, Value& out);

template <class T> class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    template <class F, class U>
    requires std::is_base_of_v<U, T> ClassBuilder& Field(const char* name, F U::*member) {
        FieldInfo f;
        f.name = name;
        f.kind = FieldTraits<F>::Kind();
        f.set = [member](Behaviour* b, const Json& j, FieldContext& ctx, std::string& err) {
            return FieldTraits<F>::Set(static_cast<T*>(b)->*member, j, ctx, err);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    ClassBuilder& Op(const char* name, void (T::*fn)()) {
        return AddOp(name, ValueKind::None, [fn](Behaviour* b, const Value&) { (static_cast<T*>(b)->*fn)(); });
    }
    ClassBuilder& Op(const char* name, void (T::*fn)(int)) {
        return AddOp(name, ValueKind::Int,
                     [fn](Behaviour* b, const Value& v) { (static_cast<T*>(b)->*fn)(std::get<int>(v)); });
    }
    ClassBuilder& Op(const char* name, void (T::*fn)(float)) {
        return AddOp(name, ValueKind::Float,
                     [fn](Behaviour* b, const Value& v) { (static_cast<T*>(b)->*fn)(std::get<float>(v)); });
    }
    ClassBuilder& Op(const char* name, void (T::*fn)(bool)) {
        return AddOp(name, ValueKind::Bool,
                     [fn](Behaviour* b, const Value& v) { (static_cast<T*>(b)->*fn)(std::get<bool>(v)); });
    }
    ClassBuilder& Op(const char* name, void (T::*fn)(std::string)) {
        return AddOp(name, ValueKind::String,
                     [fn](Behaviour* b, const Value& v) { (static_cast<T*>(b)->*fn)(std::get<std::string>(v)); });
    }
    ClassBuilder& Op(const char* name, void (T::*fn)(const std::string&)) {
        return AddOp(name, ValueKind::String,
                     [fn](Behaviour* b, const Value& v) { (static_cast<T*>(b)->*fn)(std::get<std::string>(v)); });
    }
    ClassBuilder& Op(const char* name, void (T::*fn)(GameObject*)) {
        return AddOp(name, ValueKind::Object, [fn](Behaviour* b, const Value& v) {
            (static_cast<T*>(b)->*fn)(Resolve(ObjectId::FromBits(std::get<ObjectArg>(v).bits)));
        });
    }

    // Sequences started by name run on the receiving behaviour.
    ClassBuilder& Seq(const char* name, Sequence (T::*fn)()) {
        return AddSeq(name, ValueKind::None, [fn](Behaviour* b, const Value&) { return (static_cast<T*>(b)->*fn)(); });
    }
    ClassBuilder& Seq(const char* name, Sequence (T::*fn)(int)) {
        return AddSeq(name, ValueKind::Int,
                      [fn](Behaviour* b, const Value& v) { return (static_cast<T*>(b)->*fn)(std::get<int>(v)); });
    }
    ClassBuilder& Seq(const char* name, Sequence (T::*fn)(float)) {
        return AddSeq(name, ValueKind::Float,
                      [fn](Behaviour* b, const Value& v) { return (static_cast<T*>(b)->*fn)(std::get<float>(v)); });
    }

    // Takes the fields and operations of an already registered base class.
    ClassBuilder& Inherit(const char* baseName);

    // Data faults no single field shows (a value that only a list of names admits, a reference
    // that must be set): fn(object, err) is false with err set.
    ClassBuilder& Check(bool (*fn)(const T&, std::string&)) {
        info_.check = [fn](const Behaviour* b, std::string& err) { return fn(*static_cast<const T*>(b), err); };
        return *this;
    }

private:
    ClassBuilder& AddOp(const char* name, ValueKind k, std::function<void(Behaviour*, const Value&)> f) {
        OpInfo o;
        o.arg = k;
        o.call = std::move(f);
        info_.ops[name] = std::move(o);
        return *this;
    }
    ClassBuilder& AddSeq(const char* name, ValueKind k, std::function<Sequence(Behaviour*, const Value&)> f);
    ClassInfo& info_;
};

struct Registry {
    static Registry& Get();
    const ClassInfo* Find(std::string_view name) const;
    const ClassInfo* FindByType(std::type_index t) const;
    std::vector<const ClassInfo*> All() const;

    template <class T> void Define(const char* name, void (*reg)(ClassBuilder<T>&)) {
        auto info = std::make_unique<ClassInfo>();
        info->name = name;
        info->make = [] { return std::unique_ptr<Behaviour>(new T()); };
        info->hooks = HooksOf<T>();
        info->type = std::type_index(typeid(T));
        pending_.push_back({std::move(info), [reg](ClassInfo& ci) {
                                ClassBuilder<T> b(ci);
                                reg(b);
                            }});
    }
    // Runs the registration functions (bases named by Inherit first); called once at start.
    void Finish();

    template <class T> static uint32_t HooksOf() {
        uint32_t h = 0;
        if (!std::is_same_v<decltype(&T::OnUpdate), void (Behaviour::*)()>) h |= HookUpdate;
        if (!std::is_same_v<decltype(&T::OnLateUpdate), void (Behaviour::*)()>) h |= HookLate;
        if (!std::is_same_v<decltype(&T::OnFixedStep), void (Behaviour::*)()>) h |= HookFixed;
        if (!std::is_same_v<decltype(&T::OnContactEnter), void (Behaviour::*)(GameObject*)>) h |= HookContactEnter;
        if (!std::is_same_v<decltype(&T::OnContactStay), void (Behaviour::*)(GameObject*)>) h |= HookContactStay;
        if (!std::is_same_v<decltype(&T::OnContactExit), void (Behaviour::*)(GameObject*)>) h |= HookContactExit;
        if (!std::is_same_v<decltype(&T::OnPointerDown), void (Behaviour::*)()>) h |= HookPointer;
        if (!std::is_same_v<decltype(&T::OnPointerUp), void (Behaviour::*)()>) h |= HookPointer;
        if (!std::is_same_v<decltype(&T::OnLabelGui), void (Behaviour::*)()>) h |= HookLabel;
        return h;
    }

private:
    struct Pending {
        std::unique_ptr<ClassInfo> info;
        std::function<void(ClassInfo&)> reg;
    };
    friend class ClassBuilderBase;
    std::vector<Pending> pending_;
    std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>> classes_;
    // The same classes by name for Find (every component a scene names): a hash, not a walk of
    // string compares down the tree. The keys view the classes' own names.
    struct NameHash {
        // A class name's length and the eight letters at each end tell the classes apart well
        // enough, at a fraction of the cost of hashing every letter; the key compare settles it.
        size_t operator()(std::string_view s) const noexcept {
            const size_t n = s.size();
            uint64_t head = 0, tail = 0;
            if (n >= 8) {
                std::memcpy(&head, s.data(), 8);
                std::memcpy(&tail, s.data() + n - 8, 8);
            } else if (n > 0) {
                std::memcpy(&head, s.data(), n);
            }
            const uint64_t h = (head * 0x9e3779b97f4a7c15ull) ^ ((tail + n) * 0xc2b2ae3d27d4eb4full);
            return size_t(h ^ (h >> 29));
        }
    };
    std::unordered_map<std::string_view, const ClassInfo*, NameHash> byName_;
    uint32_t nextIndex_ = 0;
    bool finished_ = false;
    void FinishOne(const std::string& name);
    template <class T> friend class ClassBuilder;
};

template <class T> ClassBuilder<T>& ClassBuilder<T>::Inherit(const char* baseName) {
    auto& reg = Registry::Get();
    reg.FinishOne(baseName);
    if (const ClassInfo* base = reg.Find(baseName)) {
        for (auto& f : base->fields)
            if (!info_.FindField(f.name)) info_.fields.push_back(f);
        for (auto& [n, o] : base->ops) info_.ops.emplace(n, o);
    }
    return *this;
}

template <class T>
ClassBuilder<T>& ClassBuilder<T>::AddSeq(const char* name, ValueKind k,
                                         std::function<Sequence(Behaviour*, const Value&)> f) {
    OpInfo o;
    o.arg = k;
    o.sequence = true;
    o.start = [f](Behaviour* b, const Value& v) { return b->StartSequence(f(b, v)); };
    o.call = [f](Behaviour* b, const Value& v) { b->StartSequence(f(b, v)); };
    info_.ops[name] = std::move(o);
    return *this;
}

#define RF_CLASS_NAMED(T, NAME)                                                                                        \
    static void rf_register_##T(::rf::ClassBuilder<T>& c);                                                             \
    [[maybe_unused]] static const bool rf_registered_##T =                                                             \
        (::rf::Registry::Get().Define<T>(NAME, &rf_register_##T), true);                                               \
    static void rf_register_##T([[maybe_unused]] ::rf::ClassBuilder<T>& c)
#define RF_CLASS(T) RF_CLASS_NAMED(T, #T)

// ---------------------------------------------------------------------------------------------
// Field kinds and how data sets them.

// The conversions of the plain kinds are defined in registry.cpp, where Json is complete; the
// kinds made from templates below reach the data through the helpers in detail.
namespace detail {
std::string JsonKindName(const Json& j);
bool ParseColor(const Json& j, Color& out, std::string& err);
bool ParseObjectPath(const Json& j, std::string& path, bool& isNull, std::string& err);
// null clears the name.
bool ParseAssetName(const Json& j, const char* kind, std::string& name, std::string& err);
// The length of a list; false with err set when j is not a list.
bool ListSize(const Json& j, size_t& size, std::string& err);
const Json& ListItem(const Json& j, size_t i);
} // namespace detail

#define RF_PLAIN_FIELD(T, KIND)                                                                                        \
    template <> struct FieldTraits<T> {                                                                                \
        static std::string Kind() { return KIND; }                                                                     \
        static bool Set(T& d, const Json& j, FieldContext& ctx, std::string& err);                                     \
    }
RF_PLAIN_FIELD(bool, "bool");
RF_PLAIN_FIELD(int, "int");
RF_PLAIN_FIELD(float, "float");
RF_PLAIN_FIELD(std::string, "string");
RF_PLAIN_FIELD(Vec2, "vector2");
RF_PLAIN_FIELD(Vec3, "vector");
RF_PLAIN_FIELD(Vec4, "vector4");
RF_PLAIN_FIELD(Color, "colour");
RF_PLAIN_FIELD(TemplateRef, "template");
RF_PLAIN_FIELD(ObjRef, "object reference");
// Quaternions are written as Euler angles in degrees.
RF_PLAIN_FIELD(Quat, "rotation (Euler degrees)");
#undef RF_PLAIN_FIELD

template <class Tag> struct FieldTraits<AssetName<Tag>> {
    static std::string Kind() { return Tag::kKind; }
    static bool Set(AssetName<Tag>& d, const Json& j, FieldContext&, std::string& err) {
        return detail::ParseAssetName(j, Tag::kKind, d.name, err);
    }
};
// A behaviour class, or an interface that behaviours implement: the object must carry one.
template <class T>
struct FieldTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Behaviour, T> || std::is_polymorphic_v<T>>> {
    static std::string Kind() { return "component reference"; }
    static bool Set(Ref<T>& d, const Json& j, FieldContext& ctx, std::string& err) {
        std::string path;
        bool isNull = false;
        if (!detail::ParseObjectPath(j, path, isNull, err)) return false;
        d = nullptr;
        if (isNull) return true;
        ctx.DeferObject(std::move(path), &Assign, &d);
        return true;
    }
    static bool Assign(void* field, GameObject* o, const std::string& path, std::string& e) {
        T* c = o->Get<T>();
        if (!c) return e = "object '" + path + "' has no component of the referenced kind", false;
        *static_cast<Ref<T>*>(field) = c;
        return true;
    }
};
template <class E> struct FieldTraits<std::vector<E>> {
    static std::string Kind() { return "list of " + FieldTraits<E>::Kind(); }
    static bool Set(std::vector<E>& d, const Json& j, FieldContext& ctx, std::string& err) {
        size_t n = 0;
        if (!detail::ListSize(j, n, err)) return false;
        d.clear();
        d.resize(n); // sized once: deferred references keep pointing at the elements
        for (size_t i = 0; i < n; ++i) {
            if (!FieldTraits<E>::Set(d[i], detail::ListItem(j, i), ctx, err)) {
                err = "item " + std::to_string(i) + ": " + err;
                return false;
            }
        }
        return true;
    }
};

} // namespace rf
