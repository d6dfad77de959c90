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
// Reads (file_kind::kData) and parses a data file.
std::optional<Json> ReadJsonFile(const std::string& path, std::string& error);

} // namespace rf
