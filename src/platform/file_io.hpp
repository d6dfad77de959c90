// Whole-file reads and crash-safe replacement of the files in the player's folders (preferences,
// saves): a killed app or a full disk never leaves a half-written file in place of a good one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rf {

// Reads the whole regular file; false with `why` set when it cannot, or when it holds more than
// maxBytes (refused before reading, so a huge stray file costs no memory).
bool ReadWholeFile(const std::string& path, std::string& out, std::string& why, uint64_t maxBytes = UINT64_MAX);

// Test hook for ReplaceFileAtomically: the write stops after `afterBytes` bytes; with leaveTemp the
// temporary file stays as a killed process would leave it, without it the write fails as on a
// full disk and cleans up.
struct WriteFault {
    size_t afterBytes = 0;
    bool leaveTemp = true;
};

// Writes bytes to "path.tmp", flushes it to disk, renames it over path and flushes the folder.
// On failure path is unchanged and error names the file and the reason.
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, std::string& error,
                           const WriteFault* fault = nullptr);

// The first free name beside path for a damaged copy: "path.bad", "path.bad.2", ...; empty when a
// thousand are taken. An earlier damaged copy is never overwritten: it may hold the only record.
std::string FreeAsideName(const std::string& path);

std::string ParentDir(const std::string& path);
// Makes renames inside the folder durable (a power cut must not bring an old file back).
void SyncFolder(const std::string& folder);

} // namespace rf
