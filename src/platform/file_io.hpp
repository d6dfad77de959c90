// Whole-file reads and crash-safe replacement of the files in the player's folders (preferences,
// saves): a killed app or a full disk never leaves a half-written file in place of a good one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace rf {

// Reads the whole regular file; false with `why` set when it cannot ("missing", "not a regular
// file", ...), or when it holds more than maxBytes (refused before reading, so a huge stray file
// costs no memory).
bool ReadWholeFile(const std::string& path, std::string& out, std::string& why, uint64_t maxBytes = UINT64_MAX);

// The kinds of file the game loads, each with a limit well above the largest real one.
struct FileKind {
    const char* name;
    uint64_t maxBytes;
};
namespace file_kind {
// Scenes, templates, animation clips and controllers, build.json, physics.json, materials: the
// largest scene is about 125 KB.
inline constexpr FileKind kData{"data file", uint64_t(16) << 20};
// Scripted input for headless runs: a few KB.
inline constexpr FileKind kInputScript{"input script", uint64_t(4) << 20};
// key/type/value lines: well under a KB.
inline constexpr FileKind kPrefs{"preferences", uint64_t(1) << 20};
// WAV or Ogg: the longest music loop is 1.7 MB; ten minutes of 48 kHz stereo WAV is 110 MB.
inline constexpr FileKind kSound{"sound", uint64_t(256) << 20};
inline constexpr FileKind kMesh{"mesh", uint64_t(64) << 20};
// TrueType: the shipped faces are under 1 MB; large CJK faces reach 20 MB.
inline constexpr FileKind kFont{"font", uint64_t(64) << 20};
inline constexpr FileKind kImage{"image", uint64_t(64) << 20};
} // namespace file_kind

// ReadWholeFile within the kind's limit; on failure error reads "PATH: cannot read the KIND: WHY".
bool ReadFileOfKind(const std::string& path, const FileKind& kind, std::string& out, std::string& error);

// Test hook for ReplaceFileAtomically: the write stops after `afterBytes` bytes; with leaveTemp the
// temporary file stays as a killed process would leave it, without it the write fails as on a
// full disk and cleans up.
struct WriteFault {
    size_t afterBytes = 0;
    bool leaveTemp = true;
};

// Writes bytes to "path.tmp", flushes it to disk, renames it over path and flushes the folder.
// On failure error names the file, the step and the reason; path is unchanged, except when only
// the last step (flushing the folder) failed: path then holds the new bytes, but a power cut could
// still bring the old ones back, and the write is reported as failed all the same.
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, std::string& error,
                           const WriteFault* fault = nullptr);

// The system calls of ReplaceFileAtomically, in order.
enum class WriteStep { RemoveStale, Create, Write, Flush, Close, Rename, FlushFolder };
const char* WriteStepName(WriteStep step);

// Test hook: asked before each step's system call with the file it acts on (the temporary file,
// the real one, or the folder); a non-zero errno makes the call fail with it instead of being made
// (after a failed Close the descriptor is closed all the same). An empty hook turns it off.
using WriteStepFault = std::function<int(WriteStep step, const std::string& file)>;
void SetWriteStepFaultForTests(WriteStepFault hook);

// The first free name beside path for a damaged copy: "path.bad", "path.bad.2", ...; empty when a
// thousand are taken. An earlier damaged copy is never overwritten: it may hold the only record.
std::string FreeAsideName(const std::string& path);

std::string ParentDir(const std::string& path);
// Makes renames inside the folder durable (a power cut must not bring an old file back); false
// with the reason in why when the folder cannot be opened or flushed.
bool SyncFolder(const std::string& folder, std::string* why = nullptr);

} // namespace rf
