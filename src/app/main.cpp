// The game executable: windowed by default, --headless for tests, benchmarks and automated play
// (fixed frame time, scripted input, an event trace). See README.md for the command line.
#include "app/presenter.hpp"
#include "app/recording.hpp"
#include "autopilot/Autopilot.hpp"
#include "platform/components.hpp"
#include "platform/file_io.hpp"
#include "platform/input.hpp"
#include "platform/input_script.hpp"
#include "platform/log.hpp"
#include "platform/paths.hpp"
#include "platform/prefs.hpp"
#include "platform/project.hpp"
#include "platform/random.hpp"
#include "platform/run_record.hpp"
#include "platform/scene.hpp"
#include "platform/services.hpp"
#include "platform/world.hpp"
#include "state/StaticVal.hpp"

#if RINGFIRE_HAS_WINDOW
#include "platform/sdl/audio_openal.hpp"
#include "platform/sdl/mesh_data.hpp"
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

struct Shot {
    std::string file;
    double at = 0;
    bool realTime = false; // "22r": real (unscaled) seconds since the start, as in scripts
    bool done = false;
};

struct Options {
    bool headless = false;
    std::string scene = "0";
    std::optional<double> seconds; // unscaled: frames x frame time headless, wall time in a window
    int fps = 60;
    uint64_t seed = 1;
    bool seedGiven = false; // a window without --seed draws one, so sessions differ
    std::string dataDir;    // saves and preferences
    std::string gameData;   // the game's own data (scenes, templates, sounds)
    std::string inputFile;
    std::string traceFile;
    std::string recordFile, replayFile;
    std::vector<std::string> sets;
    std::vector<Shot> shots;
    uint64_t maxFrames = 0;
    bool checkData = false;
    rf::LogLevel logLevel = rf::LogLevel::Info;
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool autopilot = false;
    rf::AutopilotSkill skill;
};

const char* kUsage = "usage: ringfire [--headless] [--scene NAME|INDEX] [--seconds S] [--fps N] [--seed N]\n"
                     "                [--data-dir DIR] [--game-data DIR] [--input FILE] [--trace FILE]\n"
                     "                [--set [OBJECT/]Class.field=VALUE]... [--screenshot FILE --at S]...\n"
                     "                [--width W] [--height H] [--fullscreen] [--max-frames N] [--check-data]\n"
                     "                [--log-level error|warning|info|debug] [--record FILE] [--replay FILE]\n"
                     "                [--autopilot [--autopilot-skill strong|weak|REACTION,AIMERROR]]\n";

int Fail(int code, const std::string& msg) {
    std::fprintf(stderr, "ringfire: %s\n", msg.c_str());
    return code;
}

// A finite number, the whole text of `s` (nan, inf and 1e999 are not numbers here).
bool ParseNumber(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end && *end == 0 && std::isfinite(out);
}

bool Whole(double v) { return v == std::floor(v); }

std::string DefaultGameData(const char* argv0) {
    if (const char* env = std::getenv("RINGFIRE_GAME_DATA")) return env;
    std::error_code ec;
    auto exe = std::filesystem::canonical("/proc/self/exe", ec);
    if (!ec) {
        for (auto dir : {exe.parent_path() / "data", exe.parent_path().parent_path() / "share/ringfire/data"})
            if (std::filesystem::exists(dir / "build.json", ec)) return dir.string();
    }
    (void)argv0;
    return RINGFIRE_DATA_DIR;
}

// Parses the command line; returns an error message, empty when fine.
std::string ParseArgs(int argc, char** argv, Options& o) {
    auto need = [&](int& i, const char* flag) -> std::optional<std::string> {
        if (i + 1 >= argc) return std::nullopt;
        (void)flag;
        return std::string(argv[++i]);
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        std::optional<std::string> v;
        double num = 0;
        if (a == "--headless") o.headless = true;
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--check-data") o.checkData = true;
        else if (a == "--autopilot") o.autopilot = true;
        else if (a == "--autopilot-skill") {
            v = need(i, a.c_str());
            if (!v) return a + " needs a value";
            std::string err;
            if (!rf::AutopilotSkill::Parse(*v, o.skill, err)) return err;
        } else if (a == "--help" || a == "-h") return "help";
        else if (a == "--scene" || a == "--seconds" || a == "--fps" || a == "--seed" || a == "--data-dir" ||
                 a == "--game-data" || a == "--input" || a == "--trace" || a == "--set" || a == "--screenshot" ||
                 a == "--at" || a == "--width" || a == "--height" || a == "--max-frames" || a == "--log-level" ||
                 a == "--record" || a == "--replay") {
            v = need(i, a.c_str());
            if (!v) return a + " needs a value";
            // an empty folder or file name would mean the defaults (the player's real folders)
            if (v->empty()) return a + " needs a value, not an empty one";
            if (a == "--scene") o.scene = *v;
            else if (a == "--data-dir") o.dataDir = *v;
            else if (a == "--game-data") o.gameData = *v;
            else if (a == "--input") o.inputFile = *v;
            else if (a == "--trace") o.traceFile = *v;
            else if (a == "--record") o.recordFile = *v;
            else if (a == "--replay") o.replayFile = *v;
            else if (a == "--set") o.sets.push_back(*v);
            else if (a == "--screenshot") o.shots.push_back({*v, -1, false, false});
            else if (a == "--log-level") {
                if (!rf::ParseLogLevel(*v, o.logLevel)) return "--log-level must be error, warning, info or debug";
            } else {
                const bool real = a == "--at" && !v->empty() && v->back() == 'r';
                if (!ParseNumber(real ? v->substr(0, v->size() - 1) : *v, num))
                    return a + ": '" + *v + "' is not a number";
                if (a == "--seconds") {
                    if (num < 0) return "--seconds must be 0 or more";
                    o.seconds = num;
                } else if (a == "--fps") {
                    if (num < 1 || num > 1000 || !Whole(num)) return "--fps must be a whole number from 1 to 1000";
                    o.fps = int(num);
                } else if (a == "--seed") {
                    // below 2^64, so that the conversion holds it
                    if (num < 0 || num >= 18446744073709551616.0 || !Whole(num))
                        return "--seed must be a whole number from 0 to 2^64 - 1";
                    o.seed = uint64_t(num);
                    o.seedGiven = true;
                } else if (a == "--at") {
                    if (o.shots.empty() || o.shots.back().at >= 0) return "--at must follow a --screenshot";
                    if (num < 0) return "--at must be 0 or more";
                    o.shots.back().at = num;
                    o.shots.back().realTime = real;
                } else if (a == "--width" || a == "--height") {
                    if (num < 64 || num > 16384 || !Whole(num)) return a + " must be a whole number from 64 to 16384";
                    (a == "--width" ? o.width : o.height) = int(num);
                } else if (a == "--max-frames") {
                    if (num < 1 || num > 9007199254740992.0 || !Whole(num))
                        return "--max-frames must be a whole number from 1 to 2^53";
                    o.maxFrames = uint64_t(num);
                }
            }
        } else {
            return "unknown argument '" + a + "'";
        }
    }
    for (auto& s : o.shots)
        if (s.at < 0) return "--screenshot " + s.file + " needs --at SECONDS";
    if (o.autopilot && !o.inputFile.empty()) return "--autopilot plays by itself: no --input beside it";
    if (o.autopilot && !o.replayFile.empty()) return "--replay plays the record's input: no --autopilot beside it";
    // its presses go past the devices that a record keeps, so a record of it could not be played
    if (o.autopilot && !o.recordFile.empty()) return "--autopilot needs no record: the same seed plays it again";
    if (!o.replayFile.empty()) {
        // a replay starts as the recorded session did
        if (!o.recordFile.empty()) return "--replay and --record do not go together";
        if (o.seedGiven) return "--replay takes the seed from the record, not from --seed";
        if (!o.inputFile.empty()) return "--replay takes its input from the record, not from --input";
        if (!o.sets.empty()) return "--replay takes its --set values from the record";
        if (o.scene != "0") return "--replay takes the first scene from the record, not from --scene";
        if (o.seconds) return "--replay runs as many frames as the record holds, not --seconds";
    }
    return {};
}

// "[OBJECT/]Class.field=VALUE": VALUE is JSON when it parses as JSON, else a string.
std::string ParseSet(const std::string& s, rf::FieldOverride& out) {
    const size_t eq = s.find('=');
    if (eq == std::string::npos) return "--set " + s + ": expected [OBJECT/]Class.field=VALUE";
    std::string lhs = s.substr(0, eq), rhs = s.substr(eq + 1);
    const size_t slash = lhs.rfind('/');
    if (slash != std::string::npos) {
        out.object = lhs.substr(0, slash);
        lhs = lhs.substr(slash + 1);
    }
    const size_t dot = lhs.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 >= lhs.size())
        return "--set " + s + ": expected [OBJECT/]Class.field=VALUE";
    out.className = lhs.substr(0, dot);
    out.field = lhs.substr(dot + 1);
    const rf::ClassInfo* ci = rf::Registry::Get().Find(out.className);
    if (!ci) return "--set " + s + ": no class named '" + out.className + "'";
    if (!ci->FindField(out.field)) return "--set " + s + ": " + out.className + " has no field '" + out.field + "'";
    out.value = rhs;
    return {};
}

// Whether a click on the active object of that name lands; why not when it does not.
bool TryClick(rf::World& w, const std::string& name, std::string& why) {
    rf::GameObject* o = w.Find(name);
    if (!o) {
        why = "no active object named '" + name + "'";
        return false;
    }
    const auto* img = o->Get<rf::Image>();
    if (!o->Get<rf::Button>() && !(img && !img->onClick.empty())) {
        why = "'" + name + "' is neither a button nor a tap image";
        return false;
    }
    if (rf::ClickObjectNamed(w, name)) return true;
    why = "'" + name + "' takes no clicks now (switched off, or under a panel that takes none)";
    return false;
}

bool IsKey(const rf::ScriptEvent& e) {
    using V = rf::ScriptEvent::Verb;
    return e.verb == V::Key || e.verb == V::KeyDown || e.verb == V::KeyUp;
}

bool IsPadButton(const rf::ScriptEvent& e) {
    using V = rf::ScriptEvent::Verb;
    return e.verb == V::Button || e.verb == V::ButtonDown || e.verb == V::ButtonUp;
}

bool NeedsDevice(const rf::ScriptEvent& e) {
    using V = rf::ScriptEvent::Verb;
    return IsKey(e) || IsPadButton(e) || e.verb == V::Tap || e.verb == V::Hold || e.verb == V::Drag;
}

// Plays an input script into the game: buttons and axes into the input state, clicks through the
// world's click queue (a waitclick tries again each frame until its click lands), fingers and keys
// through the presenter. A click or finger that finds nothing ends the run: fault() then holds one
// message naming the script's file and line.
class ScriptRun {
public:
    ScriptRun(rf::InputScript script, std::string file, rf::World& w, rf::Input& in, rf::Presenter* p)
        : player_(std::move(script)), file_(std::move(file)), w_(w), in_(in), p_(p) {
        w_.onClick = [this](const std::string& name) { OnClick(name); };
    }

    // Before each frame: the fingers already down move or lift, then the lines whose time has come.
    void Step() {
        // a click still here was dropped by a scene switch in the frame it was meant for
        for (const Click& c : clicks_) {
            if (c.wait) c.wait->queued = false;
            else if (fault_.empty()) fault_ = Where(c.e) + "click " + c.e.name + ": the scene changed before it landed";
        }
        clicks_.clear();
        if (!fault_.empty()) return;
        // a pad button pressed and let go in one line is let go a frame later, once the press went out
        for (const std::string& b : padReleases_) p_->PadButton(b, false);
        padReleases_.clear();
        Fingers();
        for (Wait& wt : waits_)
            if (!wt.done && !wt.queued) Queue(wt.e, &wt);
        due_.clear();
        player_.Due(w_.time().gameTime, w_.time().realTime, due_);
        for (const rf::ScriptEvent& e : due_) {
            Apply(e);
            if (quit_ || !fault_.empty()) return;
        }
    }
    bool quit() const { return quit_; }
    const std::string& fault() const { return fault_; }

private:
    using V = rf::ScriptEvent::Verb;
    struct Wait {
        rf::ScriptEvent e;
        bool queued = false, done = false;
    };
    struct Click {
        rf::ScriptEvent e;
        Wait* wait; // nullptr for a plain click
    };
    struct Finger {
        rf::ScriptEvent e;
        int64_t id;
    };

    double Clock(const rf::ScriptEvent& e) const { return e.realTime ? w_.time().realTime : w_.time().gameTime; }
    std::string Where(const rf::ScriptEvent& e) const { return file_ + ":" + std::to_string(e.line) + ": "; }

    void Apply(const rf::ScriptEvent& e) {
        switch (e.verb) {
        case V::Press: in_.SetButton(rf::InputSource::Script, e.name, true); break;
        case V::Release: in_.SetButton(rf::InputSource::Script, e.name, false); break;
        case V::Axis: in_.SetAxis(rf::InputSource::Script, e.name, e.value, false); break;
        case V::Click: Queue(e, nullptr); break;
        case V::WaitClick:
            waits_.push_back({e});
            Queue(waits_.back().e, &waits_.back());
            return; // traced when its click lands
        case V::Tap:
        case V::Hold:
        case V::Drag: {
            const int64_t id = kScriptPointer + e.line;
            if (!p_->PointerDown(w_, in_, id, e.x, e.y)) {
                fault_ = Where(e) + rf::VerbWord(e.verb) + " " + Num(e.x) + " " + Num(e.y) +
                         ": nothing there to press (no control of the interface, no collider of the scene)";
                p_->PointerUp(w_, in_, id, e.x, e.y);
                return;
            }
            if (e.verb == V::Tap) p_->PointerUp(w_, in_, id, e.x, e.y);
            else fingers_.push_back({e, id});
            break;
        }
        case V::Key:
        case V::KeyDown:
        case V::KeyUp:
            if (e.verb != V::KeyUp) p_->Key(w_, in_, e.name, true);
            if (e.verb != V::KeyDown) p_->Key(w_, in_, e.name, false);
            break;
        case V::Button:
        case V::ButtonDown:
        case V::ButtonUp:
            p_->PadButton(e.name, e.verb != V::ButtonUp);
            if (e.verb == V::Button) padReleases_.push_back(e.name);
            break;
        case V::Quit: quit_ = true; break;
        }
        Trace(e);
    }

    void Trace(const rf::ScriptEvent& e) {
        rf::TraceFields f;
        f["line"] = e.line;
        f["name"] = e.name;
        if (e.verb == V::Axis) f["value"] = e.value;
        if (e.verb == V::Tap || e.verb == V::Hold || e.verb == V::Drag) {
            f["x"] = e.x;
            f["y"] = e.y;
        }
        if (e.verb == V::Drag) {
            f["x2"] = e.x2;
            f["y2"] = e.y2;
        }
        f["verb"] = rf::VerbWord(e.verb);
        w_.Trace("input", f);
    }

    void Queue(const rf::ScriptEvent& e, Wait* wait) {
        if (wait) wait->queued = true;
        clicks_.push_back({e, wait});
        w_.QueueClick(e.name);
    }

    // The world performs queued clicks in order, each through here.
    void OnClick(const std::string& name) {
        if (clicks_.empty() || clicks_.front().e.name != name) {
            rf::ClickObjectNamed(w_, name);
            return;
        }
        const Click c = clicks_.front();
        clicks_.pop_front();
        std::string why;
        const bool landed = TryClick(w_, name, why);
        if (!c.wait) {
            if (!landed && fault_.empty()) fault_ = Where(c.e) + "click " + name + ": " + why;
            return;
        }
        Wait& wt = *c.wait;
        wt.queued = false;
        if (landed) {
            wt.done = true;
            Trace(wt.e);
        } else if (wt.e.seconds >= 0 && Clock(wt.e) > wt.e.time + wt.e.seconds + 1e-6 && fault_.empty()) {
            wt.done = true;
            fault_ = Where(wt.e) + "waitclick " + name + ": no click landed within " + Num(wt.e.seconds) + " s: " + why;
        }
    }

    // Holds and drags: a drag moves along its line each frame; both lift when their time is up.
    void Fingers() {
        for (size_t i = 0; i < fingers_.size();) {
            const Finger& f = fingers_[i];
            const double span = f.e.seconds, t = Clock(f.e) - f.e.time;
            const float k = span > 0 ? float(std::clamp(t / span, 0.0, 1.0)) : 1.f;
            const bool up = t + 1e-6 >= span;
            float x = f.e.x, y = f.e.y;
            if (f.e.verb == V::Drag) {
                x += (f.e.x2 - f.e.x) * (up ? 1.f : k);
                y += (f.e.y2 - f.e.y) * (up ? 1.f : k);
                p_->PointerMove(w_, in_, f.id, x, y);
            }
            if (!up) {
                ++i;
                continue;
            }
            p_->PointerUp(w_, in_, f.id, x, y);
            fingers_.erase(fingers_.begin() + long(i));
        }
    }

    static std::string Num(double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", v);
        return buf;
    }

    static constexpr int64_t kScriptPointer = int64_t(1) << 40; // plus the line: never a real mouse or finger id
    rf::ScriptPlayer player_;
    std::string file_;
    rf::World& w_;
    rf::Input& in_;
    rf::Presenter* p_;
    std::vector<rf::ScriptEvent> due_;
    std::deque<Wait> waits_; // a deque keeps their addresses
    std::deque<Click> clicks_;
    std::vector<Finger> fingers_;
    std::vector<std::string> padReleases_;
    bool quit_ = false;
    std::string fault_;
};

} // namespace

int main(int argc, char** argv) {
    Options opt;
    // The environment sets the log level for every run of a shell; --log-level for one run.
    const char* envLevel = std::getenv("RINGFIRE_LOG_LEVEL");
    const bool envLevelBad = envLevel && *envLevel && !rf::ParseLogLevel(envLevel, opt.logLevel);
    if (std::string err = ParseArgs(argc, argv, opt); !err.empty()) {
        if (err == "help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        std::fputs(kUsage, stderr);
        return Fail(2, err);
    }
    rf::SetLogLevel(opt.logLevel);
    if (envLevelBad)
        rf::Log(std::string("RINGFIRE_LOG_LEVEL '") + envLevel + "' is not error, warning, info or debug; ignored");
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (opt.gameData.empty()) opt.gameData = DefaultGameData(argv[0]);

    // A replay starts as the recorded session did: its seed, first scene, overrides, frame and the
    // player's files, in a folder of its own so that the player's real saves are never touched.
    std::optional<rf::RunRecord> replay;
    std::string replayFolder;
    struct RemoveFolder {
        std::string* dir;
        ~RemoveFolder() {
            std::error_code ec;
            if (!dir->empty()) std::filesystem::remove_all(*dir, ec);
        }
    } removeReplayFolder{&replayFolder};
    if (!opt.replayFile.empty()) {
        std::string err;
        replay = rf::ReadRunRecord(opt.replayFile, err);
        if (!replay) return Fail(1, err);
        if (!replay->unfinished.empty())
            rf::Log(replay->unfinished +
                    ": the recorded session did not finish (it crashed or was killed); playing its " +
                    std::to_string(replay->frames) + " frames, past the moment it stopped");
        opt.seed = replay->seed;
        opt.seedGiven = true;
        opt.scene = replay->scene;
        opt.sets = replay->sets;
        opt.fps = replay->fps;
        if (replay->window) {
            opt.width = replay->width;
            opt.height = replay->height;
        }
        std::error_code ec;
        if (opt.dataDir.empty()) {
            std::string pattern = (std::filesystem::temp_directory_path(ec) / "ringfire-replay-XXXXXX").string();
            if (!::mkdtemp(pattern.data())) return Fail(1, "cannot make a folder for the replay's saves");
            opt.dataDir = replayFolder = pattern;
        } else if (std::filesystem::exists(opt.dataDir, ec) && !std::filesystem::is_empty(opt.dataDir, ec)) {
            return Fail(2, "--data-dir " + opt.dataDir +
                               " is not empty: a replay starts from the recorded saves and would write over these");
        }
    }

    if (opt.checkData) {
        std::string err;
        if (!rf::CheckAllScenes(opt.gameData, err)) return Fail(1, err);
        std::printf("all scenes of %s/build.json build\n", opt.gameData.c_str());
        return 0;
    }

    // Saves and preferences.
    rf::DataPaths paths = rf::ResolveDataPaths(opt.dataDir);
    if (!rf::EnsureDir(paths.dataDir) || !rf::EnsureDir(paths.configDir))
        return Fail(1, "cannot create the data folders " + paths.dataDir + " and " + paths.configDir);
    if (replay) {
        std::string err;
        if (!rf::RestoreStartFiles(*replay, paths.configDir, paths.dataDir, err))
            return Fail(1, opt.replayFile + ": cannot lay out the recorded saves: " + err);
    }
    // A recording keeps what the session starts from: the player's files as they are now.
    rf::RunRecord recordHeader;
    if (!opt.recordFile.empty()) {
        for (const std::string* text : {&opt.scene, &opt.inputFile})
            if (!text->empty() && !rf::RecordableText(*text))
                return Fail(2, "--record: a line break in '" + *text + "' cannot be recorded");
        for (const std::string& set : opt.sets)
            if (!rf::RecordableText(set))
                return Fail(2, "--record: a line break in --set " + set + " cannot be recorded");
        recordHeader.version = rf::GameVersion();
        recordHeader.dataFingerprint = rf::DataFingerprint(opt.gameData);
        recordHeader.scene = opt.scene;
        recordHeader.sets = opt.sets;
        recordHeader.fps = opt.fps;
        rf::CaptureStartFiles(paths.configDir, paths.dataDir, recordHeader);
    }

    rf::World world;
    world.MakeCurrent();
    if (!opt.traceFile.empty()) {
        std::string err;
        if (!rf::GlobalTracer().Open(opt.traceFile, err)) return Fail(2, err);
    }
    {
        std::string err;
        if (!rf::GlobalPrefs().Open(rf::JoinPath(paths.configDir, "prefs.txt"), err)) rf::Log(err);
        rf::GlobalPrefs().onWrite = [&world](const std::string& key, const std::string& value) {
            rf::TraceFields f;
            f["key"] = key;
            double d = 0;
            if (ParseNumber(value, d)) f["value"] = d;
            else f["value"] = value;
            world.Trace("pref_written", f);
        };
    }
    if (replay) {
        // a record of another game, or of other data, plays on but may drift: said, not hidden
        const std::string data = rf::DataFingerprint(opt.gameData);
        if (replay->version != rf::GameVersion() || replay->dataFingerprint != data) {
            const bool code = replay->version != rf::GameVersion();
            rf::Log(opt.replayFile + ": recorded by ringfire " + replay->version + " on game data " +
                    replay->dataFingerprint + "; this is ringfire " + rf::GameVersion() + " on game data " + data +
                    ": the " + (code ? "game" : "data") +
                    " differs, so the replay may not follow the recorded session");
            world.Trace("replay_mismatch", {{"recorded", replay->version},
                                            {"running", std::string(rf::GameVersion())},
                                            {"recorded_data", replay->dataFingerprint},
                                            {"running_data", data}});
        }
        if (replay->seedDrawn) {
            rf::Log(rf::LogLevel::Info, "session seed " + std::to_string(opt.seed) + " (from " + opt.replayFile + ")");
            world.Trace("session_seed", {{"seed", double(opt.seed)}});
        }
    } else if (!opt.headless && !opt.seedGiven) {
        // every windowed session gets its own tips and patterns; the seed is logged and traced so
        // that the session can be played again with --seed
        opt.seed = std::random_device{}();
        rf::Log(rf::LogLevel::Info,
                "session seed " + std::to_string(opt.seed) + " (again with --seed " + std::to_string(opt.seed) + ")");
        world.Trace("session_seed", {{"seed", double(opt.seed)}});
    }
    rf::GlobalRandom().Seed(opt.seed);
    recordHeader.seed = opt.seed;
    recordHeader.seedDrawn = !opt.headless && !opt.seedGiven;
    world.SetSaveDir(paths.dataDir);

    for (const std::string& s : opt.sets) {
        rf::FieldOverride ov;
        if (std::string err = ParseSet(s, ov); !err.empty()) return Fail(2, err);
        world.overrides().push_back(std::move(ov));
    }
    {
        std::string err;
        if (!rf::LoadProject(world, opt.gameData, err)) return Fail(1, err);
    }
    int startIndex = world.BuildIndexOf(opt.scene);
    if (startIndex < 0) {
        double num = 0;
        if (ParseNumber(opt.scene, num) && num >= 0 && num < double(world.buildList().size()) && Whole(num))
            startIndex = int(num);
        else return Fail(2, "--scene: no scene named or numbered '" + opt.scene + "' in the build list");
    }

    std::optional<rf::InputScript> parsed;
    if (!opt.inputFile.empty()) {
        std::string err;
        parsed = rf::ParseInputScript(opt.inputFile, err);
        if (!parsed) return Fail(1, err);
        if (!opt.recordFile.empty()) {
            std::string why;
            rf::ReadWholeFile(opt.inputFile, recordHeader.scriptText, why);
            recordHeader.scriptName = opt.inputFile;
        }
    } else if (replay && !replay->scriptName.empty()) {
        std::string err;
        parsed = rf::ParseInputScriptText(replay->scriptText, replay->scriptName, err);
        if (!parsed) return Fail(1, opt.replayFile + ": its input script: " + err);
        opt.inputFile = replay->scriptName;
    }
    const bool scriptNeedsDevice = parsed && std::any_of(parsed->events.begin(), parsed->events.end(), NeedsDevice);

    // A window, or an offscreen surface when a headless run takes screenshots or its script has
    // fingers or keys (they are picked and handled by the window's input).
    std::unique_ptr<rf::Presenter> presenter;
    if (!opt.headless || !opt.shots.empty() || scriptNeedsDevice || (replay && replay->window)) {
        rf::PresenterOptions po;
        po.headless = opt.headless;
        po.pauseOnFocusLoss = !replay;
        po.width = opt.width;
        po.height = opt.height;
        po.fullscreen = opt.fullscreen;
        po.dataDir = opt.gameData;
        std::string err;
        presenter = rf::CreateSdlPresenter(po, err);
        if (!presenter) {
            if (!opt.headless) return Fail(1, "cannot open the game window: " + err);
            if (opt.shots.empty()) return Fail(1, "the script's fingers and keys need an offscreen window: " + err);
            return Fail(1, "cannot render screenshots: " + err);
        }
    }
    if (replay && presenter && !opt.headless) presenter->IgnoreDevices();
    std::optional<rf::SessionRecorder> recorder;
    if (!opt.recordFile.empty()) {
        recordHeader.window = presenter != nullptr;
        if (presenter) {
            recordHeader.width = presenter->FrameWidth();
            recordHeader.height = presenter->FrameHeight();
        }
        recorder.emplace(std::move(recordHeader));
        std::string err;
        if (!recorder->Start(opt.recordFile, err)) return Fail(2, "--record: " + err);
    }
    std::optional<rf::RecordPlayer> player;
    if (replay) player.emplace(*replay);
    // Writes the record (when recording); false when it could not be written.
    auto finishRecord = [&](uint64_t frameCount, rf::RecordEnd how) {
        if (!recorder) return true;
        std::string err;
        if (recorder->Finish(frameCount, how, err)) return true;
        rf::Log(rf::LogLevel::Error, "--record: " + err);
        return false;
    };
    // Only a headless run with screenshots draws its frames.
    const bool render = presenter && (!opt.headless || !opt.shots.empty());
    if (parsed)
        for (const rf::ScriptEvent& e : parsed->events)
            if (IsKey(e) && !presenter->HasKey(e.name))
                return Fail(1, opt.inputFile + ":" + std::to_string(e.line) + ": no key named '" + e.name +
                                   "' (Escape, F11, Left, Space, J, ...)");
    if (parsed && std::any_of(parsed->events.begin(), parsed->events.end(), IsPadButton)) {
        for (const rf::ScriptEvent& e : parsed->events)
            if (IsPadButton(e) && !presenter->HasPadButton(e.name))
                return Fail(1, opt.inputFile + ":" + std::to_string(e.line) + ": no controller button named '" +
                                   e.name + "' (a, b, x, y, start, back, dpup, dpdown, dpleft, dpright, ...)");
        std::string err;
        if (!presenter->ConnectPad(err)) return Fail(1, err);
    }

#if RINGFIRE_HAS_WINDOW
    // Model bounds (the road chains its pieces by them) are needed headless too.
    rf::sdl::InstallMeshBounds(opt.gameData);
    // Sound in the windowed game; without a device it runs silent and says so once.
    std::unique_ptr<rf::sdl::OpenALAudio> audio;
    if (!opt.headless) {
        audio = rf::sdl::OpenALAudio::Open(rf::JoinPath(opt.gameData, "sounds"));
        rf::SetAudioEngine(audio.get());
    }
#endif
    world.onAudio = [] {
        if (auto* a = rf::CurrentAudio()) a->Update();
    };

    rf::Input& input = rf::GlobalInput();
    world.onInput = [&] { input.Update(world.time().unscaledDeltaTime); };

    {
        std::string err;
        if (!world.LoadSceneNow(startIndex, err)) return Fail(1, err);
    }

    std::optional<ScriptRun> script;
    if (parsed) script.emplace(std::move(*parsed), opt.inputFile, world, input, presenter.get());
    std::optional<rf::Autopilot> autopilot;
    if (opt.autopilot) autopilot.emplace(opt.skill, opt.seed);

    const double fixedDt = 1.0 / opt.fps;
    // Unscaled run time for --seconds: frames of the fixed frame time headless, the wall clock in a
    // window; neither stands still under a pause or a slowed time scale.
    const auto wallStart = std::chrono::steady_clock::now();
    uint64_t frames = 0;
    auto runTime = [&] {
        if (opt.headless) return double(frames) * fixedDt;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    };
    float lastHealth = -1;
    double replayDt = fixedDt;
    // where the loop stopped, for a recording: a replay stops at the same point
    rf::RecordEnd ended = rf::RecordEnd::AtTop;
    auto failRecorded = [&](const std::string& msg) {
        finishRecord(frames, ended);
        return Fail(1, msg);
    };
    while (!g_stop) {
        ended = rf::RecordEnd::AtTop;
        if (replay && replay->end == "top" && frames >= replay->frames) break;
        if (recorder) recorder->Arm(input, presenter.get(), frames);
        const bool alive = !presenter || presenter->PollEvents(world, input);
        if (recorder) recorder->Disarm(input);
        if (!alive) break;
        if (player) player->Apply(frames, world, input, presenter.get(), replayDt);
        ended = rf::RecordEnd::BeforeFrame;
        if (script) {
            script->Step();
            if (!script->fault().empty()) return failRecorded(script->fault());
            if (script->quit()) break;
        }
        if (autopilot) {
            autopilot->Step(world, input);
            if (autopilot->done()) {
                rf::Log(rf::LogLevel::Info, "autopilot: " + autopilot->why());
                break;
            }
        }
        if (replay && frames >= replay->frames) break;
        double dt = opt.headless ? fixedDt : presenter->FrameTime();
        if (replay) dt = replayDt; // a window still paces its frames, but runs them at the recorded times
        if (recorder) recorder->FrameTime(frames, dt);
        world.Frame(dt);
        ++frames;
        ended = rf::RecordEnd::AfterFrame;
        if (!world.fatalError().empty()) return failRecorded(world.fatalError());
        if (script && !script->fault().empty()) return failRecorded(script->fault());
        if (rf::StaticVal::playerhealth != lastHealth) {
            lastHealth = rf::StaticVal::playerhealth;
            world.Trace("player_health", {{"value", lastHealth}});
        }
        if (render) {
            auto due = [&](const Shot& s) {
                return !s.done && (s.realTime ? world.time().realTime : world.time().gameTime) + 1e-9 >= s.at;
            };
            // Headless, a frame is drawn only for a screenshot: nothing else reads the picture (taps
            // are picked from the input's own layout of the interface).
            if (!opt.headless || std::any_of(opt.shots.begin(), opt.shots.end(), due)) presenter->Render(world);
            for (Shot& s : opt.shots) {
                if (!due(s)) continue;
                s.done = true;
                std::string err;
                if (!presenter->Screenshot(s.file, err)) return failRecorded("screenshot " + s.file + ": " + err);
                world.Trace("screenshot", {{"file", s.file}});
            }
        }
        if (replay && replay->end == "after" && frames >= replay->frames) break;
        if (rf::Device().quitRequested) break;
        if (opt.seconds && runTime() + 1e-9 >= *opt.seconds) break;
        if (opt.maxFrames && world.time().frame >= opt.maxFrames) break;
    }
    // a --set that met nothing is most likely a misspelt name
    for (size_t i = 0; i < world.overrides().size() && i < opt.sets.size(); ++i)
        if (world.overrides()[i].applied == 0)
            rf::Log("--set " + opt.sets[i] + ": matched no object in the scenes this run loaded");
    // a picture asked for past the end of the run (game time runs behind real time under the loading
    // cover, a pause or slow motion) would otherwise be missing without a word
    for (const Shot& s : opt.shots)
        if (!s.done)
            rf::Log(rf::LogLevel::Warning, "--screenshot " + s.file + " was not taken: the run ended at game time " +
                                               std::to_string(world.time().gameTime) + " s, real time " +
                                               std::to_string(world.time().realTime) + " s, before --at " +
                                               std::to_string(s.at) + (s.realTime ? "r" : ""));
    world.Trace("exit");
    rf::GlobalTracer().Close();
    if (!finishRecord(frames, ended)) return 1;
    return 0;
}
