// Binary records under an identifier in the player's folder: framed, checksummed, replaced atomically.
#include "platform/save_storage.hpp"

#include "platform/file_io.hpp"
#include "platform/paths.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace rf {
namespace {

constexpr char kMagic[4] = {'R', 'F', 'S', 'V'};

std::optional<SaveStorage::WriteFault>& Fault() {
    static std::optional<SaveStorage::WriteFault> f;
    return f;
}

void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
}
void PutU64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
}
uint32_t GetU32(const char* p) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(p[i])) << (8 * i);
    return v;
}
uint64_t GetU64(const char* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t(uint8_t(p[i])) << (8 * i);
    return v;
}

const std::array<uint32_t, 256>& CrcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

} // namespace

uint32_t SaveStorage::Crc32(std::string_view bytes, uint32_t crc) {
    const auto& t = CrcTable();
    crc = ~crc;
    for (char ch : bytes) crc = t[(crc ^ uint8_t(ch)) & 0xff] ^ (crc >> 8);
    return ~crc;
}

std::string SaveStorage::Frame(uint32_t version, std::string_view payload) {
    std::string out(kMagic, sizeof kMagic);
    PutU32(out, version);
    PutU64(out, payload.size());
    const uint32_t crc = Crc32(payload, Crc32(std::string_view(out).substr(4, 12)));
    PutU32(out, crc);
    out.append(payload);
    return out;
}

bool SaveStorage::ValidIdentifier(std::string_view id) {
    if (id.empty() || id == "." || id == "..") return false;
    for (char c : id)
        if (c == '/' || uint8_t(c) < 0x20 || c == 0x7f) return false;
    return true;
}

std::string SaveStorage::PathOf(std::string_view id) const { return JoinPath(folder_, std::string(id)); }

bool SaveStorage::Exists(std::string_view id) const { return ValidIdentifier(id) && FileExists(PathOf(id)); }

bool SaveStorage::Write(std::string_view id, uint32_t version, std::string_view payload, std::string& error) const {
    if (!ValidIdentifier(id)) {
        error = "save: refused the identifier '" + std::string(id) + "' (not a plain file name)";
        return false;
    }
    if (payload.size() > kMaxPayload) {
        error = PathOf(id) + ": refused a record of " + std::to_string(payload.size()) + " bytes";
        return false;
    }
    if (!EnsureDir(folder_)) {
        error = PathOf(id) + ": cannot create the folder " + folder_;
        return false;
    }
    const std::string path = PathOf(id);
    const std::string bytes = Frame(version, payload);
    const auto& fault = Fault();
    return ReplaceFileAtomically(path, bytes, error, fault ? &*fault : nullptr);
}

SaveStorage::ReadResult SaveStorage::Read(std::string_view id, uint32_t newestVersion) const {
    ReadResult r;
    if (!ValidIdentifier(id)) {
        r.status = ReadStatus::Missing;
        r.problem = "save: refused the identifier '" + std::string(id) + "' (not a plain file name)";
        return r;
    }
    const std::string path = PathOf(id);
    if (!FileExists(path)) return r;
    r.status = ReadStatus::Damaged;
    std::string bytes, why;
    if (!ReadWholeFile(path, bytes, why, kHeaderSize + kMaxPayload)) {
        r.problem = path + ": cannot read: " + why;
        return r;
    }
    if (bytes.empty()) {
        r.problem = path + ": empty file";
        return r;
    }
    if (bytes.size() < kHeaderSize) {
        r.problem = path + ": " + std::to_string(bytes.size()) + " bytes, shorter than a record header";
        return r;
    }
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        r.problem = path + ": not a save record (wrong magic)";
        return r;
    }
    const uint32_t version = GetU32(bytes.data() + 4);
    const uint64_t length = GetU64(bytes.data() + 8);
    const uint32_t crc = GetU32(bytes.data() + 16);
    const uint64_t have = bytes.size() - kHeaderSize;
    if (length != have) {
        r.problem = path + ": torn record (header says " + std::to_string(length) + " bytes, file holds " +
                    std::to_string(have) + ")";
        return r;
    }
    const std::string_view payload = std::string_view(bytes).substr(kHeaderSize);
    if (Crc32(payload, Crc32(std::string_view(bytes).substr(4, 12))) != crc) {
        r.problem = path + ": checksum mismatch (the file is damaged)";
        return r;
    }
    if (version == 0) {
        r.problem = path + ": record version 0 is not a version";
        return r;
    }
    r.version = version;
    if (version > newestVersion) {
        r.status = ReadStatus::TooNew;
        r.problem = path + ": written by a newer version of the game (record version " + std::to_string(version) +
                    ", this one reads up to " + std::to_string(newestVersion) + ")";
        return r;
    }
    r.status = ReadStatus::Ok;
    r.payload.assign(payload);
    return r;
}

std::string SaveStorage::SetAside(std::string_view id, std::string& error) const {
    if (!ValidIdentifier(id)) {
        error = "save: refused the identifier '" + std::string(id) + "'";
        return {};
    }
    const std::string path = PathOf(id);
    const std::string bad = FreeAsideName(path);
    if (bad.empty()) {
        error = path + ": too many damaged copies beside it already";
        return {};
    }
    if (std::rename(path.c_str(), bad.c_str()) != 0) {
        error = path + ": cannot move aside to " + bad + ": " + std::strerror(errno);
        return {};
    }
    SyncFolder(folder_);
    return bad;
}

void SaveStorage::SetWriteFaultForTests(std::optional<WriteFault> fault) { Fault() = fault; }

} // namespace rf
