// A recorded run: what a session started from (seed, version, scene, overrides, the player's saves
// and preferences, any input script) and every input the devices fed in, each with its frame, plus
// the frame times. Played back, it gives the same trace as the session did.
//
// The file is text, one item a line:
//     ringfire-record 1
//     version TEXT             the game that recorded it
//     data HEX                 fingerprint of the game data it ran on
//     seed N drawn|given       the session's seed; "drawn" when the window drew it
//     scene NAME|INDEX         the first scene, as given
//     frame W H | frame none   the frame the devices pointed at (pixels), or no window at all
//     fps N                    the fixed frame rate of a headless recording
//     set TEXT                 an --set, as given (any number)
//     file config|data NAME B64   a file of the player's folders at the start, base64
//     script LINES NAME        an input script of LINES lines, each following as "| TEXT"
//     events
//     FRAME VERB ARGS...       inputs fed before that frame ran, in the order they came
//     end FRAMES after|before|top   the number of frames the session ran, and where its last
//                              loop stopped: after a frame, before one (its input script
//                              quit or failed), or at the top (the window closed)
// Verbs: dt SECONDS (the frame time from this frame on), button SOURCE NAME 0|1, axis SOURCE NAME
// VALUE analog|eased, tilt G, pads JSON-ARRAY (controller names), down ID X Y, move ID X Y DX DY,
// up ID X Y, release-all (focus lost: everything let go), size W H (the frame's new size).
#pragma once

#include "platform/input.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rf {

struct RecordedInput {
    enum class Verb : uint8_t { Dt, Button, Axis, Tilt, Pads, Down, Move, Up, ReleaseAll, Size };
    uint64_t frame = 0;
    Verb verb = Verb::Dt;
    InputSource source = InputSource::Keyboard;
    std::string name;
    bool held = false, analog = false;
    double value = 0; // dt seconds, axis value, tilt
    int64_t id = 0;
    float x = 0, y = 0, dx = 0, dy = 0;
    int w = 0, h = 0;
    std::vector<std::string> names;
};

struct RunRecord {
    static constexpr int kFormat = 1;
    // A recording states the frame time at least this often, so that a record whose session died
    // tells within this many frames how far it got.
    static constexpr uint64_t kMarkFrames = 60;
    std::string version;
    std::string dataFingerprint;
    uint64_t seed = 1;
    bool seedDrawn = false;
    std::string scene = "0";
    bool window = false; // the devices pointed at a frame (a window or an offscreen one)
    int width = 0, height = 0;
    int fps = 60;
    std::vector<std::string> sets;
    struct File {
        bool config = false; // the preferences folder; else the saves folder
        std::string name, bytes;
    };
    std::vector<File> files;
    std::string scriptName, scriptText; // scriptName empty: no script
    std::vector<RecordedInput> inputs;
    uint64_t frames = 0;
    std::string end = "after";
    // Set when the record stops short of its end line (its session died): where it stops. Such a
    // record plays kMarkFrames past its last line, past the moment its session died.
    std::string unfinished;
};

// The header lines (everything up to and including "events"). The scene, the sets and the script's
// name must not hold line breaks (RecordableText).
bool RecordableText(std::string_view s);
std::string RecordHeaderText(const RunRecord& r);
// One event line, with its newline.
std::string RecordInputLine(const RecordedInput& e);

// Reads a record file; nullopt with error "FILE:LINE: what is wrong" (or "FILE: ...") when it
// cannot be read, is not a record, is of a later format, or a line does not parse. A record
// without its end line (a session that died) is read as far as it goes (see unfinished).
std::optional<RunRecord> ReadRunRecord(const std::string& path, std::string& error);
std::optional<RunRecord> ParseRunRecord(std::string_view text, const std::string& nameForErrors, std::string& error);

const char* SourceWord(InputSource s);
std::string Base64(std::string_view bytes);
bool FromBase64(std::string_view text, std::string& out);

// A short fingerprint (FNV-1a, hex) of the game data a run depends on: the build list and every
// scene, template, clip and controller file under dir.
std::string DataFingerprint(const std::string& gameDataDir);

} // namespace rf
