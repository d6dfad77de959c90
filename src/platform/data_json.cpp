// Reading and parsing the game's JSON data.
#include "platform/data_json.hpp"

#include "platform/file_io.hpp"

#include <utility>
#include <vector>

namespace rf {

namespace {
// The deepest nesting of [ and { in JSON text (strings and comments skipped), and the line it is
// first passed at. Malformed text is left for the parser to describe.
bool TextWithinDepth(std::string_view text, int maxDepth, int& line) {
    int depth = 0;
    line = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') ++line;
        else if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\') ++i;
                else if (text[i] == '\n') ++line;
            }
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
            --i; // let the newline be counted
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            for (i += 2; i + 1 < text.size() && !(text[i] == '*' && text[i + 1] == '/'); ++i)
                if (text[i] == '\n') ++line;
            ++i;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') --depth;
    }
    return true;
}
} // namespace

bool WithinJsonDepth(const Json& j, int maxDepth) {
    std::vector<std::pair<const Json*, int>> todo{{&j, 0}};
    while (!todo.empty()) {
        const auto [v, depth] = todo.back();
        todo.pop_back();
        if (!v->is_structured()) continue;
        if (depth + 1 > maxDepth) return false;
        for (const Json& e : *v) todo.push_back({&e, depth + 1});
    }
    return true;
}

std::optional<Json> ParseDataJson(std::string_view text, const std::string& file, std::string& error) {
    if (int line = 0; !TextWithinDepth(text, kMaxJsonDepth, line)) {
        error = file + ": JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels (at line " +
                std::to_string(line) + ")";
        return std::nullopt;
    }
    try {
        return Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/true);
    } catch (const Json::parse_error& e) {
        // "[json.exception.parse_error.101] parse error at line 3, column 7: syntax error ..."
        std::string what = e.what();
        const size_t at = what.find(" at line ");
        if (at != std::string::npos) what.erase(0, at + 1);
        else what = "at byte " + std::to_string(e.byte) + ": " + what;
        error = file + ": not valid JSON " + what;
    } catch (const Json::exception& e) {
        error = file + ": not valid JSON: " + e.what();
    }
    return std::nullopt;
}

std::optional<Json> ReadJsonFile(const std::string& path, std::string& error) {
    std::string text;
    if (!ReadFileOfKind(path, file_kind::kData, text, error)) return std::nullopt;
    return ParseDataJson(text, path, error);
}

} // namespace rf
