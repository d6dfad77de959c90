// The save record and its payload: named fields, each in cereal's portable binary form.
#include "state/CustomData.hpp"

#include <cereal/archives/portable_binary.hpp>

#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>

namespace rf {
namespace {

using Out = cereal::PortableBinaryOutputArchive;
using In = cereal::PortableBinaryInputArchive;

// Bounds checked before anything is allocated: the header's checksum keeps out torn and random
// files, these keep a forged or buggy payload from asking for gigabytes.
constexpr uint32_t kMaxFields = 256;
// Checked before a list reserves its memory; exactly 4096 entries still pass.
constexpr uint32_t kMaxListEntries = 4096;
// 1,048,576 bytes, the most one field's value may take.
constexpr uint32_t kMaxBytes = 1u << 20;

// Thrown by the loaders and caught in Decode as a std::exception, so its text ends up in the
// caller's error string.
struct BadRecord : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Length first, then the raw bytes, the order LoadBytes reads them in.
void SaveBytes(Out& a, std::string_view s) {
    a(uint32_t(s.size()));
    a(cereal::binary_data(s.data(), s.size()));
}
// The length is checked before the string is allocated, and what names the item in the error.
// Input that ends too early makes cereal throw.
std::string LoadBytes(In& a, uint32_t limit, const char* what) {
    uint32_t n = 0;
    a(n);
    if (n > limit) throw BadRecord(std::string(what) + " of " + std::to_string(n) + " bytes");
    std::string s(n, '\0');
    a(cereal::binary_data(s.data(), n));
    return s;
}

// Stored as 32 bits whatever the width of int, matching the int32_t casts on the saving side.
int LoadInt(In& a) {
    int32_t v = 0;
    a(v);
    return v;
}
// Bools go as bytes: reading a stray byte straight into a bool would be undefined behaviour.
bool LoadBool(In& a) {
    uint8_t v = 0;
    a(v);
    return v != 0;
}

// No count is written, so N is part of the stored format: another array size would shift whatever
// is read after it.
template <size_t N> void SaveInts(Out& a, const std::array<int, N>& v) {
    for (int x : v) a(int32_t(x));
}
template <size_t N> void LoadInts(In& a, std::array<int, N>& v) {
    for (int& x : v) x = LoadInt(a);
}

// Members go out in the order LoadOne reads them, with no names or tags between: 4 + 4 + 1 + 1 =
// 10 bytes a level.
void SaveOne(Out& a, const Level& l) {
    a(int32_t(l.Boss), int32_t(l.Phase), uint8_t(l.Unlocked), uint8_t(l.Completed));
}
void LoadOne(In& a, Level& l) {
    l.Boss = LoadInt(a);
    l.Phase = LoadInt(a);
    l.Unlocked = LoadBool(a);
    l.Completed = LoadBool(a);
}
void SaveOne(Out& a, const Score& s) {
    SaveInts(a, s.ScoreCur);
    a(int32_t(s.FinalScore));
}
void LoadOne(In& a, Score& s) {
    LoadInts(a, s.ScoreCur);
    s.FinalScore = LoadInt(a);
}
void SaveOne(Out& a, const PlayerEquipmentShip& p) {
    SaveInts(a, p.ListTotalShip);
    SaveInts(a, p.ListUnlockedShip);
    a(int32_t(p.UsedShip));
}
void LoadOne(In& a, PlayerEquipmentShip& p) {
    LoadInts(a, p.ListTotalShip);
    LoadInts(a, p.ListUnlockedShip);
    p.UsedShip = LoadInt(a);
}

// Entries carry no size of their own, so a member added to an entry type would misalign the
// reading of lists already stored.
template <class T> void SaveList(Out& a, const std::vector<T>& v) {
    a(uint32_t(v.size()));
    for (const T& e : v) SaveOne(a, e);
}
template <class T> void LoadList(In& a, std::vector<T>& v) {
    uint32_t n = 0;
    a(n);
    if (n > kMaxListEntries) throw BadRecord("a list of " + std::to_string(n) + " entries");
    v.clear();
    v.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        T e;
        LoadOne(a, e);
        v.push_back(e);
    }
}

template <class F> std::string Blob(F&& write) {
    std::ostringstream os(std::ios::binary);
    {
        // The archive lives in its own scope so that it is finished with the stream before the
        // string is taken. Each blob gets its own archive header, which is why Decode can open a
        // field's value as a separate archive.
        Out a(os);
        write(a);
    }
    return os.str();
}

// The record's fields by their stored names, with how to read each.
using Reader = std::function<void(In&, CustomData&)>;
// The keys must match the names Encode writes; a name missing here is skipped on loading without
// an error.
const std::map<std::string, Reader, std::less<>>& Readers() {
    static const std::map<std::string, Reader, std::less<>> r = {
        {"scorePhase", [](In& a, CustomData& d) { LoadInts(a, d.scorePhase); }},
        {"finalScore", [](In& a, CustomData& d) { d.finalScore = LoadInt(a); }},
        {"levels", [](In& a, CustomData& d) { LoadList(a, d.levels); }},
        {"scoresBoss1", [](In& a, CustomData& d) { LoadList(a, d.scoresBoss1); }},
        {"scoresBoss2", [](In& a, CustomData& d) { LoadList(a, d.scoresBoss2); }},
        {"scoresBoss3", [](In& a, CustomData& d) { LoadList(a, d.scoresBoss3); }},
        {"scoresBoss4", [](In& a, CustomData& d) { LoadList(a, d.scoresBoss4); }},
        {"scoresBoss5", [](In& a, CustomData& d) { LoadList(a, d.scoresBoss5); }},
        {"playerEquipmentShip",
         [](In& a, CustomData& d) {
             // Loaded into a local list and then assigned, so a stored empty list still leaves the
             // member set, unlike a field that was absent.
             std::vector<PlayerEquipmentShip> ships;
             LoadList(a, ships);
             d.playerEquipmentShip = std::move(ships);
         }},
    };
    return r;
}

} // namespace

std::string CustomData::Encode() const {
    std::vector<std::pair<std::string, std::string>> fields;
    fields.emplace_back("scorePhase", Blob([&](Out& a) { SaveInts(a, scorePhase); }));
    fields.emplace_back("finalScore", Blob([&](Out& a) { a(int32_t(finalScore)); }));
    fields.emplace_back("levels", Blob([&](Out& a) { SaveList(a, levels); }));
    fields.emplace_back("scoresBoss1", Blob([&](Out& a) { SaveList(a, scoresBoss1); }));
    fields.emplace_back("scoresBoss2", Blob([&](Out& a) { SaveList(a, scoresBoss2); }));
    fields.emplace_back("scoresBoss3", Blob([&](Out& a) { SaveList(a, scoresBoss3); }));
    fields.emplace_back("scoresBoss4", Blob([&](Out& a) { SaveList(a, scoresBoss4); }));
    fields.emplace_back("scoresBoss5", Blob([&](Out& a) { SaveList(a, scoresBoss5); }));
    // Left out when not set, so that loading can tell "no ship data" from an empty list.
    if (playerEquipmentShip)
        fields.emplace_back("playerEquipmentShip", Blob([&](Out& a) { SaveList(a, *playerEquipmentShip); }));
    // A field count, then name and value pairs. The value's length lets a reader step over a field
    // it does not know.
    return Blob([&](Out& a) {
        a(uint32_t(fields.size()));
        for (auto& [name, bytes] : fields) {
            SaveBytes(a, name);
            SaveBytes(a, bytes);
        }
    });
}

// Fills a local record and moves it to out only once all fields have been read, so a failure
// leaves out as it was and sets error. Fields not in the input keep the defaults of CustomData,
// and a repeated name is read again over the earlier value.
bool CustomData::Decode(std::string_view bytes, CustomData& out, std::string& error) {
    try {
        std::istringstream is(std::string(bytes), std::ios::binary);
        In a(is);
        uint32_t count = 0;
        a(count);
        if (count > kMaxFields) throw BadRecord(std::to_string(count) + " fields");
        CustomData d;
        for (uint32_t i = 0; i < count; ++i) {
            const std::string name = LoadBytes(a, 256, "a field name");
            // Read even when the name is unknown, since the stream must stand at the next name
            // before the loop goes on.
            const std::string value = LoadBytes(a, kMaxBytes, "a field");
            auto it = Readers().find(name);
            if (it == Readers().end()) continue; // a field of a later game: not ours to read
            std::istringstream fs(value, std::ios::binary);
            In fa(fs);
            try {
                it->second(fa, d);
            } catch (const std::exception& e) {
                // Adds the field's name to the cause: 5000 level entries end as "not a save
                // record: field 'levels': a list of 5000 entries".
                throw BadRecord("field '" + name + "': " + e.what());
            }
        }
        out = std::move(d);
        return true;
    } catch (const std::exception& e) {
        error = std::string("not a save record: ") + e.what();
        return false;
    }
}

} // namespace rf
