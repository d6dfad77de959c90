// Recorded runs for the game executable: keeping a session's inputs and playing them back.
#include "app/recording.hpp"

#include "platform/file_io.hpp"
#include "platform/log.hpp"
#include "platform/paths.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#ifndef RINGFIRE_VERSION
// Stands in when the build passes no version, so GameVersion always has a string to return.
#define RINGFIRE_VERSION "unknown"
#endif

namespace rf {

const char* GameVersion() { return RINGFIRE_VERSION; }

// Hooks the recorder into the input's feeds and the presenter's pointer events; what they report
// is stamped with this frame number. Both callbacks hold this, so Disarm has to run before the
// recorder is destroyed.
void SessionRecorder::Arm(Input& in, Presenter* p, uint64_t frame) {
    frame_ = frame;
    presenter_ = p;
    in.onFeed = [this](const Input::Feed& f) {
        RecordedInput e;
        e.frame = frame_;
        e.source = f.source;
        e.name = std::string(f.name);
        // The source is part of the key, so the same name fed by two devices is tracked as two
        // separate states.
        const auto key = std::make_pair(int(f.source), e.name);
        switch (f.kind) {
        case Input::Feed::Kind::Button: {
            // the same state fed again changes nothing: kept once
            auto it = buttons_.find(key);
            if (it != buttons_.end() && it->second == f.held) return;
            buttons_[key] = f.held;
            e.verb = RecordedInput::Verb::Button;
            e.held = f.held;
            break;
        }
        case Input::Feed::Kind::Axis: {
            auto it = axes_.find(key);
            // Value and analog flag are compared together: the same value with the other flag
            // still gets its own line.
            if (it != axes_.end() && it->second == std::make_pair(f.value, f.analog)) return;
            axes_[key] = {f.value, f.analog};
            e.verb = RecordedInput::Verb::Axis;
            e.value = f.value;
            e.analog = f.analog;
            break;
        }
        case Input::Feed::Kind::Tilt:
            // The flag lets the first tilt through even when it equals the initial value of tilt_;
            // the pad names below work the same way.
            if (haveTilt_ && tilt_ == f.value) return;
            haveTilt_ = true;
            tilt_ = f.value;
            e.verb = RecordedInput::Verb::Tilt;
            e.value = f.value;
            break;
        case Input::Feed::Kind::Pads:
            if (havePads_ && pads_ == *f.names) return;
            havePads_ = true;
            pads_ = *f.names;
            e.verb = RecordedInput::Verb::Pads;
            e.names = *f.names;
            break;
        }
        Add(std::move(e));
    };
    if (p)
        p->RecordPointers([this](const PointerFeed& f) {
            CheckSize(); // the frame the point lies in
            RecordedInput e;
            e.frame = frame_;
            e.id = f.id;
            e.x = f.x;
            e.y = f.y;
            e.dx = f.dx;
            e.dy = f.dy;
            using K = PointerFeed::Kind;
            using V = RecordedInput::Verb;
            e.verb = f.kind == K::Down   ? V::Down
                     : f.kind == K::Move ? V::Move
                     : f.kind == K::Up   ? V::Up
                                         : V::ReleaseAll;
            // Without this, a button held before the release and held again after it would match
            // its old entry and be dropped, and playback would leave it up. Tilt and pad names are
            // kept, as letting go does not change them.
            if (f.kind == K::ReleaseAll) {
                // everything let go: what the feeds held is gone as well
                buttons_.clear();
                axes_.clear();
            }
            Add(std::move(e));
        });
    CheckSize();
}

void SessionRecorder::Disarm(Input& in) {
    CheckSize();
    in.onFeed = nullptr;
    if (presenter_) presenter_->RecordPointers(nullptr);
}

// The first size seen is only remembered; later ones give a line when they differ. From 1280x720
// to 1920x1080 adds one Size line, and the next check at 1920x1080 adds none. Pointer events call
// this first, so playback resizes the frame before it plays the point.
void SessionRecorder::CheckSize() {
    if (!presenter_) return;
    const int w = presenter_->FrameWidth(), h = presenter_->FrameHeight();
    if (lastW_ == 0) {
        lastW_ = w;
        lastH_ = h;
        return;
    }
    if (w == lastW_ && h == lastH_) return;
    lastW_ = w;
    lastH_ = h;
    RecordedInput e;
    e.frame = frame_;
    e.verb = RecordedInput::Verb::Size;
    e.w = w;
    e.h = h;
    Add(std::move(e));
}

// A steady frame time is not repeated on each frame: a line is added when dt changes, or once
// kMarkFrames frames have passed since the last one. Both paths end in Flush, so the inputs
// gathered so far reach the file even when dt adds nothing.
void SessionRecorder::FrameTime(uint64_t frame, double dt) {
    if (dt == lastDt_ && frame < lastDtFrame_ + RunRecord::kMarkFrames) {
        Flush();
        return;
    }
    lastDt_ = dt;
    lastDtFrame_ = frame;
    RecordedInput e;
    e.frame = frame;
    e.verb = RecordedInput::Verb::Dt;
    e.value = dt;
    Add(std::move(e));
    Flush();
}

// Lines wait in memory in the order they came, which is also the order in which RecordPlayer
// applies them.
void SessionRecorder::Add(RecordedInput e) { lines_ += RecordInputLine(e); }

SessionRecorder::~SessionRecorder() {
    if (file_) std::fclose(file_);
}

// The header replaces whatever was at the path, then the file is reopened for appending so that
// the inputs follow it.
bool SessionRecorder::Start(const std::string& path, std::string& error) {
    path_ = path;
    if (!ReplaceFileAtomically(path, RecordHeaderText(rec_), error)) return false;
    file_ = std::fopen(path.c_str(), "ab");
    if (!file_) {
        error = path + ": cannot open to add the inputs: " + std::strerror(errno);
        return false;
    }
    return true;
}

void SessionRecorder::Flush() {
    if (!file_ || lines_.empty()) return;
    if (std::fwrite(lines_.data(), 1, lines_.size(), file_) != lines_.size() || std::fflush(file_) != 0) {
        // The first failure is kept for Finish and logged once. Closing the file and clearing the
        // pointer makes later calls return at the top, so the record ends here while the game goes
        // on.
        if (writeError_.empty()) {
            writeError_ = path_ + ": cannot write: " + std::strerror(errno) + "; the record stops at frame " +
                          std::to_string(frame_);
            Log(LogLevel::Error, "--record: " + writeError_);
        }
        std::fclose(file_);
        file_ = nullptr;
    }
    lines_.clear();
}

// Closes the record with a line such as "end 600 after" and reports the first write error of the
// whole session, not just one from this call.
bool SessionRecorder::Finish(uint64_t frames, RecordEnd end, std::string& error) {
    const char* how = end == RecordEnd::AfterFrame ? "after" : end == RecordEnd::BeforeFrame ? "before" : "top";
    lines_ += "end " + std::to_string(frames) + " " + how + "\n";
    Flush();
    // Syncing needs the open descriptor, so it comes before the close.
    if (file_ && ::fsync(::fileno(file_)) != 0 && writeError_.empty())
        writeError_ = path_ + ": cannot flush to disk: " + std::strerror(errno);
    // The close is tested before writeError_, so the file is closed even when the sync has already
    // failed.
    if (file_ && std::fclose(file_) != 0 && writeError_.empty())
        writeError_ = path_ + ": cannot close: " + std::strerror(errno);
    // Keeps the destructor from closing the file a second time.
    file_ = nullptr;
    error = writeError_;
    return writeError_.empty();
}

// Gathers the files a run starts from into the record, for RestoreStartFiles to put back. A file
// that cannot be read is left out without an error.
void CaptureStartFiles(const std::string& configDir, const std::string& dataDir, RunRecord& r) {
    namespace fs = std::filesystem;
    std::string bytes, why;
    if (ReadWholeFile(JoinPath(configDir, "prefs.txt"), bytes, why, uint64_t(1) << 20))
        r.files.push_back({true, "prefs.txt", bytes});
    std::error_code ec;
    // The error_code forms do not throw: a missing data folder sets ec and the loop ends with
    // nothing added.
    for (fs::directory_iterator it(dataDir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // the records the game reads; screenshots, damaged copies and temporary files are not
        if (name.find('.') != std::string::npos || name.find(' ') != std::string::npos) continue;
        if (ReadWholeFile(it->path().string(), bytes, why, uint64_t(4) << 20)) r.files.push_back({false, name, bytes});
    }
}

// Stops at the first file that cannot be written; those already replaced stay replaced.
bool RestoreStartFiles(const RunRecord& r, const std::string& configDir, const std::string& dataDir,
                       std::string& error) {
    for (const RunRecord::File& f : r.files) {
        const std::string path = JoinPath(f.config ? configDir : dataDir, f.name);
        if (!ReplaceFileAtomically(path, f.bytes, error)) return false;
    }
    return true;
}

// Plays the lines due up to this frame, in recorded order. next_ only moves forward, so each line
// is applied once, and lines of a skipped frame are caught up on the next call. dt keeps the
// caller's value unless a Dt line is due, so the caller has to carry it from frame to frame.
void RecordPlayer::Apply(uint64_t frame, World& w, Input& in, Presenter* p, double& dt) {
    using V = RecordedInput::Verb;
    while (next_ < rec_.inputs.size() && rec_.inputs[next_].frame <= frame) {
        const RecordedInput& e = rec_.inputs[next_++];
        switch (e.verb) {
        case V::Dt: dt = e.value; break;
        case V::Button: in.SetButton(e.source, e.name, e.held); break;
        case V::Axis: in.SetAxis(e.source, e.name, float(e.value), e.analog); break;
        case V::Tilt: in.SetTilt(float(e.value)); break;
        case V::Pads: in.SetControllerNames(e.names); break;
        case V::Down:
        case V::Move:
        case V::Up:
        case V::ReleaseAll: {
            // Without a presenter the pointer line is passed over; next_ has already moved past
            // it, so playback continues with the next line.
            if (!p) break;
            PointerFeed f;
            f.kind = e.verb == V::Down   ? PointerFeed::Kind::Down
                     : e.verb == V::Move ? PointerFeed::Kind::Move
                     : e.verb == V::Up   ? PointerFeed::Kind::Up
                                         : PointerFeed::Kind::ReleaseAll;
            f.id = e.id;
            f.x = e.x;
            f.y = e.y;
            f.dx = e.dx;
            f.dy = e.dy;
            p->PlayPointer(w, in, f);
            break;
        }
        case V::Size:
            if (p) p->Resize(e.w, e.h);
            break;
        }
    }
}

} // namespace rf
