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

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace rf {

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
    std::type_index type = std::type_index(typeid(void));
    const FieldInfo* FindField(std::string_view n) const {
        for (auto& f : fields)
            if (f.name == n) return &f;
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
        if (!std::is_same_v<decltype(&T::OnContactEnter), void (Behaviour::*)(GameObject*)>) h |= HookContact;
        if (!std::is_same_v<decltype(&T::OnContactStay), void (Behaviour::*)(GameObject*)>) h |= HookContact;
        if (!std::is_same_v<decltype(&T::OnContactExit), void (Behaviour::*)(GameObject*)>) h |= HookContact;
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

namespace detail {
std::string JsonKindName(const Json& j);
bool ParseColor(const Json& j, Color& out, std::string& err);
bool ParseObjectPath(const Json& j, std::string& path, bool& isNull, std::string& err);
} // namespace detail

template <> struct FieldTraits<bool> {
    static std::string Kind() { return "bool"; }
    static bool Set(bool& d, const Json& j, FieldContext&, std::string& err) {
        if (!j.is_boolean()) return err = "expected a bool, got " + detail::JsonKindName(j), false;
        d = j.get<bool>();
        return true;
    }
};
template <> struct FieldTraits<int> {
    static std::string Kind() { return "int"; }
    static bool Set(int& d, const Json& j, FieldContext&, std::string& err) {
        if (!j.is_number_integer()) return err = "expected an int, got " + detail::JsonKindName(j), false;
        d = j.get<int>();
        return true;
    }
};
template <> struct FieldTraits<float> {
    static std::string Kind() { return "float"; }
    static bool Set(float& d, const Json& j, FieldContext&, std::string& err) {
        if (!j.is_number()) return err = "expected a number, got " + detail::JsonKindName(j), false;
        d = j.get<float>();
        return true;
    }
};
template <> struct FieldTraits<std::string> {
    static std::string Kind() { return "string"; }
    static bool Set(std::string& d, const Json& j, FieldContext&, std::string& err) {
        if (!j.is_string()) return err = "expected a string, got " + detail::JsonKindName(j), false;
        d = j.get<std::string>();
        return true;
    }
};
template <int N> struct VecFieldTraits {
    template <class V> static bool Set(V& d, const Json& j, std::string& err) {
        if (!j.is_array() || j.size() != size_t(N))
            return err = "expected an array of " + std::to_string(N) + " numbers, got " + detail::JsonKindName(j),
                   false;
        for (int i = 0; i < N; ++i) {
            if (!j[size_t(i)].is_number()) return err = "expected numbers in the array", false;
            d[i] = j[size_t(i)].get<float>();
        }
        return true;
    }
};
template <> struct FieldTraits<Vec2> {
    static std::string Kind() { return "vector2"; }
    static bool Set(Vec2& d, const Json& j, FieldContext&, std::string& err) {
        return VecFieldTraits<2>::Set(d, j, err);
    }
};
template <> struct FieldTraits<Vec3> {
    static std::string Kind() { return "vector"; }
    static bool Set(Vec3& d, const Json& j, FieldContext&, std::string& err) {
        return VecFieldTraits<3>::Set(d, j, err);
    }
};
template <> struct FieldTraits<Vec4> {
    static std::string Kind() { return "vector4"; }
    static bool Set(Vec4& d, const Json& j, FieldContext&, std::string& err) {
        return VecFieldTraits<4>::Set(d, j, err);
    }
};
template <> struct FieldTraits<Color> {
    static std::string Kind() { return "colour"; }
    static bool Set(Color& d, const Json& j, FieldContext&, std::string& err) { return detail::ParseColor(j, d, err); }
};
template <> struct FieldTraits<TemplateRef> {
    static std::string Kind() { return "template"; }
    static bool Set(TemplateRef& d, const Json& j, FieldContext& ctx, std::string& err) {
        if (j.is_null()) return d = {}, true;
        return ctx.LoadTemplate(j, d, err);
    }
};
template <class Tag> struct FieldTraits<AssetName<Tag>> {
    static std::string Kind() { return Tag::kKind; }
    static bool Set(AssetName<Tag>& d, const Json& j, FieldContext&, std::string& err) {
        if (j.is_null()) return d.name.clear(), true;
        if (!j.is_string()) return err = std::string("expected the name of a ") + Tag::kKind, false;
        d.name = j.get<std::string>();
        return true;
    }
};
template <> struct FieldTraits<ObjRef> {
    static std::string Kind() { return "object reference"; }
    static bool Set(ObjRef& d, const Json& j, FieldContext& ctx, std::string& err) {
        std::string path;
        bool isNull = false;
        if (!detail::ParseObjectPath(j, path, isNull, err)) return false;
        d = nullptr;
        if (isNull) return true;
        ctx.DeferObject(path, [&d](GameObject* o, std::string&) {
            d = o;
            return true;
        });
        return true;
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
        ctx.DeferObject(path, [&d, path](GameObject* o, std::string& e) {
            T* c = o->Get<T>();
            if (!c) return e = "object '" + path + "' has no component of the referenced kind", false;
            d = c;
            return true;
        });
        return true;
    }
};
template <class E> struct FieldTraits<std::vector<E>> {
    static std::string Kind() { return "list of " + FieldTraits<E>::Kind(); }
    static bool Set(std::vector<E>& d, const Json& j, FieldContext& ctx, std::string& err) {
        if (!j.is_array()) return err = "expected a list, got " + detail::JsonKindName(j), false;
        d.clear();
        d.resize(j.size()); // sized once: deferred references keep pointing at the elements
        for (size_t i = 0; i < j.size(); ++i) {
            if (!FieldTraits<E>::Set(d[i], j[i], ctx, err)) {
                err = "item " + std::to_string(i) + ": " + err;
                return false;
            }
        }
        return true;
    }
};

// Quaternions are written as Euler angles in degrees.
template <> struct FieldTraits<Quat> {
    static std::string Kind() { return "rotation (Euler degrees)"; }
    static bool Set(Quat& d, const Json& j, FieldContext& ctx, std::string& err);
};

} // namespace rf
