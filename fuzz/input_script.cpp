// The input-script parser on any text. An accepted script is in playback order (game clock
// first, then real clock, each by time) and plays back every event exactly once.
#include "platform/input_script.hpp"
#include "fuzz_support.hpp"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::optional<rf::InputScript> script = rf::ParseInputScriptText(text, "fuzz.txt", error);
    if (!script) {
        if (error.empty()) rf::fuzz::Broken("refused a script without saying why");
        return 0;
    }
    const auto& ev = script->events;
    double last = 0;
    for (size_t i = 0; i < ev.size(); ++i) {
        if (!std::isfinite(ev[i].time) || ev[i].time < 0) rf::fuzz::Broken("an event time that is not a time");
        if (ev[i].line < 1) rf::fuzz::Broken("an event without its line");
        if (i > 0 && ev[i - 1].realTime && !ev[i].realTime)
            rf::fuzz::Broken("a game-clock event after real-clock ones");
        if (i > 0 && ev[i - 1].realTime == ev[i].realTime && ev[i].time < last) rf::fuzz::Broken("events out of order");
        last = ev[i].time;
    }

    rf::ScriptPlayer player(*script);
    std::vector<rf::ScriptEvent> out;
    player.Due(0, 0, out);
    player.Due(INFINITY, INFINITY, out);
    if (out.size() != ev.size() || !player.Finished()) rf::fuzz::Broken("playback lost or repeated events");
    return 0;
}
