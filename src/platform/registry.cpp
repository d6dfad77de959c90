// The class registry and the field kinds that scene data can set.
#include "platform/registry.hpp"

#include "platform/components.hpp"
#include "platform/log.hpp"
#include "platform/mathx.hpp"

#include <nlohmann/json.hpp>

namespace rf {

// Holds the classes that scene data can name, and turns JSON values into their fields.
// Registrations wait in pending_ until a lookup calls Finish, which moves each into classes_,
// indexes it by name in byName_ and runs its registration function. Get adds the engine's own
// classes once, at its first call. The field setters further down share one contract: they return
// false with a message in err when the JSON has the wrong shape. Object references are the
// exception in timing, as they are checked at once but filled in later through the FieldContext.
Registry& Registry::Get() {
    static Registry r;
    // An explicit call rather than static initialisers in the engine's files: a static-library
    // link drops object files nothing refers to, and their classes with them.
    [[maybe_unused]] static const bool engineClasses = (RegisterEngineClasses(r), true);
    return r;
}

// Completes the first pending entry with this name and does nothing if there is none. Moved-out
// entries stay in pending_ with an empty info, so positions don't shift while Finish is looping.
void Registry::FinishOne(const std::string& name) {
    for (auto& p : pending_) {
        if (!p.info || p.info->name != name) continue;
        // The entry is emptied before reg runs, so a nested request for the same name finds
        // nothing left to do. No reference into pending_ is used after reg, so reg may add
        // entries. The name argument can be the string inside this info; it stays valid because
        // only the pointer moves.
        auto info = std::move(p.info);
        auto reg = std::move(p.reg);
        ClassInfo& ref = *info;
        // A class that replaces another of the same name gets a new index, not the old one.
        ref.index = nextIndex_++;
        byName_.erase(name); // before a class of that name is replaced: the key views its name
        classes_[name] = std::move(info);
        byName_.emplace(ref.name, &ref);
        // Called last, when the class can already be found in both maps.
        reg(ref);
        return;
    }
}

void Registry::Finish() {
    if (finished_ && pending_.empty()) return;
    // Counts by index because a registration function may add to pending_, which would break
    // iterators; added entries are reached by the same loop. With two entries of one name the
    // first is finished first and the second then replaces it, so the later registration wins.
    for (size_t i = 0; i < pending_.size(); ++i)
        if (pending_[i].info) FinishOne(pending_[i].info->name);
    pending_.clear();
    finished_ = true;
}

// Completes waiting registrations first, so even this const lookup can change the maps. An unknown
// name gives nullptr.
const ClassInfo* Registry::Find(std::string_view name) const {
    if (!finished_ || !pending_.empty()) const_cast<Registry*>(this)->Finish();
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

// Searches all classes one by one, unlike Find. If a type is registered under two names, the first
// in the order of classes_ is returned.
const ClassInfo* Registry::FindByType(std::type_index t) const {
    const_cast<Registry*>(this)->Finish();
    for (auto& [n, c] : classes_)
        if (c->type == t) return c.get();
    return nullptr;
}

// The order is that of classes_, not of the index numbers.
std::vector<const ClassInfo*> Registry::All() const {
    const_cast<Registry*>(this)->Finish();
    std::vector<const ClassInfo*> out;
    for (auto& [n, c] : classes_) out.push_back(c.get());
    return out;
}

// Fits an argument to the kind an operation wants. The order of the tests matters: equal kinds are
// copied first, then extra arguments dropped, then numbers converted, and last a missing argument
// filled in. Other pairs, such as Bool to Int, return false and leave out unchanged.
bool ConvertArg(const Value& in, ValueKind want, Value& out) {
    const ValueKind have = KindOf(in);
    if (have == want) {
        out = in;
        return true;
    }
    if (want == ValueKind::None) { // an extra argument to an operation without one is dropped
        out = {};
        return true;
    }
    if (want == ValueKind::Float && have == ValueKind::Int) {
        out = float(std::get<int>(in));
        return true;
    }
    if (want == ValueKind::Int && have == ValueKind::Float) {
        // The fraction is cut off towards zero: 2.9 gives 2 and -2.9 gives -2.
        out = int(std::get<float>(in));
        return true;
    }
    if (have == ValueKind::None) { // a missing argument reads as the kind's zero
        switch (want) {
        case ValueKind::Int: out = 0; return true;
        case ValueKind::Float: out = 0.f; return true;
        case ValueKind::String: out = std::string(); return true;
        case ValueKind::Bool: out = false; return true;
        case ValueKind::Object: out = ObjectArg{}; return true;
        default: break;
        }
    }
    return false;
}

namespace detail {

// Names the kind as a person editing the data would. A value written 2.0 is stored as a floating
// number, so an int field refuses it as "a number with a fraction".
std::string JsonKindName(const Json& j) {
    switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a bool";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "an int";
    case Json::value_t::number_float: return "a number with a fraction";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "an object";
    default: return "something else";
    }
}

// Accepts hex text, with or without the leading #, or a list of three or four numbers. out is
// written only when everything has parsed, so a bad colour leaves the old one in place.
bool ParseColor(const Json& j, Color& out, std::string& err) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (!s.empty() && s[0] == '#') s.erase(0, 1);
        if (s.size() != 6 && s.size() != 8) return err = "expected a colour like \"#ff8800\" or [r, g, b, a]", false;
        // Alpha starts at 255, so six digits give an opaque colour. For example "#ff8800" gives
        // 255, 136, 0, 255, which is about 1, 0.53, 0, 1.
        unsigned v[4] = {0, 0, 0, 255};
        for (size_t i = 0; i < s.size() / 2; ++i) {
            char* end = nullptr;
            std::string byte = s.substr(i * 2, 2);
            v[i] = unsigned(std::strtoul(byte.c_str(), &end, 16));
            // strtoul stops at a character that isn't a hex digit, so anything but the end of the
            // text here means a bad digit, as in "8g".
            if (!end || *end) return err = "bad hex colour \"" + j.get<std::string>() + "\"", false;
        }
        out = {v[0] / 255.f, v[1] / 255.f, v[2] / 255.f, v[3] / 255.f};
        return true;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // List values are used as they are, without dividing by 255 or limiting them to 1. A list
        // of three leaves alpha at 1.
        float c[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) return err = "expected numbers in the colour", false;
            c[i] = j[i].get<float>();
        }
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }
    return err = "expected a colour, got " + JsonKindName(j), false;
}

// Null is a valid answer, told apart by isNull, and leaves path unchanged. The object must have
// "ref" as its only member, so an extra or misspelt key is reported instead of ignored.
bool ParseObjectPath(const Json& j, std::string& path, bool& isNull, std::string& err) {
    isNull = false;
    if (j.is_null()) return isNull = true, true;
    if (j.is_object() && j.size() == 1) {
        const auto ref = j.find("ref");
        if (ref != j.end() && ref->is_string()) {
            path = ref->get_ref<const std::string&>();
            return true;
        }
    }
    return err = "expected a reference like {\"ref\": \"Parent/Child\"} or null, got " + JsonKindName(j), false;
}

// Null means no asset and gives an empty name. Only the JSON kind is checked here, not whether
// such an asset exists.
bool ParseAssetName(const Json& j, const char* kind, std::string& name, std::string& err) {
    if (j.is_null()) return name.clear(), true;
    if (!j.is_string()) return err = std::string("expected the name of a ") + kind, false;
    name = j.get_ref<const std::string&>();
    return true;
}

bool ListSize(const Json& j, size_t& size, std::string& err) {
    if (!j.is_array()) return err = "expected a list, got " + JsonKindName(j), false;
    size = j.size();
    return true;
}

// Does no check of its own: j must be a list and i below the size that ListSize gave.
const Json& ListItem(const Json& j, size_t i) { return j[i]; }

} // namespace detail

namespace {
// Needs exactly N numbers. They are stored as they are read, so [1, "x", 3] fails at the second
// item with the first already changed.
template <int N, class V> bool SetVector(V& d, const Json& j, std::string& err) {
    if (!j.is_array() || j.size() != size_t(N))
        return err = "expected an array of " + std::to_string(N) + " numbers, got " + detail::JsonKindName(j), false;
    for (int i = 0; i < N; ++i) {
        if (!j[size_t(i)].is_number()) return err = "expected numbers in the array", false;
        d[i] = j[size_t(i)].get<float>();
    }
    return true;
}
} // namespace

bool FieldTraits<bool>::Set(bool& d, const Json& j, FieldContext&, std::string& err) {
    if (!j.is_boolean()) return err = "expected a bool, got " + detail::JsonKindName(j), false;
    d = j.get<bool>();
    return true;
}

bool FieldTraits<int>::Set(int& d, const Json& j, FieldContext&, std::string& err) {
    // Strict on purpose of the kind, not the value: 2 passes, 2.0 does not.
    if (!j.is_number_integer()) return err = "expected an int, got " + detail::JsonKindName(j), false;
    d = j.get<int>();
    return true;
}

bool FieldTraits<float>::Set(float& d, const Json& j, FieldContext&, std::string& err) {
    // Whole numbers are accepted too, so 3 sets 3.0.
    if (!j.is_number()) return err = "expected a number, got " + detail::JsonKindName(j), false;
    d = j.get<float>();
    return true;
}

bool FieldTraits<std::string>::Set(std::string& d, const Json& j, FieldContext&, std::string& err) {
    if (!j.is_string()) return err = "expected a string, got " + detail::JsonKindName(j), false;
    d = j.get_ref<const std::string&>();
    return true;
}

bool FieldTraits<Vec2>::Set(Vec2& d, const Json& j, FieldContext&, std::string& err) { return SetVector<2>(d, j, err); }
bool FieldTraits<Vec3>::Set(Vec3& d, const Json& j, FieldContext&, std::string& err) { return SetVector<3>(d, j, err); }
bool FieldTraits<Vec4>::Set(Vec4& d, const Json& j, FieldContext&, std::string& err) { return SetVector<4>(d, j, err); }

bool FieldTraits<Color>::Set(Color& d, const Json& j, FieldContext&, std::string& err) {
    return detail::ParseColor(j, d, err);
}

bool FieldTraits<TemplateRef>::Set(TemplateRef& d, const Json& j, FieldContext& ctx, std::string& err) {
    // Null clears the field; anything else is left to the context to load.
    if (j.is_null()) return d = {}, true;
    return ctx.LoadTemplate(j, d, err);
}

bool FieldTraits<ObjRef>::Set(ObjRef& d, const Json& j, FieldContext& ctx, std::string& err) {
    std::string path;
    bool isNull = false;
    if (!detail::ParseObjectPath(j, path, isNull, err)) return false;
    // The field stays null until the deferred callback stores the object. The callback gets the
    // field's address, so the field must not move or be destroyed before it runs.
    d = nullptr;
    if (isNull) return true;
    ctx.DeferObject(
        std::move(path),
        [](void* field, GameObject* o, const std::string&, std::string&) {
            *static_cast<ObjRef*>(field) = o;
            return true;
        },
        &d);
    return true;
}

bool FieldTraits<Quat>::Set(Quat& d, const Json& j, FieldContext&, std::string& err) {
    // The data gives three Euler angles, not four quaternion parts. They are read into a
    // temporary, so a faulty list leaves the old rotation unchanged.
    Vec3 e;
    if (!SetVector<3>(e, j, err)) return false;
    d = EulerToQuat(e);
    return true;
}

} // namespace rf
