// Scripted input for headless runs: parsing the script file and playing it back on time.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rf {

// One line of an input script, e.g.
//   3.5  press Fire1        # game time, seconds
//   12r  click PauseButton  # real (unscaled) seconds since start, works while paused
//   4    axis Horizontal -1
//   5    tap 640 360
//   6    drag 100 600 300 600 0.5   # a finger from one point to another in 0.5 s
//   7    key Escape
//   8    waitclick NextBoss 30      # as soon as it can take the click, within 30 s
//   9    button a                   # a game controller's button (SDL's names: a, b, start, dpup...)
//   30   quit
// A NAME or OBJECT with spaces in it may be written in double quotes: click "Play Button".
struct ScriptEvent {
    double time = 0;       // seconds on the clock below
    bool realTime = false; // true: real time since start ("12r"); false: game time
    // New verbs go at the end: the trace names verbs by this order.
    enum class Verb {
        Press,
        Release,
        Axis,
        Click,
        Tap,
        Quit,
        WaitClick,
        Hold,
        Drag,
        Key,
        KeyDown,
        KeyUp,
        Button,
        ButtonDown,
        ButtonUp
    } verb = Verb::Quit;
    std::string name;     // button, axis, key or scene object name
    float value = 0;      // Axis: the value, held until changed
    float x = 0, y = 0;   // Tap, Hold, Drag: pixel coordinates (of the drag's start)
    float x2 = 0, y2 = 0; // Drag: where the finger ends
    double seconds = -1;  // Hold, Drag: how long, WaitClick: how long at most (-1: no limit); on the clock above
    int line = 0;         // 1-based line in the script, for messages
};

// The script's word for a verb ("press", "waitclick", ...).
const char* VerbWord(ScriptEvent::Verb v);

// Game-clock events first, then real-clock events; each group sorted by time, with
// file order kept for equal times.
struct InputScript {
    std::vector<ScriptEvent> events;
};

// On failure returns nullopt and sets error to one message naming the file and line,
// e.g. "steer.txt:4: unknown verb 'jump'".
std::optional<InputScript> ParseInputScript(const std::string& path, std::string& error);
std::optional<InputScript> ParseInputScriptText(std::string_view text, const std::string& nameForErrors,
                                                std::string& error);

// Hands out script events as their clocks reach them, each exactly once.
class ScriptPlayer {
public:
    explicit ScriptPlayer(InputScript script);
    // Appends to out every event whose time has come (game events against gameTime,
    // real-time events against realTime). Each clock's events come in time order;
    // when both clocks have something due in the same call they are merged by line.
    void Due(double gameTime, double realTime, std::vector<ScriptEvent>& out);
    bool Finished() const;

private:
    std::vector<ScriptEvent> events_;
    size_t realBegin_ = 0; // index of the first real-time event
    size_t nextGame_ = 0;  // cursors into the two groups
    size_t nextReal_ = 0;
};

} // namespace rf
