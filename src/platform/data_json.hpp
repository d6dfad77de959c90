// The game's data as JSON: every JSON file under data/ (scenes, templates, animation clips and
// controllers, build.json, physics.json, materials) is read and parsed here, so that all of them
// take // and /* */ comments, stay within one size limit and report faults the same way:
// "FILE: not valid JSON at line L, column C: WHAT".
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace rf {

using Json = nlohmann::json;

// How deep arrays and objects may nest in a data file. The game's own files stay under a dozen
// levels; the limit keeps anything that walks a JSON value recursively (copies, comparisons,
// template expansion) far from the end of the stack.
constexpr int kMaxJsonDepth = 128;

// True when `j` nests no deeper than `maxDepth` (a scalar is depth 0). Walks without recursion.
bool WithinJsonDepth(const Json& j, int maxDepth = kMaxJsonDepth);

// Parses text read from `file` (named in the error); comments are allowed. Refuses text nested
// deeper than kMaxJsonDepth without ever building it. The document is the one nlohmann's parser
// builds from the text (a faster reader scans it; refused text gets nlohmann's own message).
std::optional<Json> ParseDataJson(std::string_view text, const std::string& file, std::string& error);
// The number a data file spells in `digits` (JSON number syntax), as ParseDataJson makes it:
// unsigned, signed or double, as nlohmann's parser would.
Json DataNumber(std::string_view digits);
// The values of data text one by one, for a reader that builds its own structure instead of a
// document: each returns false to stop the scan.
struct DataEvents {
    virtual ~DataEvents() = default;
    virtual bool Null() = 0;
    virtual bool Bool(bool b) = 0;
    virtual bool Number(std::string_view digits) = 0; // DataNumber makes the value
    virtual bool String(std::string_view s) = 0;
    virtual bool Key(std::string_view k) = 0;
    virtual bool StartObject() = 0;
    virtual bool EndObject() = 0;
    virtual bool StartArray() = 0;
    virtual bool EndArray() = 0;
};
// Scans text with the quick reader ParseDataJson tries first (comments taken, UTF-8 checked); false
// when it refuses the text or a handler stops it. Refused text is not described: ParseDataJson does that.
bool ScanDataText(std::string_view text, DataEvents& events);
// Reads (file_kind::kData) and parses a data file.
std::optional<Json> ReadJsonFile(const std::string& path, std::string& error);

} // namespace rf
