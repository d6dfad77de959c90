// Animation clip/controller loading from JSON and the runtime that plays controllers on objects.
#include "platform/animation.hpp"

#include "platform/data_json.hpp"
#include "platform/file_io.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>

namespace rf {

// ---------------------------------------------------------------------------------------------
// Sampling

Vec4 AnimTrack::Sample(float t) const {
    // A track without keys samples to a zero vector. Both parsers refuse an empty key list, so
    // this covers tracks made some other way and keeps front() and back() below from touching an
    // empty vector.
    if (keys.empty()) return Vec4(0);
    if (t < keys.front().time) return keys.front().value;
    // Outside the keyed range the end values hold. The two checks also settle a track with a
    // single key, since any time is either before it or not, so the search below can count on at
    // least two keys and on the last one lying after t.
    if (t >= keys.back().time) return keys.back().value;
    // First key strictly after t; with equal-time keys (a jump) this lands past the whole group,
    // so the later value wins at the instant of the jump. Most tracks hold a handful of keys: a walk
    // from the front finds it sooner than halving.
    const AnimKey* k = keys.data();
    const size_t n = keys.size();
    size_t i = 1;
    // Both searches look for the same index. With keys at 0, 1, 1 and 2 and t = 1, i stops at 3,
    // so k0 is the second key at time 1 and u is 0. The walk needs no test of the last key,
    // because t is already known to be before it.
    if (n <= 8) {
        while (i < n - 1 && !(t < k[i].time)) ++i;
    } else {
        i = size_t(std::upper_bound(k + 1, k + n, t, [](float time, const AnimKey& key) { return time < key.time; }) -
                   k);
    }
    const AnimKey& k1 = k[i];
    const AnimKey& k0 = k[i - 1];
    if (property == AnimProperty::Active) return k0.value; // on/off never fades
    const float u = (t - k0.time) / (k1.time - k0.time);   // k1.time > t >= k0.time
    // Each component is mixed on its own, Euler angles included: halfway between 350 and 10
    // degrees is 180, not 0. A turn across the wrap has to be keyed with values that run on, such
    // as 350 to 370.
    return glm::mix(k0.value, k1.value, u);
}

namespace {
// std::fmod(x, length) for x > 0 and a length > 0 that is a float, without fmod's long division while
// the quotient is below 2^29: k * length then holds at most 29 + 24 bits, so a double has it exactly,
// and x - k * length is fmod's own (exact) answer when k is the true quotient. A k one off, from the
// rounding of x / length, leaves the difference outside [0, length), and fmod answers instead.
double WrapLoop(double x, double length) {
    // With x = 2.5 and length = 1 the quotient is 2.5, k is 2 and r is 0.5. The bound on q is
    // 2^29, which also keeps the cast to int32_t in range; a longer playhead goes straight to
    // fmod.
    const double q = x / length;
    if (q < 536870912.0) {
        const double k = static_cast<double>(static_cast<int32_t>(q));
        const double r = x - k * length;
        if (r >= 0 && r < length) return r;
    }
    return std::fmod(x, length);
}
} // namespace

float AnimClip::LocalTime(double playhead) const {
    // The playhead is in seconds since the state was entered and is not wrapped. A looping clip of
    // 2 s at playhead 5 samples at 1, a non-looping one stays at 2, and a pose of length 0 samples
    // at 0 whatever the playhead.
    if (playhead <= 0) return 0;
    if (loop && length > 0) return static_cast<float>(WrapLoop(playhead, static_cast<double>(length)));
    return static_cast<float>(std::min(playhead, static_cast<double>(length)));
}

// A linear search that returns the first match. The index is what conditions and blends store, and
// the runtime uses the same index into its own values, so the parameter list must not be reordered
// once a controller is parsed.
int AnimController::FindParameter(std::string_view n) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == n) return static_cast<int>(i);
    return -1;
}

// Gives the index that the entry and the transitions keep in place of a name, or -1 when no state
// has it; the controller parser turns -1 into a message, so a bad name ends the load instead of
// reaching the runtime.
int AnimController::FindState(std::string_view n) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return static_cast<int>(i);
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Loading

namespace {

// The shortest clip with a length: anything shorter is a typo, and a looping clip that short would
// wrap billions of times a frame.
constexpr float kMinClipLength = 0.001f;

// A number the parser takes: finite and within float range (JSON allows 1e39, a float does not).
bool IsFloat(const nlohmann::json& v) {
    if (!v.is_number()) return false;
    // Reads the number as a double first, because converting a double beyond float range to a
    // float is undefined. Callers run this check before they call get<float>().
    const double d = v.get<double>();
    return std::isfinite(d) && std::fabs(d) <= double(std::numeric_limits<float>::max());
}

using json = nlohmann::json;

// Collects the first fault as "<source>: <what>"; every parse step returns false after it.
struct Errors {
    // Both members are references, so the source string and the error string must outlive this
    // object. Fail overwrites the error text, which is why a caller has to return at once after a
    // failure instead of parsing on.
    const std::string& source;
    std::string& error;
    bool Fail(const std::string& what) {
        error = source + ": " + what;
        return false;
    }
};

// "door_open.clip.json" -> "door_open"
std::string ClipNameFromPath(const std::string& path) {
    std::string file = std::filesystem::path(path).filename().string();
    // The longer suffix has to be tried first, or "door_open.clip.json" would lose only ".json"
    // and be named "door_open.clip". The size test is strict so that a file called just ".json"
    // keeps its name instead of ending up with an empty one.
    for (std::string_view suffix : {".clip.json", ".json"}) {
        if (file.size() > suffix.size() && file.ends_with(suffix)) return file.substr(0, file.size() - suffix.size());
    }
    return file;
}

// Matching is exact and case-sensitive. TrackRules spells out the same six names in its message,
// so a new property has to be added there, in ReadKeyValue and, if its shape differs, in
// ValueShape.
std::optional<AnimProperty> PropertyFromName(const std::string& s) {
    if (s == "localPosition") return AnimProperty::LocalPosition;
    if (s == "localEuler") return AnimProperty::LocalEuler;
    if (s == "localScale") return AnimProperty::LocalScale;
    if (s == "active") return AnimProperty::Active;
    if (s == "color") return AnimProperty::Color;
    if (s == "alpha") return AnimProperty::Alpha;
    return std::nullopt;
}

// ---- the clip rules, shared by the document reader and the quick one ----
// Each reader checks the shape of what it reads (an object where an object belongs, a string where
// a string does); what a clip's values must be is decided here, once, for both.

// A key's value as either reader holds it: one value, or the items of a list.
struct KeyValueView {
    // The pointers borrow from the JSON document or from the scanner's raw key, so a view must not
    // outlive either. A default view has neither pointer set and a count of -1, which every
    // property refuses: the list forms need at least three items and the others need `one`.
    const json* one = nullptr;
    const json* items = nullptr;
    int count = -1; // the list's length (-1: not a list)
};

KeyValueView ViewOf(const json& v) {
    if (!v.is_array()) return {&v, nullptr, -1};
    const auto& list = v.get_ref<const json::array_t&>();
    // The cap keeps the conversion to int from overflowing on a huge list. It changes no outcome,
    // since a list of more than four items is refused whatever its exact size.
    return {nullptr, list.data(), int(std::min<size_t>(list.size(), 1u << 20))};
}

bool ReadKeyValue(AnimProperty prop, const KeyValueView& v, Vec4& out) {
    // The fourth component starts at 1 so that a colour of three numbers comes out opaque: [1, 0,
    // 0] becomes (1, 0, 0, 1). The position, Euler and scale cases write 0 there themselves.
    float n[4] = {0, 0, 0, 1};
    auto numbers = [&](int least, int most) {
        // The count is checked before the loop runs, so n is never written past its four slots. A
        // view that is not a list has a count of -1 and fails here without its null items being
        // read.
        if (v.count < least || v.count > most) return false;
        for (int i = 0; i < v.count; ++i) {
            if (!IsFloat(v.items[i])) return false;
            n[i] = v.items[i].get<float>();
        }
        return true;
    };
    switch (prop) {
    case AnimProperty::LocalPosition:
    case AnimProperty::LocalEuler:
    case AnimProperty::LocalScale:
        if (!numbers(3, 3)) return false;
        out = Vec4(n[0], n[1], n[2], 0);
        return true;
    case AnimProperty::Active:
        if (!v.one) return false;
        // On/off may be written as a boolean or as a number, and a number is reduced to exactly 0
        // or 1: 0.5 is stored as 1. Samplers can then compare or copy the value without a
        // threshold of their own.
        if (v.one->is_boolean()) out = Vec4(v.one->get<bool>() ? 1.f : 0.f, 0, 0, 0);
        else if (IsFloat(*v.one)) out = Vec4(v.one->get<float>() != 0 ? 1.f : 0.f, 0, 0, 0);
        else return false;
        return true;
    case AnimProperty::Color:
        if (!numbers(3, 4)) return false; // rgb alone means opaque
        out = Vec4(n[0], n[1], n[2], n[3]);
        return true;
    case AnimProperty::Alpha:
        if (!v.one || !IsFloat(*v.one)) return false;
        out = Vec4(v.one->get<float>(), 0, 0, 0);
        return true;
    }
    return false;
}

// The wording shown when ReadKeyValue refuses a value, so the two have to agree on what each
// property accepts. Position, Euler and scale share the default case.
const char* ValueShape(AnimProperty prop) {
    switch (prop) {
    case AnimProperty::Active: return "true/false";
    case AnimProperty::Color: return "[r,g,b] or [r,g,b,a]";
    case AnimProperty::Alpha: return "a number";
    default: return "[x,y,z]";
    }
}

// A track's property (its name as written; nullptr when it is missing or not a string) and the
// number of its keys.
bool TrackRules(const std::string* property, size_t keys, const std::string& where, AnimTrack& track, Errors& err) {
    // The property is settled before the key count is looked at, because KeyRules reads
    // track.property to know what shape each value must have. This must therefore run before the
    // track's first key is added.
    if (!property) return err.Fail(where + ": missing \"property\"");
    auto p = PropertyFromName(*property);
    if (!p) {
        return err.Fail(where + ": unknown property '" + *property +
                        "' (localPosition, localEuler, localScale, active, color, alpha)");
    }
    track.property = *p;
    if (keys == 0) return err.Fail(where + ": \"keys\" must be a non-empty array of [time, value]");
    track.keys.reserve(keys);
    return true;
}

// One [time, value] key (its time nullptr when the key is not a pair), added to the track after
// the keys before it. `where` makes the key's place for a message, only when there is a fault.
template <class Where>
bool KeyRules(const json* time, const KeyValueView& value, const Where& where, AnimTrack& track, Errors& err) {
    // `where` is called only inside the failing branches, which spares building a string for each
    // key of a valid clip.
    if (!time || !IsFloat(*time)) return err.Fail(where() + ": must be [time, value]");
    AnimKey ak;
    ak.time = time->get<float>();
    if (!ReadKeyValue(track.property, value, ak.value))
        return err.Fail(where() + ": value must be " + ValueShape(track.property));
    // Out-of-order keys are almost always a typo in a hand-written file; refuse them.
    if (!track.keys.empty() && ak.time < track.keys.back().time)
        return err.Fail(where() + ": keys must be in time order");
    // Equal times are let through and keep their order, which is how a jump is written: a key at 1
    // s with value 0 followed by one at 1 s with value 5 switches at that instant. Sample relies
    // on the times never going down.
    track.keys.push_back(ak);
    return true;
}

bool ParseTrack(const json& j, const std::string& where, AnimTrack& track, Errors& err) {
    if (!j.is_object()) return err.Fail(where + ": must be an object");
    // A missing path is allowed and leaves the track's path at its default; a path of another type
    // is a fault. Keys that the format does not know are passed over here, whereas the quick
    // reader gives up on them.
    if (auto it = j.find("path"); it != j.end()) {
        if (!it->is_string()) return err.Fail(where + ": \"path\" must be a string");
        track.path = it->get<std::string>();
    }
    auto prop = j.find("property");
    const std::string* property = prop != j.end() && prop->is_string() ? &prop->get_ref<const std::string&>() : nullptr;
    auto keys = j.find("keys");
    const bool listed = keys != j.end() && keys->is_array();
    // A "keys" entry that is missing or not an array is passed on as zero keys, which TrackRules
    // refuses. That refusal is what makes it valid to dereference `keys` in the loop below.
    if (!TrackRules(property, listed ? keys->size() : 0, where, track, err)) return false;
    for (size_t k = 0; k < keys->size(); ++k) {
        const json& key = (*keys)[k];
        const bool pair = key.is_array() && key.size() == 2;
        // Only a lambda is made here; the text such as "tracks[0].keys[2]" is put together when
        // KeyRules reports a fault.
        const auto kw = [&] { return where + ".keys[" + std::to_string(k) + "]"; };
        if (!KeyRules(pair ? &key[0] : nullptr, pair ? ViewOf(key[1]) : KeyValueView{}, kw, track, err)) return false;
    }
    return true;
}

// An event's fields as written (nullptr: not given), in a clip of that length.
struct EventFields {
    // These pointers borrow from the values they were read from, so the fields are for immediate
    // use by EventRules. A JSON null counts as given: "int": null yields a pointer and is then
    // refused as not being an integer.
    const json *time = nullptr, *name = nullptr, *i = nullptr, *f = nullptr, *s = nullptr, *b = nullptr;
};

bool EventRules(const EventFields& e, float length, const std::string& where, AnimEvent& ev, Errors& err) {
    if (!e.time || !IsFloat(*e.time)) return err.Fail(where + ": missing \"time\" (a number of seconds)");
    ev.time = e.time->get<float>();
    // Both ends are allowed, so an event may sit at 0 or exactly at the clip's length; in a pose
    // clip of length 0 only time 0 passes. The caller must have read the length before any event.
    if (ev.time < 0 || ev.time > length)
        return err.Fail(where + ": time " + std::to_string(ev.time) + " is outside the clip (0.." +
                        std::to_string(length) + ")");
    if (!e.name || !e.name->is_string() || e.name->get_ref<const std::string&>().empty())
        return err.Fail(where + ": missing \"name\"");
    ev.name = e.name->get<std::string>();
    // Counts the arguments given. Each one overwrites ev.arg, so with two of them the event would
    // carry just the later one; the check at the end refuses that. An event with none keeps the
    // default argument.
    int args = 0;
    if (e.i) {
        if (!e.i->is_number_integer()) return err.Fail(where + ": \"int\" must be an integer");
        ev.arg = e.i->get<int>();
        ++args;
    }
    if (e.f) {
        if (!IsFloat(*e.f)) return err.Fail(where + ": \"float\" must be a number");
        ev.arg = e.f->get<float>();
        ++args;
    }
    if (e.s) {
        if (!e.s->is_string()) return err.Fail(where + ": \"string\" must be a string");
        ev.arg = e.s->get<std::string>();
        ++args;
    }
    if (e.b) {
        if (!e.b->is_boolean()) return err.Fail(where + ": \"bool\" must be true or false");
        ev.arg = e.b->get<bool>();
        ++args;
    }
    if (args > 1) return err.Fail(where + ": an event carries at most one of int/float/string/bool");
    return true;
}

bool ParseEvent(const json& j, const std::string& where, float length, AnimEvent& ev, Errors& err) {
    if (!j.is_object()) return err.Fail(where + ": must be an object");
    auto field = [&](const char* key) {
        auto it = j.find(key);
        return it == j.end() ? nullptr : &*it;
    };
    const EventFields e{field("time"), field("name"), field("int"), field("float"), field("string"), field("bool")};
    return EventRules(e, length, where, ev, err);
}

// The clip's length as written (nullptr: not given); `where` prefixes messages as it stands.
bool LengthRules(const json* length, const std::string& where, AnimClip& clip, Errors& err) {
    // The length is required, and zero is valid: it means a pose. A length of 0.0005 is refused
    // and 0.001 is accepted, both by the minimum above.
    if (!length || !IsFloat(*length) || length->get<float>() < 0)
        return err.Fail(where + "\"length\" must be a number of seconds >= 0 (and within float range)");
    clip.length = length->get<float>();
    if (clip.length > 0 && clip.length < kMinClipLength) {
        return err.Fail(where + "\"length\" " + std::to_string(clip.length) +
                        " is shorter than a clip can be (0 for a pose, or at least " + std::to_string(kMinClipLength) +
                        " s)");
    }
    return true;
}

bool LoopRules(bool loop, const std::string& where, AnimClip& clip, Errors& err) {
    // Has to run after LengthRules, since it looks at clip.length. CollectEvents divides by the
    // length of a looping clip, and this rule is what keeps that divisor above zero.
    clip.loop = loop;
    if (loop && clip.length <= 0) return err.Fail(where + "a looping clip needs a length > 0");
    return true;
}

// `where` prefixes messages for clips written inline in a controller ("" for clip files).
std::optional<AnimClip> ParseClipJson(const json& j, const std::string& defaultName, const std::string& where,
                                      Errors& err) {
    if (!j.is_object()) {
        err.Fail(where + "a clip must be a JSON object");
        return std::nullopt;
    }
    AnimClip clip;
    // The name derived from the file, or the one the controller gives an inline clip, holds unless
    // the JSON carries its own. An empty "name" string is accepted as written.
    clip.name = defaultName;
    if (auto it = j.find("name"); it != j.end()) {
        if (!it->is_string()) {
            err.Fail(where + "\"name\" must be a string");
            return std::nullopt;
        }
        clip.name = it->get<std::string>();
    }
    auto length = j.find("length");
    if (!LengthRules(length == j.end() ? nullptr : &*length, where, clip, err)) return std::nullopt;
    bool loop = false;
    if (auto it = j.find("loop"); it != j.end()) {
        if (!it->is_boolean()) {
            err.Fail(where + "\"loop\" must be true or false");
            return std::nullopt;
        }
        loop = it->get<bool>();
    }
    // Length and loop are dealt with before tracks and events because the loop rule needs the
    // length and each event's time is checked against it. The order in which the file lists its
    // keys does not matter here.
    if (!LoopRules(loop, where, clip, err)) return std::nullopt;
    if (auto it = j.find("tracks"); it != j.end()) {
        if (!it->is_array()) {
            err.Fail(where + "\"tracks\" must be an array");
            return std::nullopt;
        }
        for (size_t i = 0; i < it->size(); ++i) {
            AnimTrack track;
            if (!ParseTrack((*it)[i], where + "tracks[" + std::to_string(i) + "]", track, err)) return std::nullopt;
            clip.tracks.push_back(std::move(track));
        }
    }
    if (auto it = j.find("events"); it != j.end()) {
        if (!it->is_array()) {
            err.Fail(where + "\"events\" must be an array");
            return std::nullopt;
        }
        for (size_t i = 0; i < it->size(); ++i) {
            AnimEvent ev;
            if (!ParseEvent((*it)[i], where + "events[" + std::to_string(i) + "]", clip.length, ev, err))
                return std::nullopt;
            clip.events.push_back(std::move(ev));
        }
        // Events may be listed in any order in the file, unlike keys. The stable sort puts them in
        // time order for CollectEvents and lets events at the same time fire in the order they
        // were written.
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
    }
    return clip;
}

// ---- the quick reading of clip files ----

// A clip file as the game writes them (every key once and of its kind, no key the format does not
// have) read straight from the text, without a document, then checked and made into the clip by
// the same clip rules as the document path (above). Anything else gives up, and the document path
// reads that text, so a fault is worded as it always was.
class ClipScan final : public DataEvents {
public:
    struct RawKey {
        // The value is kept as raw JSON rather than converted on the spot, because "keys" may come
        // before "property" in the text and the expected shape is not known until the whole track
        // has been read.
        Json time, value; // value: a number or a bool
        Json items[4];    // or a list of numbers
        int count = -1;   // the list's length (-1: no list)
        int parts = 0;    // [time, value] has two
    };
    struct RawTrack {
        // Optional, so that Make can tell a field that was not given from one that was given as an
        // empty string, as the document reader can.
        std::optional<std::string> path, property;
        std::vector<RawKey> keys;
    };
    struct RawEvent {
        std::optional<Json> time, name, i, f, s, b;
    };

    // What the scan has gathered so far. It is only meaningful once the scan has run to its end: a
    // refusal leaves these fields half filled, and ParseClip then drops the whole object.
    std::optional<std::string> name;
    std::optional<Json> length;
    std::optional<bool> loop;
    std::vector<RawTrack> tracks;
    std::vector<RawEvent> events;

    // Returning false from any of these callbacks ends the quick reading. A null is not what the
    // game writes, so it is left to the document path to judge.
    bool Null() override { return false; }
    bool Bool(bool b) override {
        switch (Top()) {
        case In::Root: return key_ == K::Loop ? (loop = b, true) : false;
        // Inside a key a boolean is taken in either position. One in the place of the time is
        // caught later by KeyRules, because IsFloat refuses a boolean.
        case In::Key: return KeyValue(Json(b));
        case In::Event: return key_ == K::Bool ? (events.back().b = Json(b), true) : false;
        default: return false;
        }
    }
    bool Number(std::string_view digits) override {
        switch (Top()) {
        case In::Root: return key_ == K::Length ? (length = DataNumber(digits), true) : false;
        case In::Key: return KeyValue(DataNumber(digits));
        case In::List: {
            RawKey& k = tracks.back().keys.back();
            // A fifth number would be written past items[4], so the scan stops first. Lists that
            // are too short, such as two numbers for a position, get through here and are refused
            // by ReadKeyValue.
            if (k.count >= 4) return false;
            k.items[k.count++] = DataNumber(digits);
            return true;
        }
        case In::Event: {
            RawEvent& e = events.back();
            if (key_ == K::Time) return e.time = DataNumber(digits), true;
            if (key_ == K::Int) return e.i = DataNumber(digits), true;
            if (key_ == K::Float) return e.f = DataNumber(digits), true;
            return false;
        }
        default: return false;
        }
    }
    bool String(std::string_view s) override {
        switch (Top()) {
        // Strings are accepted in the root, a track or an event, and only under the keys named
        // here. Anywhere else, for instance as a key's value, a string ends the scan.
        case In::Root: return key_ == K::Name ? (name = std::string(s), true) : false;
        case In::Track:
            if (key_ == K::Path) return tracks.back().path = std::string(s), true;
            if (key_ == K::Property) return tracks.back().property = std::string(s), true;
            return false;
        case In::Event:
            if (key_ == K::Name) return events.back().name = Json(std::string(s)), true;
            if (key_ == K::String) return events.back().s = Json(std::string(s)), true;
            return false;
        default: return false;
        }
    }
    bool Key(std::string_view k) override {
        // Each kind of object has its own table, so a key that is valid elsewhere, such as "time"
        // in the root, is refused as unknown.
        static constexpr std::pair<std::string_view, K> kRoot[] = {
            {"name", K::Name}, {"length", K::Length}, {"loop", K::Loop}, {"tracks", K::Tracks}, {"events", K::Events}};
        static constexpr std::pair<std::string_view, K> kTrack[] = {
            {"path", K::Path}, {"property", K::Property}, {"keys", K::Keys}};
        static constexpr std::pair<std::string_view, K> kEvent[] = {{"time", K::Time},     {"name", K::Name},
                                                                    {"int", K::Int},       {"float", K::Float},
                                                                    {"string", K::String}, {"bool", K::Bool}};
        auto pick = [&](const auto& table) {
            for (const auto& [n, key] : table) {
                if (n != k) continue;
                // Each key has its own bit in the mask of the innermost open object. K::Length is
                // 2, so it sets the bit with value 4, and meeting it again finds that bit set. A
                // new key must keep the enum below 32 entries.
                const uint32_t bit = 1u << uint32_t(key);
                if (seen_.back() & bit) return false; // given twice: the document keeps the last
                seen_.back() |= bit;
                key_ = key;
                return true;
            }
            return false;
        };
        switch (Top()) {
        case In::Root: return pick(kRoot);
        case In::Track: return pick(kTrack);
        case In::Event: return pick(kEvent);
        default: return false;
        }
    }
    bool StartObject() override {
        // An object is valid in three places: as the root, as an item of "tracks" and as an item
        // of "events". The new raw entry is added before its state is pushed, since the callbacks
        // that follow write to back().
        if (stack_.empty()) return Push(In::Root);
        if (Top() == In::Tracks) return tracks.emplace_back(), Push(In::Track);
        if (Top() == In::Events) return events.emplace_back(), Push(In::Event);
        return false;
    }
    bool EndObject() override { return Pop(); }
    bool StartArray() override {
        switch (Top()) {
        case In::Root:
            if (key_ == K::Tracks) return Push(In::Tracks);
            if (key_ == K::Events) return Push(In::Events);
            return false;
        case In::Track: return key_ == K::Keys ? Push(In::Keys) : false;
        case In::Keys: return tracks.back().keys.emplace_back(), Push(In::Key);
        case In::Key: {
            RawKey& k = tracks.back().keys.back();
            // The post-increment does two jobs: it checks that exactly the time has been read, and
            // it counts this list as the second part, which brings parts to the 2 that Pop and
            // Make require. Setting count to 0 marks the value as a list, even one that stays
            // empty.
            if (k.parts++ != 1) return false; // a list is only ever the value
            k.count = 0;
            return Push(In::List);
        }
        default: return false;
        }
    }
    bool EndArray() override { return Pop(); }

    // The clip, by the same rules as the document path; nullopt where that would report a fault.
    std::optional<AnimClip> Make(const std::string& defaultName) const {
        // The messages of a failed check go into a local string and are dropped, so the caller's
        // error text stays untouched when the quick reading gives up.
        std::string unused;
        const std::string source, here;
        Errors err{source, unused}; // a fault is worded again by the document path
        AnimClip clip;
        clip.name = name ? *name : defaultName;
        // The rules run in the same order as in ParseClipJson: length, loop, tracks, then events.
        // Events need the length, and the loop rule does too.
        if (!LengthRules(length ? &*length : nullptr, here, clip, err)) return std::nullopt;
        if (!LoopRules(loop.value_or(false), here, clip, err)) return std::nullopt;
        const auto nowhere = [] { return std::string(); };
        for (const RawTrack& raw : tracks) {
            AnimTrack track;
            if (raw.path) track.path = *raw.path;
            if (!TrackRules(raw.property ? &*raw.property : nullptr, raw.keys.size(), here, track, err))
                return std::nullopt;
            for (const RawKey& k : raw.keys) {
                // The view points into this object's raw key. A count of 0 or more selects the
                // list, and an empty list is still a list; otherwise the single value is used.
                const KeyValueView value =
                    k.count >= 0 ? KeyValueView{nullptr, k.items, k.count} : KeyValueView{&k.value};
                if (k.parts != 2 || !KeyRules(&k.time, value, nowhere, track, err)) return std::nullopt;
            }
            clip.tracks.push_back(std::move(track));
        }
        for (const RawEvent& raw : events) {
            AnimEvent ev;
            auto field = [](const std::optional<Json>& f) { return f ? &*f : nullptr; };
            const EventFields e{field(raw.time), field(raw.name), field(raw.i),
                                field(raw.f),    field(raw.s),    field(raw.b)};
            if (!EventRules(e, clip.length, here, ev, err)) return std::nullopt;
            clip.events.push_back(std::move(ev));
        }
        // The same stable sort as in ParseClipJson, needed so that a clip comes out with the same
        // event order whichever reader made it.
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
        return clip;
    }

private:
    // The container the scan is inside. The nesting runs Root, Tracks, Track, Keys, Key and then
    // List for a value made of numbers, with Root, Events, Event as the other branch. None means
    // that nothing is open.
    enum class In : uint8_t { None, Root, Tracks, Track, Keys, Key, List, Events, Event };
    enum class K : uint8_t {
        None,
        Name,
        Length,
        Loop,
        Tracks,
        Events,
        Path,
        Property,
        Keys,
        Time,
        Int,
        Float,
        String,
        Bool
    };
    In Top() const { return stack_.empty() ? In::None : stack_.back(); }
    bool Push(In in) {
        // stack_ and seen_ grow and shrink together, so seen_.back() belongs to the innermost
        // container. Arrays get a mask as well, which stays unused, so that the two depths match.
        stack_.push_back(in);
        seen_.push_back(0);
        key_ = K::None;
        return true;
    }
    bool Pop() {
        // A key closed with only its time, such as [0.5], is refused here. It sits before the pops
        // and reads tracks.back(), which exists whenever a key is open.
        if (stack_.back() == In::Key && tracks.back().keys.back().parts != 2) return false;
        stack_.pop_back();
        seen_.pop_back();
        key_ = K::None; // a key names one value only
        return true;
    }
    bool KeyValue(Json v) {
        RawKey& k = tracks.back().keys.back();
        // The position decides the meaning: the first value is the time and the second the key's
        // value. A third one ends the scan.
        if (k.parts == 0) k.time = std::move(v);
        else if (k.parts == 1) k.value = std::move(v);
        else return false;
        ++k.parts;
        return true;
    }
    std::vector<In> stack_;
    std::vector<uint32_t> seen_; // per open object, the keys it has given
    K key_ = K::None;
};

std::optional<AnimParamKind> ParamKindFromName(const std::string& s) {
    if (s == "bool") return AnimParamKind::Bool;
    if (s == "int") return AnimParamKind::Int;
    if (s == "float") return AnimParamKind::Float;
    if (s == "trigger") return AnimParamKind::Trigger;
    return std::nullopt;
}

bool ParseParameter(const std::string& name, const json& j, AnimParameter& p, Errors& err) {
    const std::string where = "parameter '" + name + "'";
    p.name = name;
    // A parameter comes in two forms: the type alone, as in "speed": "float", or an object with
    // "type" and an optional "default". Both end up as a pointer to the type and, at most, one to
    // the default.
    const json* type = &j;
    const json* def = nullptr;
    if (j.is_object()) {
        auto t = j.find("type");
        if (t == j.end()) return err.Fail(where + ": missing \"type\"");
        type = &*t;
        if (auto d = j.find("default"); d != j.end()) def = &*d;
    }
    if (!type->is_string()) return err.Fail(where + ": type must be bool, int, float or trigger");
    auto kind = ParamKindFromName(type->get<std::string>());
    if (!kind) return err.Fail(where + ": unknown type '" + type->get<std::string>() + "' (bool, int, float, trigger)");
    p.kind = *kind;
    // Without a default the parameter keeps the initial values of AnimParameter. The default is
    // read only after the kind is known, because the kind decides which JSON type is accepted: 1.5
    // is refused for an int.
    if (!def) return true;
    switch (p.kind) {
    case AnimParamKind::Bool:
        if (!def->is_boolean()) return err.Fail(where + ": default must be true or false");
        p.b = def->get<bool>();
        return true;
    case AnimParamKind::Int:
        if (!def->is_number_integer()) return err.Fail(where + ": default must be an integer");
        p.i = def->get<int>();
        return true;
    case AnimParamKind::Float:
        if (!IsFloat(*def)) return err.Fail(where + ": default must be a number");
        p.f = def->get<float>();
        return true;
    case AnimParamKind::Trigger: return err.Fail(where + ": a trigger has no default (it starts unset)");
    }
    return true;
}

bool ParseCondition(const json& j, const AnimController& c, const std::string& where, AnimCondition& cond,
                    Errors& err) {
    // The size tests come first so that j[0] is read only from a list that has an item. One, two
    // or three items are allowed here, and the parameter's kind then decides how many it needs.
    if (!j.is_array() || j.empty() || j.size() > 3 || !j[0].is_string())
        return err.Fail(where + ": must be [parameter, test, value]");
    const std::string name = j[0].get<std::string>();
    // Only the index is stored, so the controller's parameters must be complete before its
    // transitions are parsed.
    cond.parameter = c.FindParameter(name);
    if (cond.parameter < 0) return err.Fail(where + ": unknown parameter '" + name + "'");
    std::string op;
    if (j.size() >= 2) {
        if (!j[1].is_string()) return err.Fail(where + ": the test must be a string");
        op = j[1].get<std::string>();
    }
    const json* value = j.size() == 3 ? &j[2] : nullptr;
    switch (c.parameters[cond.parameter].kind) {
    case AnimParamKind::Bool:
        // For a bool the test may be left out: ["grounded"] means the same as ["grounded",
        // "true"]. Triggers have a similar short form, while int and float conditions need both a
        // test and a value.
        if (op.empty() || op == "true") cond.op = AnimCondOp::IsTrue;
        else if (op == "false") cond.op = AnimCondOp::IsFalse;
        else return err.Fail(where + ": bool '" + name + "' can only be tested with \"true\" or \"false\"");
        if (value) return err.Fail(where + ": a bool test takes no value");
        return true;
    case AnimParamKind::Trigger:
        if (!op.empty() && op != "trigger")
            return err.Fail(where + ": trigger '" + name + "' can only be tested with \"trigger\"");
        if (value) return err.Fail(where + ": a trigger test takes no value");
        cond.op = AnimCondOp::Triggered;
        return true;
    case AnimParamKind::Int:
        // Ints can be compared for equality, but the float case below offers only greater and
        // less. The value goes to intValue here and to floatValue there, and ConditionHolds picks
        // the matching one by the parameter's kind.
        if (op == "equals") cond.op = AnimCondOp::Equals;
        else if (op == "notEquals") cond.op = AnimCondOp::NotEquals;
        else if (op == "greater") cond.op = AnimCondOp::Greater;
        else if (op == "less") cond.op = AnimCondOp::Less;
        else return err.Fail(where + ": int '" + name + "' tests are equals, notEquals, greater, less");
        if (!value || !value->is_number_integer()) return err.Fail(where + ": int test needs an integer value");
        cond.intValue = value->get<int>();
        return true;
    case AnimParamKind::Float:
        if (op == "greater") cond.op = AnimCondOp::Greater;
        else if (op == "less") cond.op = AnimCondOp::Less;
        else return err.Fail(where + ": float '" + name + "' tests are greater, less");
        if (!value || !IsFloat(*value)) return err.Fail(where + ": float test needs a number");
        cond.floatValue = value->get<float>();
        return true;
    }
    return true;
}

// Clip files named by several states are loaded once per controller.
struct ClipCache {
    // File names in the controller are taken relative to this folder. `all` points at the clip
    // list of the controller being built, which therefore has to stay in place while the cache is
    // in use.
    std::string folder;
    std::map<std::string, std::shared_ptr<const AnimClip>> byPath;
    std::vector<std::shared_ptr<const AnimClip>>* all = nullptr;
};

// A state's "clip" entry: a file name, an inline clip object, or null.
bool ResolveClip(const json& j, const std::string& where, const std::string& inlineName, ClipCache& cache,
                 std::shared_ptr<const AnimClip>& out, Errors& err) {
    // A null clip is a valid choice: `out` stays empty and the state plays nothing. A blend
    // refuses that afterwards, since it needs both of its clips.
    if (j.is_null()) return true;
    if (j.is_object()) {
        auto clip = ParseClipJson(j, inlineName, where + ": ", err);
        if (!clip) return false;
        out = std::make_shared<const AnimClip>(std::move(*clip));
        // An inline clip has no path, so it is listed in the controller but not cached; writing
        // the same clip out in two states makes two separate clips.
        cache.all->push_back(out);
        return true;
    }
    if (!j.is_string() || j.get<std::string>().empty())
        return err.Fail(where + ": must be a clip file name, an inline clip or null");
    // Normalising the path makes "walk.clip.json" and "./walk.clip.json" one cache entry. It works
    // on the text alone, so links on the disk are not resolved.
    const std::string file = (std::filesystem::path(cache.folder) / j.get<std::string>()).lexically_normal().string();
    if (auto it = cache.byPath.find(file); it != cache.byPath.end()) {
        out = it->second;
        return true;
    }
    std::string clipError;
    auto clip = LoadClip(file, clipError);
    // LoadClip's message already names the clip file; the state's place is put in front of it, so
    // the final text leads from the controller to the state to the file.
    if (!clip) return err.Fail(where + ": " + clipError);
    out = std::make_shared<const AnimClip>(std::move(*clip));
    cache.byPath.emplace(file, out);
    cache.all->push_back(out);
    return true;
}

bool SameTrack(const AnimTrack& a, const AnimTrack& b) { return a.property == b.property && a.path == b.path; }

void PairTracks(AnimBlend& blend) {
    const auto& a = blend.clips[0]->tracks;
    const auto& b = blend.clips[1]->tracks;
    // Works out at load time which tracks of the two clips drive the same property of the same
    // path, so that WritePose need not compare strings each frame. If the first clip has tracks P
    // and Q and the second has Q and R, partner becomes {-1, 0} and shared becomes {1, 0}.
    blend.partner.assign(a.size(), -1);
    blend.shared.assign(b.size(), 0);
    for (size_t i = 0; i < a.size(); ++i) {
        for (size_t k = 0; k < b.size(); ++k) {
            if (!SameTrack(a[i], b[k])) continue;
            // With several matches the first one is the partner, but each match is marked as
            // shared, so none of them is written a second time on its own.
            if (blend.partner[i] < 0) blend.partner[i] = int(k);
            blend.shared[k] = 1;
        }
    }
}

bool ParseBlend(const json& j, const std::string& where, const AnimController& c, ClipCache& cache, AnimBlend& blend,
                Errors& err) {
    if (!j.is_object()) return err.Fail(where + ": must be an object");
    auto param = j.find("parameter");
    if (param == j.end() || !param->is_string()) return err.Fail(where + ": missing \"parameter\"");
    blend.parameter = c.FindParameter(param->get<std::string>());
    if (blend.parameter < 0) return err.Fail(where + ": unknown parameter '" + param->get<std::string>() + "'");
    // LeadClip reads the float slot of the parameter without looking at its kind, so a blend on an
    // int or a bool has to be refused here.
    if (c.parameters[blend.parameter].kind != AnimParamKind::Float)
        return err.Fail(where + ": parameter '" + param->get<std::string>() + "' must be a float");
    auto clips = j.find("clips");
    if (clips == j.end() || !clips->is_array() || clips->size() != 2)
        return err.Fail(where + ": \"clips\" must be [[threshold, clip], [threshold, clip]]");
    for (int k = 0; k < 2; ++k) {
        const json& e = (*clips)[k];
        const std::string ew = where + ".clips[" + std::to_string(k) + "]";
        if (!e.is_array() || e.size() != 2 || !IsFloat(e[0])) return err.Fail(ew + ": must be [threshold, clip]");
        blend.threshold[k] = e[0].get<float>();
        if (!ResolveClip(e[1], ew, "blend" + std::to_string(k), cache, blend.clips[k], err)) return false;
        // PairTracks and WritePose dereference both clips without a check; this is the rule that
        // allows it.
        if (!blend.clips[k]) return err.Fail(ew + ": needs a clip");
    }
    // The weight divides by the difference of the thresholds, so they must not be equal. Either
    // order is fine: with thresholds 1 and 0, a value of 0.25 gives (0.25 - 1) / (0 - 1) = 0.75.
    if (blend.threshold[0] == blend.threshold[1]) return err.Fail(where + ": the two thresholds must differ");
    PairTracks(blend);
    return true;
}

std::optional<AnimController> ParseControllerJson(const json& j, const std::string& source, const std::string& folder,
                                                  Errors& err) {
    if (!j.is_object()) {
        err.Fail("a controller must be a JSON object");
        return std::nullopt;
    }
    AnimController c;
    c.name = ClipNameFromPath(source);
    // ClipNameFromPath has already taken off ".json", so "hero.controller.json" arrives here as
    // "hero.controller" and ends as "hero".
    if (c.name.ends_with(".controller")) c.name.resize(c.name.size() - std::string_view(".controller").size());

    if (auto it = j.find("parameters"); it != j.end()) {
        if (!it->is_object()) {
            err.Fail("\"parameters\" must be an object of name: type");
            return std::nullopt;
        }
        // nlohmann's default object iterates in name order, not in file order, and the indices
        // follow that. Nothing may depend on the order in which parameters or states were written.
        for (auto p = it->begin(); p != it->end(); ++p) {
            AnimParameter param;
            if (!ParseParameter(p.key(), p.value(), param, err)) return std::nullopt;
            c.parameters.push_back(std::move(param));
        }
    }

    // The order of the sections is fixed by what they refer to: blends look up parameters, the
    // entry looks up states, and transitions look up both. The file itself may list them in any
    // order.
    auto states = j.find("states");
    if (states == j.end() || !states->is_object() || states->empty()) {
        err.Fail("\"states\" must be a non-empty object of name: state");
        return std::nullopt;
    }
    ClipCache cache{folder, {}, &c.clips};
    for (auto s = states->begin(); s != states->end(); ++s) {
        const std::string where = "state '" + s.key() + "'";
        // "any" is what a transition writes in "from" to mean every state, so a state of that name
        // could not be told apart from it.
        if (s.key().empty() || s.key() == "any") {
            err.Fail(where + ": that name is reserved");
            return std::nullopt;
        }
        if (!s.value().is_object()) {
            err.Fail(where + ": must be an object");
            return std::nullopt;
        }
        AnimState st;
        st.name = s.key();
        if (auto sp = s.value().find("speed"); sp != s.value().end()) {
            // Zero is allowed and holds the state at its first instant; a negative speed is
            // refused, so the runtime's playhead never runs backwards.
            if (!IsFloat(*sp) || sp->get<float>() < 0) {
                err.Fail(where + ": \"speed\" must be a number >= 0");
                return std::nullopt;
            }
            st.speed = sp->get<float>();
        }
        auto clip = s.value().find("clip");
        auto blend = s.value().find("blend");
        if (clip != s.value().end() && blend != s.value().end()) {
            err.Fail(where + ": has both \"clip\" and \"blend\"");
            return std::nullopt;
        }
        // A state with neither a clip nor a blend is valid. It writes no pose and counts as one
        // second long when exit times are checked.
        if (clip != s.value().end() && !ResolveClip(*clip, where + " clip", st.name, cache, st.clip, err))
            return std::nullopt;
        if (blend != s.value().end()) {
            st.blend.emplace();
            if (!ParseBlend(*blend, where + " blend", c, cache, *st.blend, err)) return std::nullopt;
        }
        c.states.push_back(std::move(st));
    }

    auto entry = j.find("entry");
    if (entry == j.end() || !entry->is_string()) {
        err.Fail("missing \"entry\" state");
        return std::nullopt;
    }
    c.entry = c.FindState(entry->get<std::string>());
    if (c.entry < 0) {
        err.Fail("entry state '" + entry->get<std::string>() + "' is not a state");
        return std::nullopt;
    }

    if (auto it = j.find("transitions"); it != j.end()) {
        if (!it->is_array()) {
            err.Fail("\"transitions\" must be an array");
            return std::nullopt;
        }
        for (size_t i = 0; i < it->size(); ++i) {
            const json& t = (*it)[i];
            const std::string where = "transitions[" + std::to_string(i) + "]";
            if (!t.is_object()) {
                err.Fail(where + ": must be an object");
                return std::nullopt;
            }
            AnimTransition tr;
            auto from = t.find("from");
            auto to = t.find("to");
            if (from == t.end() || !from->is_string() || to == t.end() || !to->is_string()) {
                err.Fail(where + ": needs \"from\" and \"to\" state names");
                return std::nullopt;
            }
            // Only "from" understands "any". In "to" it fails as an unknown state, because the
            // states loop above has refused that name.
            if (from->get<std::string>() == "any") {
                tr.from = AnimTransition::kAnyState;
            } else {
                tr.from = c.FindState(from->get<std::string>());
                if (tr.from < 0) {
                    err.Fail(where + ": unknown state '" + from->get<std::string>() + "' in \"from\"");
                    return std::nullopt;
                }
            }
            tr.to = c.FindState(to->get<std::string>());
            if (tr.to < 0) {
                err.Fail(where + ": unknown state '" + to->get<std::string>() + "' in \"to\"");
                return std::nullopt;
            }
            // Conditions are optional, and all of them must hold together. A transition with
            // neither conditions nor an exit time is taken on the first running Update after its
            // state is entered.
            if (auto conds = t.find("conditions"); conds != t.end()) {
                if (!conds->is_array()) {
                    err.Fail(where + ": \"conditions\" must be an array");
                    return std::nullopt;
                }
                for (size_t k = 0; k < conds->size(); ++k) {
                    AnimCondition cond;
                    if (!ParseCondition((*conds)[k], c, where + ".conditions[" + std::to_string(k) + "]", cond, err))
                        return std::nullopt;
                    tr.conditions.push_back(cond);
                }
            }
            // The exit time is in lengths of the clip, not in seconds: 0.5 is halfway and 2 is
            // after two full plays. A null is the same as leaving it out, and then the transition
            // does not wait.
            if (auto et = t.find("exitTime"); et != t.end() && !et->is_null()) {
                if (!IsFloat(*et) || et->get<float>() < 0) {
                    err.Fail(where + ": \"exitTime\" must be a number >= 0");
                    return std::nullopt;
                }
                tr.exitTime = et->get<float>();
            }
            if (auto self = t.find("canTransitionToSelf"); self != t.end()) {
                if (!self->is_boolean()) {
                    err.Fail(where + ": \"canTransitionToSelf\" must be true or false");
                    return std::nullopt;
                }
                tr.canTransitionToSelf = self->get<bool>();
            }
            // File order is kept, and it matters: among transitions from the same source the
            // runtime takes the first one that is allowed.
            c.transitions.push_back(std::move(tr));
        }
    }
    return c;
}

} // namespace

std::optional<AnimClip> ParseClip(std::string_view text, const std::string& source, std::string& error) {
    // Both the scan and the rules have to succeed for the quick result to count. On any refusal
    // the text is read again from the start by the document path, which either accepts it or words
    // the fault.
    if (ClipScan scan; ScanDataText(text, scan))
        if (auto clip = scan.Make(ClipNameFromPath(source))) return clip;
    return ParseClipDocument(text, source, error);
}

std::optional<AnimClip> ParseClipDocument(std::string_view text, const std::string& source, std::string& error) {
    Errors err{source, error};
    auto j = ParseDataJson(text, source, error);
    if (!j) return std::nullopt;
    try {
        // The rules report through `err`, which writes to the same string as ParseDataJson, so a
        // caller has one place to look whichever stage failed.
        return ParseClipJson(*j, ClipNameFromPath(source), "", err);
    } catch (const json::exception& e) { // a type check slipped through; still report, never throw
        err.Fail(e.what());
        return std::nullopt;
    }
}

std::optional<AnimController> ParseController(std::string_view text, const std::string& source,
                                              const std::string& clipFolder, std::string& error) {
    Errors err{source, error};
    // clipFolder is used only to find the clip files that states name, which this function loads
    // from disk while it parses. One clip that fails to load fails the whole controller.
    auto j = ParseDataJson(text, source, error);
    if (!j) return std::nullopt;
    try {
        return ParseControllerJson(*j, source, clipFolder, err);
    } catch (const json::exception& e) {
        err.Fail(e.what());
        return std::nullopt;
    }
}

std::optional<AnimClip> LoadClip(const std::string& path, std::string& error) {
    std::string text;
    if (!ReadFileOfKind(path, file_kind::kData, text, error)) return std::nullopt;
    // The path serves as the source too, so it appears in messages and gives the clip its name
    // when the file has none.
    return ParseClip(text, path, error);
}

std::optional<AnimController> LoadController(const std::string& path, std::string& error) {
    std::string text;
    if (!ReadFileOfKind(path, file_kind::kData, text, error)) return std::nullopt;
    // Clip names inside the controller are resolved against the folder the controller itself is
    // in.
    return ParseController(text, path, std::filesystem::path(path).parent_path().string(), error);
}

// ---------------------------------------------------------------------------------------------
// Runtime

namespace {

// A frame hitch on a very short looping clip must not flood the game with events: only the
// most recent loops of a single Update are reported.
constexpr long long kMaxLoopsPerUpdate = 64;

// Normalised-time comparisons tolerate float drift from summing many frame times.
constexpr double kExitTimeSlack = 1e-5;

// Events whose times the playhead crossed moving from p0 to p1 (clip seconds since the state was
// entered, not wrapped). The window is (p0, p1]; on the first Update in a state it is [0, p1] so
// events at time 0 fire on entry.
void CollectEvents(const AnimClip& clip, double p0, double p1, bool fresh, std::vector<const AnimEvent*>& out) {
    if (clip.events.empty()) return;
    // Leaving out p0 and including p1 makes consecutive windows meet without overlap: an event at
    // exactly 1 s fires in the Update that reaches 1 and not again in the next, which starts
    // there.
    auto inWindow = [&](double t) { return (fresh ? t >= p0 : t > p0) && t <= p1; };
    const double length = clip.length;
    if (!clip.loop) {
        for (const AnimEvent& e : clip.events)
            if (e.time <= length && inWindow(e.time)) out.push_back(&e); // the clock runs on past the end
        return;
    }
    // k counts loops since the state was entered. With a length of 1, moving from 0.9 to 2.1 gives
    // loops 0 to 2; an event at 0.5 is tried at 0.5, 1.5 and 2.5 and fires once, at 1.5. The outer
    // loop runs over k so that events come out in playing order.
    long long k1 = static_cast<long long>(std::floor(p1 / length));
    long long k0 = std::max(static_cast<long long>(std::floor(p0 / length)), k1 - kMaxLoopsPerUpdate);
    for (long long k = k0; k <= k1; ++k)
        for (const AnimEvent& e : clip.events)
            if (inWindow(static_cast<double>(k) * length + e.time)) out.push_back(&e);
}

} // namespace

AnimatorRuntime::AnimatorRuntime(std::shared_ptr<const AnimController> controller)
    : m_controller(std::move(controller)) {
    if (!m_controller) return;
    // Transitions are sorted by source once, so that Update looks only at those that can apply.
    // The lists hold raw pointers into the controller, which stay valid because m_controller
    // shares ownership of it and it is const.
    m_fromState.resize(m_controller->states.size());
    for (const AnimTransition& t : m_controller->transitions) {
        if (t.from == AnimTransition::kAnyState) m_fromAny.push_back(&t);
        else if (t.from >= 0 && t.from < static_cast<int>(m_fromState.size()))
            m_fromState[size_t(t.from)].push_back(&t);
    }
    m_params.resize(m_controller->parameters.size());
    for (size_t i = 0; i < m_params.size(); ++i) {
        const AnimParameter& p = m_controller->parameters[i];
        // Bools and triggers share the slot `b`. The test on the kind makes a trigger start unset
        // whatever its parameter holds.
        m_params[i].b = p.kind == AnimParamKind::Bool && p.b;
        m_params[i].i = p.i;
        m_params[i].f = p.f;
    }
    Restart();
}

int AnimatorRuntime::Param(std::string_view name, AnimParamKind kind) const {
    if (!m_controller) return -1;
    const int i = m_controller->FindParameter(name);
    // A wrong kind is treated like an unknown name. The setters then do nothing and the getters
    // return false or 0, without a message, so a misspelt name shows up only as an animation that
    // does not react.
    if (i < 0 || m_controller->parameters[i].kind != kind) return -1;
    return i;
}

void AnimatorRuntime::SetBool(std::string_view name, bool value) {
    if (int i = Param(name, AnimParamKind::Bool); i >= 0) m_params[i].b = value;
}
void AnimatorRuntime::SetInt(std::string_view name, int value) {
    if (int i = Param(name, AnimParamKind::Int); i >= 0) m_params[i].i = value;
}
void AnimatorRuntime::SetFloat(std::string_view name, float value) {
    if (int i = Param(name, AnimParamKind::Float); i >= 0) m_params[i].f = value;
}
void AnimatorRuntime::SetTrigger(std::string_view name) {
    // The trigger stays set until a transition that tests it is taken or ResetTrigger clears it;
    // it does not lapse at the end of a frame. Setting it twice before that is the same as setting
    // it once.
    if (int i = Param(name, AnimParamKind::Trigger); i >= 0) m_params[i].b = true;
}
void AnimatorRuntime::ResetTrigger(std::string_view name) {
    if (int i = Param(name, AnimParamKind::Trigger); i >= 0) m_params[i].b = false;
}
bool AnimatorRuntime::GetBool(std::string_view name) const {
    int i = Param(name, AnimParamKind::Bool);
    // A trigger can be read as a bool: it is true while it is set and not yet consumed.
    if (i < 0) i = Param(name, AnimParamKind::Trigger);
    return i >= 0 && m_params[i].b;
}
int AnimatorRuntime::GetInt(std::string_view name) const {
    const int i = Param(name, AnimParamKind::Int);
    return i >= 0 ? m_params[i].i : 0;
}
float AnimatorRuntime::GetFloat(std::string_view name) const {
    const int i = Param(name, AnimParamKind::Float);
    return i >= 0 ? m_params[i].f : 0.f;
}
bool AnimatorRuntime::HasParameter(std::string_view name) const {
    return m_controller && m_controller->FindParameter(name) >= 0;
}

void AnimatorRuntime::Restart() {
    // Goes back to the entry state only. Parameters keep their values, including triggers that are
    // set, so a transition may leave the entry state on the next Update.
    if (!m_controller || m_controller->entry < 0 ||
        m_controller->entry >= static_cast<int>(m_controller->states.size())) {
        m_state = -1;
        return;
    }
    Enter(m_controller->entry);
}

void AnimatorRuntime::Enter(int state) {
    m_state = state;
    m_time = 0;
    // Marks that no time has passed in this state yet. CollectEvents then includes events at time
    // 0, and Normalized reports a pose clip as not yet over.
    m_fresh = true;
}

const std::string& AnimatorRuntime::CurrentState() const {
    // A static string, so that the returned reference stays valid when there is no current state.
    static const std::string kNone;
    return m_state >= 0 ? m_controller->states[m_state].name : kNone;
}

// Seconds of clip time since the state was entered, with the state's speed counted in and without
// wrapping at loops.
float AnimatorRuntime::StateTime() const { return static_cast<float>(m_time); }

const AnimClip* AnimatorRuntime::LeadClip(float* blendWeight) const {
    if (blendWeight) *blendWeight = 0;
    if (m_state < 0) return nullptr;
    const AnimState& st = m_controller->states[m_state];
    if (!st.blend) return st.clip.get();
    const AnimBlend& b = *st.blend;
    const float v = b.parameter >= 0 && b.parameter < static_cast<int>(m_params.size()) ? m_params[b.parameter].f : 0.f;
    // The parameter's place between the thresholds, clamped to 0..1: with thresholds 0 and 2, a
    // value of 0.5 gives 0.25 and anything from 2 up gives 1.
    const float w = std::clamp((v - b.threshold[0]) / (b.threshold[1] - b.threshold[0]), 0.f, 1.f);
    if (blendWeight) *blendWeight = w;
    // The heavier clip leads, and at exactly 0.5 it is the first one. The lead decides the
    // normalised time and whose events fire; the other clip's events stay silent.
    return (w > 0.5f ? b.clips[1] : b.clips[0]).get();
}

double AnimatorRuntime::Normalized() const {
    if (m_state < 0) return 0;
    const AnimClip* clip = LeadClip(nullptr);
    const double length = clip ? clip->length : 1.0; // clipless states count as one second long
    // A length of 0 cannot be divided by. The pose reads 0 until the first running Update and 1
    // after it, so a transition with an exit time of 1 can leave it on the second.
    if (length <= 0) return m_fresh ? 0 : 1;         // a pose clip is over once it has played
    // Not wrapped, so 2.5 means halfway through the third loop. In a blend the length is the lead
    // clip's, and the value can jump when the lead changes.
    return m_time / length;
}

float AnimatorRuntime::NormalizedTime() const { return static_cast<float>(Normalized()); }

bool AnimatorRuntime::ConditionHolds(const AnimCondition& c) const {
    if (c.parameter < 0 || c.parameter >= static_cast<int>(m_params.size())) return false;
    const ParamValue& v = m_params[c.parameter];
    // Greater and Less serve both number kinds, so the kind decides which pair of fields to
    // compare. Equality needs no such choice, since the parser offers it for ints only.
    const bool isInt = m_controller->parameters[c.parameter].kind == AnimParamKind::Int;
    switch (c.op) {
    case AnimCondOp::IsTrue:
    case AnimCondOp::Triggered: return v.b;
    case AnimCondOp::IsFalse: return !v.b;
    case AnimCondOp::Equals: return v.i == c.intValue;
    case AnimCondOp::NotEquals: return v.i != c.intValue;
    case AnimCondOp::Greater: return isInt ? v.i > c.intValue : v.f > c.floatValue;
    case AnimCondOp::Less: return isInt ? v.i < c.intValue : v.f < c.floatValue;
    }
    return false;
}

bool AnimatorRuntime::TransitionAllowed(const AnimTransition& t) const {
    if (t.to < 0 || t.to >= static_cast<int>(m_controller->states.size())) return false;
    // The flag concerns only transitions from "any": without it, a condition that stays true would
    // enter the same state again on each Update. A transition written from a state to itself is
    // not held back.
    if (t.from == AnimTransition::kAnyState && t.to == m_state && !t.canTransitionToSelf) return false;
    // The exit time is a lower bound, not a moment: once it has passed, the transition stays open
    // for as long as the state lasts, and its conditions may become true later.
    if (t.exitTime && Normalized() + kExitTimeSlack < *t.exitTime) return false;
    for (const AnimCondition& c : t.conditions)
        if (!ConditionHolds(c)) return false;
    return true;
}

void AnimatorRuntime::WritePose(AnimSink& sink) const {
    // The caller must have checked that there is a current state. Each track is written on each
    // call, at the state's present time and with the present blend weight.
    const AnimState& st = m_controller->states[m_state];
    if (!st.blend) {
        if (!st.clip) return;
        const float t = st.clip->LocalTime(m_time);
        const AnimClip& clip = *st.clip;
        for (size_t i = 0; i < clip.tracks.size(); ++i) sink.Write(clip, i, clip.tracks[i].Sample(t));
        return;
    }
    // Blend: tracks both clips animate are mixed; a track only one clip has is written as that
    // clip plays it, whatever the weight, so it never freezes at a stale value.
    float w = 0;
    LeadClip(&w);
    const AnimClip& a = *st.blend->clips[0];
    const AnimClip& b = *st.blend->clips[1];
    // Each clip wraps or stops by its own length. The two share the playhead in seconds and are
    // not brought into step, so at 1.5 s a looping 1 s clip samples at 0.5 while a 2 s one samples
    // at 1.5.
    const float ta = a.LocalTime(m_time);
    const float tb = b.LocalTime(m_time);
    const AnimBlend& blend = *st.blend;
    for (size_t i = 0; i < a.tracks.size(); ++i) {
        const AnimTrack& ta_track = a.tracks[i];
        Vec4 value = ta_track.Sample(ta);
        if (const int k = blend.partner[i]; k >= 0) {
            const Vec4 bv = b.tracks[size_t(k)].Sample(tb);
            // Values 2 and 6 at a weight of 0.25 mix to 3. On/off cannot be mixed, so it takes the
            // side that weighs more, by the same 0.5 rule that LeadClip uses.
            value = ta_track.property == AnimProperty::Active ? (w > 0.5f ? bv : value) : glm::mix(value, bv, w);
        }
        sink.Write(a, i, value);
    }
    for (size_t k = 0; k < b.tracks.size(); ++k) {
        // Tracks with a partner were written in the loop above, mixed; writing them again would
        // replace the mix with the second clip's own value.
        if (blend.shared[k]) continue;
        sink.Write(b, k, b.tracks[k].Sample(tb));
    }
}

void AnimatorRuntime::Update(float dt, AnimSink& sink) {
    if (m_state < 0) return;
    // Written as a negated test so that NaN, for which any comparison is false, lands here too. No
    // transition is tried and no trigger is consumed while paused; they wait for the next step
    // above zero.
    if (!(dt > 0)) { // paused (or a bogus negative/NaN step): hold everything, keep the pose
        WritePose(sink);
        return;
    }

    // "Any state" transitions win over the current state's own; the first that holds is taken.
    const AnimTransition* taken = nullptr;
    // The first pass tries the transitions from any state, the second the current state's own. At
    // most one is taken per Update, so a chain of states moves on by one link a frame even if
    // every condition already holds.
    for (int pass = 0; pass < 2 && !taken; ++pass) {
        for (const AnimTransition* t : pass == 0 ? m_fromAny : m_fromState[size_t(m_state)]) {
            if (TransitionAllowed(*t)) {
                taken = t;
                break;
            }
        }
    }
    if (taken) {
        // Only the triggers that the taken transition tests are cleared; others stay set for
        // later. This must come before any handler runs, or a trigger set by an event handler
        // could be wiped here.
        for (const AnimCondition& c : taken->conditions)
            if (c.op == AnimCondOp::Triggered) m_params[c.parameter].b = false; // consumed
        Enter(taken->to);
    }

    // Read after Enter, so a state entered in this Update starts at 0 and plays the whole of dt.
    // The time the old state would have covered is not played, and its events in that stretch do
    // not fire.
    const double p0 = m_time;
    const double p1 = m_time + static_cast<double>(dt) * m_controller->states[m_state].speed;
    const bool fresh = m_fresh;
    // The clock and the fresh flag are settled before the sink is called. A handler that calls
    // Restart therefore keeps its effect, since nothing below writes these members again.
    m_time = p1;
    m_fresh = false;

    // The pose goes out before the events, so a handler sees the objects as they stand in this
    // frame.
    WritePose(sink);

    // The due events are gathered in full before the first is sent, since a handler may change the
    // state or the parameters that decide the lead clip.
    std::vector<const AnimEvent*> due;
    if (const AnimClip* lead = LeadClip(nullptr)) CollectEvents(*lead, p0, p1, fresh, due);
    if (due.empty()) return;
    // Handlers may restart, retarget or even destroy this runtime; the events live in the
    // controller's clips, so hold the controller and touch no member from here on.
    const std::shared_ptr<const AnimController> keep = m_controller;
    // The remaining events are still sent after a handler has changed the state: they belong to
    // time that has already been played. The sink itself must outlive the loop.
    for (const AnimEvent* e : due) sink.Event(e->name, e->arg);
}

} // namespace rf
