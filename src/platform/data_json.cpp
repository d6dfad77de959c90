// Reading and parsing the game's JSON data.
#include "platform/data_json.hpp"

#include "platform/file_io.hpp"

namespace rf {

std::optional<Json> ParseDataJson(std::string_view text, const std::string& file, std::string& error) {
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
