// Recorded runs: the header and the event lines, written and read back exactly.
#include "platform/run_record.hpp"

#include "platform/file_io.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace rf {
namespace {

// Turns a recorded run into text and back, and reduces a data folder to a hash. A record is a
// header of keyed lines closed by 'events', then one line per input in frame order, then an 'end'
// line. Parsing walks the text line by line, splits each line into words that view the text, and
// stops at the first fault. Writer and reader spell the format out separately, so a change to one
// needs the same change in the other.
constexpr uint64_t kMaxRecordBytes = uint64_t(512) << 20;

// Seventeen significant digits bring any finite double back to the same bits.
std::string RecordNum(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}
std::string RecordNum(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", double(v));
    return buf;
}

// Only spaces separate words, and a run of them counts as one. The words are views into the line,
// so the text behind it must outlive them.
std::vector<std::string_view> RecordWords(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// from_chars stops at the first character that doesn't fit, so the end is compared too: "12x"
// fails, as do an empty word and a number too large for the type.
template <class T> bool RecordWhole(std::string_view s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// strtod needs a terminated string, hence the copy. It also accepts "inf" and "nan" and turns
// 1e999 into infinity; the finite test refuses all three. On failure out may already have been
// overwritten.
bool RecordReal(std::string_view s, double& out) {
    const std::string text(s);
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == 0 && std::isfinite(out);
}

bool RecordReal(std::string_view s, float& out) {
    double d = 0;
    // The bound keeps the narrowing below within a float's range, which ends near 3.4e38.
    if (!RecordReal(s, d) || std::fabs(d) > 1e30) return false;
    out = float(d);
    return true;
}

// Compares with the words that SourceWord writes, so the two directions cannot drift apart. It
// needs the sources numbered from 0 without gaps, with Count last.
bool ParseSource(std::string_view w, InputSource& out) {
    for (int i = 0; i < int(InputSource::Count); ++i)
        if (w == SourceWord(InputSource(i))) {
            out = InputSource(i);
            return true;
        }
    return false;
}

// These words must equal the ones ParseRecordEvent compares with. A new verb needs a case here, a
// branch there and its values in RecordInputLine.
const char* VerbWordOf(RecordedInput::Verb v) {
    using V = RecordedInput::Verb;
    switch (v) {
    case V::Dt: return "dt";
    case V::Button: return "button";
    case V::Axis: return "axis";
    case V::Tilt: return "tilt";
    case V::Pads: return "pads";
    case V::Down: return "down";
    case V::Move: return "move";
    case V::Up: return "up";
    case V::ReleaseAll: return "release-all";
    case V::Size: return "size";
    }
    return "?";
}

// One event line's words after the frame; false with why.
bool ParseRecordEvent(std::string_view line, const std::vector<std::string_view>& w, RecordedInput& e,
                      std::string& why) {
    using V = RecordedInput::Verb;
    // The caller skips blank lines, so there is a first word to read.
    if (!RecordWhole(w[0], e.frame)) {
        why = "'" + std::string(w[0]) + "' is not a frame number";
        return false;
    }
    if (w.size() < 2) {
        why = "an event line needs a verb after its frame";
        return false;
    }
    const std::string_view verb = w[1];
    // n leaves out the frame and the verb: "12 button keyboard jump 1" has five words and passes
    // count(3). Each branch that reads values by position calls this first, since it is what keeps
    // w[2] and later indexes in range.
    auto count = [&](size_t n) {
        if (w.size() == n + 2) return true;
        why = std::string(verb) + " takes " + std::to_string(n) + " values, not " + std::to_string(w.size() - 2);
        return false;
    };
    // Returns false whatever it is given, so a branch can set the reason and leave in one
    // statement.
    auto bad = [&](size_t i, const char* what) {
        why = "'" + std::string(w[i]) + "' is not " + what;
        return false;
    };
    if (verb == "dt") {
        e.verb = V::Dt;
        if (!count(1)) return false;
        if (!RecordReal(w[2], e.value) || e.value < 0 || e.value > 10) return bad(2, "a frame time (0 to 10 s)");
    } else if (verb == "button" || verb == "axis") {
        const bool button = verb == "button";
        e.verb = button ? V::Button : V::Axis;
        if (!count(button ? 3 : 4)) return false;
        if (!ParseSource(w[2], e.source)) return bad(2, "an input source (keyboard, controller, touch, script)");
        // A name is a single word here; a space inside it would shift the words after it and fail
        // the count.
        e.name = std::string(w[3]);
        if (button) {
            if (w[4] != "0" && w[4] != "1") return bad(4, "0 or 1");
            e.held = w[4] == "1";
        } else {
            if (!RecordReal(w[4], e.value) || std::fabs(e.value) > 1) return bad(4, "an axis value from -1 to 1");
            if (w[5] != "analog" && w[5] != "eased") return bad(5, "analog or eased");
            e.analog = w[5] == "analog";
        }
    } else if (verb == "tilt") {
        e.verb = V::Tilt;
        if (!count(1)) return false;
        if (!RecordReal(w[2], e.value) || std::fabs(e.value) > 1e6) return bad(2, "a tilt in g");
    } else if (verb == "pads") {
        e.verb = V::Pads;
        // Controller names may hold spaces, so the JSON is cut from the raw line, not from the
        // words. The frame before it has parsed as a number, so the first "pads" found is the
        // verb.
        const size_t at = line.find("pads") + 4;
        // With exceptions turned off, malformed JSON comes back as a discarded value, which the
        // array test then refuses.
        auto j = nlohmann::json::parse(line.substr(at), nullptr, false);
        if (!j.is_array() || j.size() > 64) {
            why = "pads takes a JSON array of controller names";
            return false;
        }
        for (const auto& n : j) {
            if (!n.is_string()) {
                why = "pads takes a JSON array of controller names";
                return false;
            }
            e.names.push_back(n.get<std::string>());
        }
    } else if (verb == "down" || verb == "up" || verb == "move") {
        const bool move = verb == "move";
        // All three carry a pointer id and a position; only a move adds the two movement values,
        // five in all against three.
        e.verb = verb == "down" ? V::Down : verb == "up" ? V::Up : V::Move;
        if (!count(move ? 5 : 3)) return false;
        if (!RecordWhole(w[2], e.id)) return bad(2, "a pointer id");
        if (!RecordReal(w[3], e.x)) return bad(3, "a coordinate");
        if (!RecordReal(w[4], e.y)) return bad(4, "a coordinate");
        if (move && !RecordReal(w[5], e.dx)) return bad(5, "a movement");
        if (move && !RecordReal(w[6], e.dy)) return bad(6, "a movement");
    } else if (verb == "release-all") {
        e.verb = V::ReleaseAll;
        if (!count(0)) return false;
    } else if (verb == "size") {
        e.verb = V::Size;
        if (!count(2)) return false;
        if (!RecordWhole(w[2], e.w) || e.w < 1 || e.w > 16384) return bad(2, "a width from 1 to 16384");
        if (!RecordWhole(w[3], e.h) || e.h < 1 || e.h > 16384) return bad(3, "a height from 1 to 16384");
    } else {
        why = "unknown event '" + std::string(verb) + "'";
        return false;
    }
    return true;
}

} // namespace

// Count is listed so that the switch names it, but it is no source: it gets "?", which ParseSource
// never matches.
const char* SourceWord(InputSource s) {
    switch (s) {
    case InputSource::Keyboard: return "keyboard";
    case InputSource::Controller: return "controller";
    case InputSource::Touch: return "touch";
    case InputSource::Script: return "script";
    case InputSource::Count: break;
    }
    return "?";
}

// Three bytes become four characters of six bits each, and a short last group is filled with '='.
// "Hi" is 0x48 0x69, so v is 0x486900, its six-bit parts are 18, 6 and 36, and the result is
// "SGk=".
std::string Base64(std::string_view bytes) {
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Going through uint8_t stops a negative char from spreading its sign bits over the whole
        // of v.
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size()) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) v |= uint32_t(uint8_t(bytes[i + 2]));
        out += k[(v >> 18) & 63];
        out += k[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? k[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? k[v & 63] : '=';
    }
    return out;
}

// Strict inverse of Base64: no line breaks or spaces, and a length that divides by four. When it
// returns false, out may hold the part decoded so far.
bool FromBase64(std::string_view text, std::string& out) {
    out.clear();
    if (text.size() % 4) return false;
    auto val = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    for (size_t i = 0; i < text.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + size_t(k)];
            // Padding may stand only in the last two places of the last group.
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                v[k] = 0;
                ++pad;
            } else if (pad || (v[k] = val(c)) < 0) {
                return false;
            }
        }
        const uint32_t n = uint32_t(v[0]) << 18 | uint32_t(v[1]) << 12 | uint32_t(v[2]) << 6 | uint32_t(v[3]);
        out += char(n >> 16);
        // Each '=' stands for one byte fewer: "SGk=" has one and gives two bytes.
        if (pad < 2) out += char((n >> 8) & 0xff);
        if (pad < 1) out += char(n & 0xff);
    }
    return true;
}

// A header value runs to the end of its line, so a line break inside it would start another header
// line.
bool RecordableText(std::string_view s) { return !s.empty() && s.find_first_of("\r\n") == std::string_view::npos; }

// Writes up to and including the 'events' line, so event lines can be appended straight after it.
std::string RecordHeaderText(const RunRecord& r) {
    std::string s = "ringfire-record " + std::to_string(RunRecord::kFormat) + "\n";
    s += "version " + r.version + "\n";
    s += "data " + r.dataFingerprint + "\n";
    s += "seed " + std::to_string(r.seed) + (r.seedDrawn ? " drawn\n" : " given\n");
    s += "scene " + r.scene + "\n";
    s += r.window ? "frame " + std::to_string(r.width) + " " + std::to_string(r.height) + "\n" : "frame none\n";
    s += "fps " + std::to_string(r.fps) + "\n";
    for (const std::string& v : r.sets) s += "set " + v + "\n";
    // Base64 keeps line breaks and spaces in the contents from splitting the line. The name goes
    // in as it is and has to be a single word.
    for (const RunRecord::File& f : r.files)
        s += std::string("file ") + (f.config ? "config " : "data ") + f.name + " " + Base64(f.bytes) + "\n";
    if (!r.scriptName.empty()) {
        std::vector<std::string_view> lines;
        std::string_view t = r.scriptText;
        // Empty lines are kept, and a final line break adds no line: "a\nb\n" and "a\nb" both give
        // two lines. The reader ends each line with a break, so the second comes back as "a\nb\n".
        while (!t.empty()) {
            const size_t nl = t.find('\n');
            lines.push_back(t.substr(0, nl));
            t = nl == std::string_view::npos ? std::string_view() : t.substr(nl + 1);
        }
        // The count goes first because the name may contain spaces and takes the rest of the line.
        s += "script " + std::to_string(lines.size()) + " " + r.scriptName + "\n";
        for (std::string_view l : lines) s += "| " + std::string(l) + "\n";
    }
    s += "events\n";
    return s;
}

// Inverse of ParseRecordEvent, including the line break that the reader uses to tell a whole line
// from a torn one.
std::string RecordInputLine(const RecordedInput& e) {
    using V = RecordedInput::Verb;
    std::string s = std::to_string(e.frame) + " " + VerbWordOf(e.verb);
    switch (e.verb) {
    case V::Dt: s += " " + RecordNum(e.value); break;
    case V::Button: s += std::string(" ") + SourceWord(e.source) + " " + e.name + (e.held ? " 1" : " 0"); break;
    case V::Axis:
        // The cast picks the nine-digit form of RecordNum.
        s += std::string(" ") + SourceWord(e.source) + " " + e.name + " " + RecordNum(float(e.value)) +
             (e.analog ? " analog" : " eased");
        break;
    case V::Tilt: s += " " + RecordNum(float(e.value)); break;
    case V::Pads:
        // The dump stays on one line, as line breaks inside a name are escaped. Bytes that are not
        // valid UTF-8 are replaced, where the default handling would throw.
        s += " " + nlohmann::json(e.names).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        break;
    case V::Down:
    case V::Up: s += " " + std::to_string(e.id) + " " + RecordNum(e.x) + " " + RecordNum(e.y); break;
    case V::Move:
        s += " " + std::to_string(e.id) + " " + RecordNum(e.x) + " " + RecordNum(e.y) + " " + RecordNum(e.dx) + " " +
             RecordNum(e.dy);
        break;
    case V::ReleaseAll: break;
    case V::Size: s += " " + std::to_string(e.w) + " " + std::to_string(e.h); break;
    }
    return s + "\n";
}

std::optional<RunRecord> ReadRunRecord(const std::string& path, std::string& error) {
    std::string text;
    if (!ReadFileOfKind(path, FileKind{"recorded run", kMaxRecordBytes}, text, error)) return std::nullopt;
    return ParseRunRecord(text, path, error);
}

// Reads the header, then the events, through one shared position. Errors found on a line carry its
// number, counted from 1.
std::optional<RunRecord> ParseRunRecord(std::string_view text, const std::string& file, std::string& error) {
    RunRecord r;
    size_t pos = 0;
    int lineNo = 0;
    // A last line without a line break leaves pos one past the size: "ab" ends with pos 3 and size
    // 2, while "ab\n" ends with both at 3. The event loop uses this to detect a torn line. A
    // trailing carriage return is dropped, so CRLF text reads the same.
    auto next = [&](std::string_view& line) {
        if (pos >= text.size()) return false;
        size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        line = text.substr(pos, nl - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos = nl + 1;
        ++lineNo;
        return true;
    };
    auto fail = [&](const std::string& what) {
        error = file + ":" + std::to_string(lineNo) + ": " + what;
        return std::nullopt;
    };
    std::string_view line;
    if (!next(line)) {
        error = file + ": empty file, not a recorded run";
        return std::nullopt;
    }
    {
        const auto w = RecordWords(line);
        int format = 0;
        if (w.size() != 2 || w[0] != "ringfire-record" || !RecordWhole(w[1], format))
            return fail("not a recorded run (it should begin with 'ringfire-record " +
                        std::to_string(RunRecord::kFormat) + "')");
        // Tested apart from the first line's shape, so that a record of another format gets a
        // message naming both formats.
        if (format != RunRecord::kFormat)
            return fail("record format " + std::to_string(format) + ", this game reads format " +
                        std::to_string(RunRecord::kFormat));
    }
    // Only these header lines are required; a missing data, scene or fps line leaves the field as
    // RunRecord sets it up.
    bool haveVersion = false, haveSeed = false, haveFrame = false, events = false;
    // events is tested before next, or the first event line would be consumed and lost.
    while (!events && next(line)) {
        const auto w = RecordWords(line);
        if (w.empty()) continue;
        const std::string_view key = w[0];
        // Keeps spaces inside the value, which the words would lose. The size test covers a line
        // that is only its key: for "events", substr(7) on six characters would throw.
        const std::string_view rest = line.size() > key.size() ? line.substr(key.size() + 1) : std::string_view();
        if (key == "version") {
            r.version = std::string(rest);
            // A version line without a value counts as missing.
            haveVersion = !r.version.empty();
        } else if (key == "data") {
            r.dataFingerprint = std::string(rest);
        } else if (key == "seed") {
            if (w.size() != 3 || !RecordWhole(w[1], r.seed) || (w[2] != "drawn" && w[2] != "given"))
                return fail("expected 'seed N drawn|given'");
            r.seedDrawn = w[2] == "drawn";
            haveSeed = true;
        } else if (key == "scene") {
            if (rest.empty()) return fail("expected 'scene NAME|INDEX'");
            r.scene = std::string(rest);
        } else if (key == "frame") {
            haveFrame = true;
            if (w.size() == 2 && w[1] == "none") r.window = false;
            else if (w.size() == 3 && RecordWhole(w[1], r.width) && RecordWhole(w[2], r.height) && r.width >= 1 &&
                     r.width <= 16384 && r.height >= 1 && r.height <= 16384)
                r.window = true;
            else return fail("expected 'frame W H' (1 to 16384) or 'frame none'");
        } else if (key == "fps") {
            if (w.size() != 2 || !RecordWhole(w[1], r.fps) || r.fps < 1 || r.fps > 1000)
                return fail("expected 'fps N' (1 to 1000)");
        } else if (key == "set") {
            if (rest.empty()) return fail("an empty set");
            r.sets.emplace_back(rest);
        } else if (key == "file") {
            RunRecord::File f;
            if (w.size() != 4 || (w[1] != "config" && w[1] != "data"))
                return fail("expected 'file config|data NAME BASE64'");
            f.config = w[1] == "config";
            f.name = std::string(w[2]);
            if (f.name == "." || f.name == ".." || f.name.find('/') != std::string::npos)
                return fail("'" + f.name + "' is not a plain file name");
            if (!FromBase64(w[3], f.bytes)) return fail("the contents of " + f.name + " are not base64");
            r.files.push_back(std::move(f));
        } else if (key == "script") {
            size_t n = 0;
            if (w.size() < 3 || !RecordWhole(w[1], n)) return fail("expected 'script LINES NAME'");
            // rest still begins with the line count: from "2 tour one.txt" two characters are
            // skipped, leaving "tour one.txt".
            r.scriptName = std::string(rest.substr(w[1].size() + 1));
            // Script lines are taken by count, straight from next, so one that reads "events" does
            // not end the header.
            for (size_t i = 0; i < n; ++i) {
                if (!next(line))
                    return fail("the script ends after " + std::to_string(i) + " of its " + std::to_string(n) +
                                " lines");
                if (line.substr(0, 2) != "| " && line != "|") return fail("a script line should begin with '| '");
                // A bare "|" is an empty script line and only one character long, so the cut is
                // limited to its size; substr(2) would throw.
                r.scriptText += std::string(line.substr(std::min<size_t>(2, line.size()))) + "\n";
            }
        } else if (key == "events") {
            events = true;
        } else {
            return fail("unknown header line '" + std::string(key) + "'");
        }
    }
    if (!events) return fail("the header never ends (no 'events' line)");
    if (!haveVersion || !haveSeed || !haveFrame) {
        error = file + ": the header lacks its " +
                std::string(!haveVersion ? "version"
                            : !haveSeed  ? "seed"
                                         : "frame") +
                " line";
        return std::nullopt;
    }
    bool ended = false;
    uint64_t lastFrame = 0;
    while (next(line)) {
        // the last line of a session that died while writing it may be cut short: not read
        const bool torn = pos > text.size();
        const auto w = RecordWords(line);
        if (w.empty()) continue;
        if (ended) return fail("more after the end line");
        // A cut line can still look valid, as when 0.25 is left as 0.2, so it is dropped without
        // trying to parse it. An 'end' line is exempt: it may lack its line break and is checked
        // in full below.
        if (torn && !ended && w[0] != "end") {
            r.unfinished = file + ":" + std::to_string(lineNo) + ": a last line cut short";
            break;
        }
        if (w[0] == "end") {
            if (w.size() != 3 || !RecordWhole(w[1], r.frames) || (w[2] != "after" && w[2] != "before" && w[2] != "top"))
                return fail("expected 'end FRAMES after|before|top'");
            r.end = std::string(w[2]);
            // The end may share the last event's frame, but not precede it.
            if (r.frames < lastFrame) return fail("the end comes before the last event's frame");
            ended = true;
            continue;
        }
        RecordedInput e;
        std::string why;
        if (!ParseRecordEvent(line, w, e, why)) return fail(why);
        // Several events may share a frame; going backwards is refused, so the inputs stay sorted
        // by frame.
        if (e.frame < lastFrame)
            return fail("frame " + std::to_string(e.frame) + " comes after frame " + std::to_string(lastFrame));
        lastFrame = e.frame;
        r.inputs.push_back(std::move(e));
    }
    if (!ended) {
        // A session that died (a crash, a kill) left what it fed in up to then, and a frame time at
        // least every kMarkFrames frames: it died within that many frames of its last line.
        if (r.unfinished.empty()) r.unfinished = file + ":" + std::to_string(lineNo) + ": no 'end' line";
        // Takes the latest frame the session can have reached. Without any event there is nothing
        // to count from, so the run has no frames.
        r.frames = r.inputs.empty() ? 0 : lastFrame + RunRecord::kMarkFrames;
        r.end = "after";
    }
    return r;
}

// Hashes the two named files and every regular file found under the three folders, each as its
// path followed by its contents, into sixteen hex digits.
std::string DataFingerprint(const std::string& dir) {
    namespace fs = std::filesystem;
    std::vector<std::string> files{dir + "/build.json", dir + "/physics.json"};
    std::error_code ec;
    for (const char* sub : {"scenes", "templates", "anim"}) {
        // A folder that is absent sets ec, which ends its loop at once, and the next folder is
        // still tried.
        for (fs::recursive_directory_iterator it(fs::path(dir) / sub, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec)) files.push_back(it->path().string());
    }
    // Directory order is unspecified, and the hash depends on order; without the sort, equal data
    // could give different fingerprints.
    std::sort(files.begin(), files.end());
    // The start value and the multiplier below are part of the result: changing either changes the
    // fingerprints, which then no longer equal those in existing records.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](std::string_view bytes) {
        for (char c : bytes) {
            // The FNV-1a step, xor before multiply. The cast gives the same value whether char is
            // signed or not.
            h ^= uint8_t(c);
            h *= 1099511628211ull;
        }
    };
    for (const std::string& f : files) {
        std::string bytes, why;
        // The path is taken relative to dir, so a copy of the data elsewhere hashes the same,
        // while renaming a file changes the result.
        mix(f.substr(dir.size()));
        // A file that cannot be read, or exceeds the 64 MiB limit, contributes its path only and
        // raises no error.
        if (ReadWholeFile(f, bytes, why, uint64_t(64) << 20)) mix(bytes);
    }
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

} // namespace rf
