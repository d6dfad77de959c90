// Scripted input for headless runs: parsing the script file and playing it back on time.
#include "platform/input_script.hpp"

#include "platform/file_io.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace rf {
namespace {

// Frame times add up in floating point, so 210 frames of 1/60 s may land a hair short
// of 3.5; without the slack an event written for 3.5 would fire a frame late.
constexpr double kDueSlack = 1e-6;

// The counts here guard the parser's indexing: its switch reads words[2] onwards without checking
// the length again. A new verb needs a row with the right counts and a case in that switch.
struct VerbInfo {
    std::string_view word;
    ScriptEvent::Verb verb;
    int args, optional; // words after the verb: args of them, and up to `optional` more
    std::string_view usage;
};

using V = ScriptEvent::Verb;
constexpr VerbInfo kVerbs[] = {
    {"press", V::Press, 1, 0, "press NAME"},
    {"release", V::Release, 1, 0, "release NAME"},
    {"axis", V::Axis, 2, 0, "axis NAME VALUE"},
    {"click", V::Click, 1, 0, "click OBJECT"},
    {"tap", V::Tap, 2, 0, "tap X Y"},
    {"quit", V::Quit, 0, 0, "quit"},
    {"waitclick", V::WaitClick, 1, 1, "waitclick OBJECT [SECONDS]"},
    {"hold", V::Hold, 3, 0, "hold X Y SECONDS"},
    {"drag", V::Drag, 5, 0, "drag X1 Y1 X2 Y2 SECONDS"},
    {"key", V::Key, 1, 0, "key NAME"},
    {"keydown", V::KeyDown, 1, 0, "keydown NAME"},
    {"keyup", V::KeyUp, 1, 0, "keyup NAME"},
    {"button", V::Button, 1, 0, "button NAME"},
    {"buttondown", V::ButtonDown, 1, 0, "buttondown NAME"},
    {"buttonup", V::ButtonUp, 1, 0, "buttonup NAME"},
};

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Splits a line into words, dropping a trailing '#' comment. A double-quoted word may
// hold spaces (and '#'). Returns false with why set on an unterminated quote.
bool SplitWords(std::string_view line, std::vector<std::string>& words, std::string& why) {
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (IsSpace(c)) {
            ++i;
            continue;
        }
        // A '#' ends the line even when it touches a word: `press Fire1#x` gives `press` and
        // `Fire1`.
        if (c == '#') break;
        std::string word;
        // Only a quote that starts a word opens a quoted one; inside a plain word it is an
        // ordinary character. There is no escape for a quote, and `""` yields an empty word, which
        // the parser later refuses as a name.
        if (c == '"') {
            size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) {
                why = "unterminated quote";
                return false;
            }
            word = std::string(line.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            size_t end = i;
            while (end < line.size() && !IsSpace(line[end]) && line[end] != '#') ++end;
            word = std::string(line.substr(i, end - i));
            i = end;
        }
        words.push_back(std::move(word));
    }
    return true;
}

// Whole-word, finite number. from_chars is locale-independent, which matters on phones
// set to languages that write 0,5.
template <class T> bool ParseNumber(std::string_view s, T& out) {
    // from_chars does not accept a leading plus sign, so it is taken off here.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    T v{};
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops quietly at the first character it cannot use and accepts "inf" and "nan",
    // hence the extra tests: "3.5s" leaves ptr at the 's' and is refused. `out` is written only on
    // success.
    if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// "12r" gives 12 with realTime set, "3.5" gives 3.5 without it. A lone "r" leaves nothing to parse
// and is refused, as is a negative time.
bool ParseTime(std::string_view s, double& time, bool& realTime) {
    realTime = !s.empty() && s.back() == 'r';
    if (realTime) s.remove_suffix(1);
    return ParseNumber(s, time) && time >= 0;
}

} // namespace

const char* VerbWord(ScriptEvent::Verb v) {
    for (const VerbInfo& i : kVerbs)
        if (i.verb == v) return i.word.data(); // the words are literals: NUL-terminated
    return "?";
}

// Stops at the first fault and returns no partial script; the error reads "NAME:LINE: WHAT". Blank
// and comment-only lines produce no event but are counted, so line numbers match the file.
std::optional<InputScript> ParseInputScriptText(std::string_view text, const std::string& nameForErrors,
                                                std::string& error) {
    InputScript script;
    std::vector<std::string> words;
    int lineNo = 0;
    size_t pos = 0;
    auto fail = [&](const std::string& what) {
        error = nameForErrors + ":" + std::to_string(lineNo) + ": " + what;
        return std::nullopt;
    };

    // The last line may lack a newline: pos is then set to one past the size, which ends the loop.
    // Text that does end in a newline gives one more empty line, which is skipped.
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = (nl == std::string_view::npos) ? text.size() + 1 : nl + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        std::string why;
        if (!SplitWords(line, words, why)) return fail(why);
        if (words.empty()) continue;

        ScriptEvent ev;
        ev.line = lineNo;
        if (!ParseTime(words[0], ev.time, ev.realTime))
            return fail("bad time '" + words[0] + "' (seconds of game time like 3.5, or 12r for real time)");
        if (words.size() < 2) return fail("missing verb after the time");

        const VerbInfo* info = nullptr;
        for (const VerbInfo& v : kVerbs)
            if (v.word == words[1]) info = &v;
        if (!info) return fail("unknown verb '" + words[1] + "'");
        ev.verb = info->verb;

        // The time and the verb are not arguments. `waitclick Play 5` has four words, so given is
        // 2, which fits one required and one optional argument.
        int given = static_cast<int>(words.size()) - 2;
        if (given < info->args) return fail("missing argument, expected '" + std::string(info->usage) + "'");
        if (given > info->args + info->optional)
            return fail("extra argument '" + words[size_t(2 + info->args + info->optional)] + "', expected '" +
                        std::string(info->usage) + "'");

        // Writes the error itself and returns a bool, unlike `fail`, so that several fields can be
        // chained with || and the first bad one is the one reported.
        auto number = [&](size_t index, const std::string& what, auto& out) {
            if (ParseNumber(words[index], out)) return true;
            error =
                nameForErrors + ":" + std::to_string(lineNo) + ": " + what + " '" + words[index] + "' is not a number";
            return false;
        };
        // Zero is a valid duration; only negative ones are refused, after the value has parsed as
        // a number.
        auto duration = [&](size_t index, const std::string& what) {
            if (!number(index, what, ev.seconds)) return false;
            if (ev.seconds >= 0) return true;
            error = nameForErrors + ":" + std::to_string(lineNo) + ": " + what + " '" + words[index] +
                    "' must be 0 or more";
            return false;
        };
        // Cleared by the verbs that take coordinates or nothing, so that the check after the
        // switch catches `press ""` without refusing `tap` or `quit`.
        bool named = true;
        switch (ev.verb) {
        case V::Press:
        case V::Release:
        case V::Click:
        case V::Key:
        case V::KeyDown:
        case V::KeyUp:
        case V::Button:
        case V::ButtonDown:
        case V::ButtonUp: ev.name = words[2]; break;
        case V::WaitClick:
            ev.name = words[2];
            // When SECONDS is left out, ev.seconds keeps the value a new ScriptEvent starts with.
            if (given > 1 && !duration(3, "waitclick seconds")) return std::nullopt;
            break;
        case V::Axis:
            ev.name = words[2];
            if (!number(3, "axis value", ev.value)) return std::nullopt;
            break;
        case V::Tap:
        case V::Hold: {
            named = false;
            const std::string w(info->word);
            if (!number(2, w + " x", ev.x) || !number(3, w + " y", ev.y)) return std::nullopt;
            if (ev.verb == V::Hold && !duration(4, "hold seconds")) return std::nullopt;
            break;
        }
        case V::Drag:
            named = false;
            if (!number(2, "drag x1", ev.x) || !number(3, "drag y1", ev.y) || !number(4, "drag x2", ev.x2) ||
                !number(5, "drag y2", ev.y2) || !duration(6, "drag seconds"))
                return std::nullopt;
            break;
        case V::Quit: named = false; break;
        }
        if (named && ev.name.empty()) return fail("empty name, expected '" + std::string(info->usage) + "'");
        script.events.push_back(std::move(ev));
    }

    // Game-time events come first, then real-time ones, each group by time: 5r, 3, 1 becomes 1, 3,
    // 5r. The sort must be stable so that events written for the same moment keep their order in
    // the file.
    std::stable_sort(script.events.begin(), script.events.end(), [](const ScriptEvent& a, const ScriptEvent& b) {
        if (a.realTime != b.realTime) return !a.realTime;
        return a.time < b.time;
    });
    // A message left in the caller's string by an earlier failure must not survive a success.
    error.clear();
    return script;
}

std::optional<InputScript> ParseInputScript(const std::string& path, std::string& error) {
    std::string text;
    if (!ReadFileOfKind(path, file_kind::kInputScript, text, error)) return std::nullopt;
    return ParseInputScriptText(text, path, error);
}

ScriptPlayer::ScriptPlayer(InputScript script) : events_(std::move(script.events)) {
    // Keep working if someone hands us events that were not built by the parser.
    std::stable_sort(events_.begin(), events_.end(), [](const ScriptEvent& a, const ScriptEvent& b) {
        if (a.realTime != b.realTime) return !a.realTime;
        return a.time < b.time;
    });
    // Splits the sorted list in two: game-time events lie before realBegin_, real-time ones from
    // it on. With no real-time events it equals the size, and that half counts as finished from
    // the start.
    realBegin_ = static_cast<size_t>(
        std::find_if(events_.begin(), events_.end(), [](const ScriptEvent& e) { return e.realTime; }) -
        events_.begin());
    nextGame_ = 0;
    nextReal_ = realBegin_;
}

// Appends to `out` without clearing it. The cursors only move forward, so each event is handed out
// once, and a long frame delivers everything overdue in one call.
void ScriptPlayer::Due(double gameTime, double realTime, std::vector<ScriptEvent>& out) {
    // The bound is realBegin_, not the end of the list; past it the real-time events would be
    // measured against the game clock.
    auto gameDue = [&] { return nextGame_ < realBegin_ && events_[nextGame_].time <= gameTime + kDueSlack; };
    auto realDue = [&] { return nextReal_ < events_.size() && events_[nextReal_].time <= realTime + kDueSlack; };
    for (;;) {
        bool g = gameDue(), r = realDue();
        if (!g && !r) break;
        if (g && (!r || events_[nextGame_].line <= events_[nextReal_].line)) out.push_back(events_[nextGame_++]);
        else out.push_back(events_[nextReal_++]);
    }
}

// True once Due has handed out the last event, and at once for an empty script. It does not tell
// whether an event with a duration, such as a hold or drag, has run its course.
bool ScriptPlayer::Finished() const { return nextGame_ >= realBegin_ && nextReal_ >= events_.size(); }

} // namespace rf
