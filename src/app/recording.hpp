// Recorded runs for the game executable: --record keeps what a session started from and every
// input its devices fed in; --replay plays such a record back (see platform/run_record.hpp).
#pragma once

#include "app/presenter.hpp"
#include "platform/input.hpp"
#include "platform/run_record.hpp"

#include <cstdio>
#include <map>
#include <string>
#include <utility>

namespace rf {

class World;

// The version of the game this executable is, as records name it.
const char* GameVersion();

// How the recorded session's last loop ended, so that a replay stops at the same point.
enum class RecordEnd { AfterFrame, BeforeFrame, AtTop };

class SessionRecorder {
public:
    explicit SessionRecorder(RunRecord header) : rec_(std::move(header)) {}
    ~SessionRecorder();
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    // While armed (the devices are being read), the input's feeds and the presenter's pointer
    // events are kept, each with the frame about to run.
    void Arm(Input& in, Presenter* p, uint64_t frame);
    void Disarm(Input& in);
    void FrameTime(uint64_t frame, double dt);
    // Writes the header, so that a path that cannot be written fails before the session; the
    // inputs follow frame by frame (a session that dies leaves all it fed in up to then, which
    // replays to the moment it died); false with error.
    bool Start(const std::string& path, std::string& error);
    // The inputs of the frame about to run go to the file (called before each frame).
    void Flush();
    // Writes the end line and closes the record; false with error naming the file.
    bool Finish(uint64_t frames, RecordEnd end, std::string& error);

private:
    void Add(RecordedInput e);
    void CheckSize();

    RunRecord rec_;
    std::string path_;
    std::FILE* file_ = nullptr;
    std::string lines_; // not yet written
    std::string writeError_;
    uint64_t frame_ = 0;
    Presenter* presenter_ = nullptr;
    int lastW_ = 0, lastH_ = 0;
    double lastDt_ = -1;
    uint64_t lastDtFrame_ = 0;
    std::map<std::pair<int, std::string>, std::pair<float, bool>> axes_;
    std::map<std::pair<int, std::string>, bool> buttons_;
    bool haveTilt_ = false, havePads_ = false;
    float tilt_ = 0;
    std::vector<std::string> pads_;
};

// The player's files a session starts from (the preferences and the saves), for the record.
void CaptureStartFiles(const std::string& configDir, const std::string& dataDir, RunRecord& r);
// Writes them into fresh folders for a replay; false with error.
bool RestoreStartFiles(const RunRecord& r, const std::string& configDir, const std::string& dataDir,
                       std::string& error);

// Plays the record's inputs of one frame into the game.
class RecordPlayer {
public:
    explicit RecordPlayer(const RunRecord& r) : rec_(r) {}
    // Applies the inputs recorded before frame `frame` ran; the frame time that holds from then on
    // is left in dt.
    void Apply(uint64_t frame, World& w, Input& in, Presenter* p, double& dt);

private:
    const RunRecord& rec_;
    size_t next_ = 0;
};

} // namespace rf
