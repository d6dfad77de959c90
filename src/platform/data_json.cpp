// Reading and parsing the game's JSON data.
#include "platform/data_json.hpp"

#include "platform/file_io.hpp"

#include <rapidjson/reader.h>
#include <rapidjson/stream.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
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
// The fast reading of data text: rapidjson's reader scans it, and this builds the same document
// nlohmann's parser would (numbers are read from their own digits the way it reads them: digits
// alone as unsigned, with a minus as signed, the rest as a double, too large an integer as a
// double; a key given twice keeps its last value). Text it refuses goes to nlohmann's parser,
// which either reads it too or says what is wrong in its words.
class DomBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, DomBuilder> {
public:
    Json root;

    bool Null() { return Put(Json(nullptr)) != nullptr; }
    bool Bool(bool b) { return Put(Json(b)) != nullptr; }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool) { return Put(Number(s, n)) != nullptr; }
    bool String(const char* s, rapidjson::SizeType n, bool) { return Put(Json(Json::string_t(s, n))) != nullptr; }
    // The key stays where the reader left it (text read in place is not written again behind the
    // reader) until its value arrives.
    bool Key(const char* s, rapidjson::SizeType n, bool) {
        key_ = std::string_view(s, n);
        return true;
    }
    bool StartObject() { return Open(Json(Json::value_t::object), false); }
    bool EndObject(rapidjson::SizeType) { return Close(); }
    bool StartArray() {
        // room for the short lists data is mostly made of ([x, y, z], [time, value]): one allocation
        // where growing one element at a time would take three
        Json list(Json::value_t::array);
        list.get_ref<Json::array_t&>().reserve(4);
        return Open(std::move(list), true);
    }
    bool EndArray(rapidjson::SizeType) { return Close(); }

private:
    // An open container, and whether it is a list (what the next value does with it).
    struct OpenAt {
        Json* at;
        bool list;
    };
    // Where a value goes: the root, the end of the open list, or the open object under the last key.
    // Open containers are never moved while open (a list's elements move only when it grows, and
    // an element is closed before its next sibling arrives).
    Json* Put(Json&& v) {
        if (open_.empty()) {
            root = std::move(v);
            return &root;
        }
        const OpenAt& top = open_.back();
        if (top.list) {
            auto& list = *top.at->get_ptr<Json::array_t*>();
            list.emplace_back(std::move(v));
            return &list.back();
        }
        auto& object = *top.at->get_ptr<Json::object_t*>();
        // Keys mostly come in their order in the map (written sorted, or a single one): straight
        // onto the end. Otherwise where the key belongs; a key given again takes the new value.
        auto at = object.end();
        if (!object.empty() && !(std::prev(at)->first < key_)) {
            at = object.lower_bound(key_);
            if (at != object.end() && at->first == key_) {
                at->second = std::move(v);
                return &at->second;
            }
        }
        return &object
                    .emplace_hint(at, std::piecewise_construct, std::forward_as_tuple(key_),
                                  std::forward_as_tuple(std::move(v)))
                    ->second;
    }
    bool Open(Json&& container, bool list) {
        if (int(open_.size()) >= kMaxJsonDepth) return false; // too deep: the slow path says where
        Json* at = Put(std::move(container));
        open_.push_back({at, list});
        return true;
    }
    bool Close() {
        open_.pop_back();
        return true;
    }

public:
    // A plain decimal ("-12.375": no exponent) whose digits make an integer a double holds exactly,
    // with at most 22 after the point: that integer over a power of ten that is exact too, one
    // correctly rounded division, so the very double from_chars reads. False for anything else.
    static bool ShortDecimal(const char* s, const char* end, double& out) {
        static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        const bool negative = s < end && *s == '-';
        uint64_t m = 0;
        int digits = 0, after = -1; // after: digits past the point, -1 before it
        for (const char* c = s + (negative ? 1 : 0); c < end; ++c) {
            if (*c == '.') {
                if (after >= 0) return false;
                after = 0;
                continue;
            }
            if (*c < '0' || *c > '9' || ++digits > 15) return false; // 15 digits stay below 2^53
            m = m * 10 + uint64_t(*c - '0');
            if (after >= 0) ++after;
        }
        if (digits == 0 || after < 0 || after > 22) return false;
        const double v = double(m) / kPow10[after];
        out = negative ? -v : v;
        return true;
    }
    static Json Number(const char* s, size_t n) {
        const char* end = s + n;
        if (std::find_if(s, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) == end) {
            if (*s == '-') {
                int64_t v = 0;
                if (auto r = std::from_chars(s, end, v); r.ec == std::errc() && r.ptr == end) return Json(v);
            } else {
                uint64_t v = 0;
                if (auto r = std::from_chars(s, end, v); r.ec == std::errc() && r.ptr == end) return Json(v);
            }
        }
        double d = 0;
        if (ShortDecimal(s, end, d)) return Json(d);
        if (auto r = std::from_chars(s, end, d); r.ec == std::errc() && r.ptr == end) return Json(d);
        // out of a double's range: what strtod makes of it (an infinity or a zero), as nlohmann does
        const std::string text(s, n);
        return Json(std::strtod(text.c_str(), nullptr));
    }

private:
    std::vector<OpenAt> open_;
    std::string_view key_;
};

// Reads text in place from a copy (no reader stack: strings and numbers are taken where they
// lie, and nesting is bounded by the handler), so the text ends at its first zero byte: text with
// one anywhere goes the slow way, which reads every byte.
template <class Handler> bool QuickScan(std::string_view text, Handler& handler) {
    if (text.find('\0') != std::string_view::npos) return false;
    // Its UTF-8 check takes all the continuation bytes a lead byte announces before judging them,
    // so text that ends inside a character is read up to three bytes past its end: zeros there.
    std::string buffer;
    buffer.reserve(text.size() + 4);
    buffer.append(text).append(4, '\0');
    constexpr unsigned kFlags = rapidjson::kParseInsituFlag | rapidjson::kParseCommentsFlag |
                                rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseValidateEncodingFlag;
    rapidjson::InsituStringStream in(buffer.data());
    rapidjson::Reader reader;
    return !reader.Parse<kFlags>(in, handler).IsError();
}

std::optional<Json> FastParse(std::string_view text) {
    DomBuilder dom;
    if (!QuickScan(text, dom)) return std::nullopt;
    return std::move(dom.root);
}

// Hands rapidjson's values to DataEvents, bounding the nesting as the document builder does.
class EventForwarder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, EventForwarder> {
public:
    explicit EventForwarder(DataEvents& e) : e_(e) {}
    bool Null() { return e_.Null(); }
    bool Bool(bool b) { return e_.Bool(b); }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool) { return e_.Number({s, n}); }
    bool String(const char* s, rapidjson::SizeType n, bool) { return e_.String({s, n}); }
    bool Key(const char* s, rapidjson::SizeType n, bool) { return e_.Key({s, n}); }
    bool StartObject() { return ++depth_ <= kMaxJsonDepth && e_.StartObject(); }
    bool EndObject(rapidjson::SizeType) { return --depth_, e_.EndObject(); }
    bool StartArray() { return ++depth_ <= kMaxJsonDepth && e_.StartArray(); }
    bool EndArray(rapidjson::SizeType) { return --depth_, e_.EndArray(); }

private:
    DataEvents& e_;
    int depth_ = 0;
};

} // namespace

Json DataNumber(std::string_view digits) { return DomBuilder::Number(digits.data(), digits.size()); }

bool ScanDataText(std::string_view text, DataEvents& events) {
    EventForwarder forward(events);
    return QuickScan(text, forward);
}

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
    if (auto fast = FastParse(text)) return fast;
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
