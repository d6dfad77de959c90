// Binary records kept under an identifier in the player's folder. The storage owns the bytes on
// disk; what they mean is the caller's (it serialises its record into the payload and back).
//
// A record file is a 20-byte header followed by the payload, all little-endian:
//    0  4  magic "RFSV"
//    4  4  version of the caller's format
//    8  8  payload length in bytes
//   16  4  CRC-32 of bytes 4..15 and of the payload
// The header is checked in full before any payload is handed out, so a torn or foreign file is
// refused before a deserialiser can be tricked into huge allocations.
//
// Writes go to "<id>.tmp" in the same folder, are flushed to disk, and are renamed over the old
// file (then the folder is flushed), so a crash or a full disk at any moment leaves either the old
// record or the new one, never a mixture.
#pragma once

#include "platform/file_io.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rf {

class SaveStorage {
public:
    static constexpr size_t kHeaderSize = 20;
    static constexpr uint64_t kMaxPayload = 4u << 20; // far above any record; bigger files are damaged

    explicit SaveStorage(std::string folder) : folder_(std::move(folder)) {}
    const std::string& folder() const { return folder_; }

    // An identifier is a plain file name: not empty, no '/', not "." or "..", no control characters.
    static bool ValidIdentifier(std::string_view id);
    std::string PathOf(std::string_view id) const;
    bool Exists(std::string_view id) const;

    // Replaces the record under id. False with error naming the file when nothing was replaced
    // (the previous record, if any, is untouched then).
    bool Write(std::string_view id, uint32_t version, std::string_view payload, std::string& error) const;

    enum class ReadStatus {
        Ok,      // payload and version set
        Missing, // no file under id
        Damaged, // unreadable, not a record, torn, or failing its checksum; problem says which
        TooNew,  // a sound record of a version above the one asked for
    };
    struct ReadResult {
        ReadStatus status = ReadStatus::Missing;
        uint32_t version = 0;
        std::string payload;
        std::string problem; // names the file and what is wrong with it
    };
    // Reads the record under id, accepting versions 1..newestVersion.
    ReadResult Read(std::string_view id, uint32_t newestVersion) const;

    // Moves the file under id aside to "<id>.bad" (".bad.2", ".bad.3"... when taken: an earlier
    // bad file is never overwritten) and returns the new path; "" with error when it could not.
    std::string SetAside(std::string_view id, std::string& error) const;

    // The bytes a record file holds (header and payload), for tests that forge files.
    static std::string Frame(uint32_t version, std::string_view payload);
    static uint32_t Crc32(std::string_view bytes, uint32_t crc = 0);

    // Test hook: every following write stops after `afterBytes` bytes of the temporary file.
    // With leaveTemp the temporary file stays as a killed process would leave it; without, the
    // write fails as on a full disk and cleans up. nullopt turns the fault off.
    using WriteFault = rf::WriteFault;
    static void SetWriteFaultForTests(std::optional<WriteFault> fault);

private:
    std::string folder_;
};

} // namespace rf
