// Whole-file reads and crash-safe replacement of files.
#include "platform/file_io.hpp"

#include "platform/paths.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace rf {

namespace {

WriteStepFault& StepFault() {
    static WriteStepFault hook;
    return hook;
}

// The errno a test wants this step to fail with, 0 to make the call.
int Injected(WriteStep step, const std::string& file) {
    const WriteStepFault& hook = StepFault();
    return hook ? hook(step, file) : 0;
}

// Writes all of text (or up to limit bytes); false (errno set) when cut short.
bool WriteAll(int fd, const std::string& file, std::string_view text, size_t limit) {
    if (limit > text.size()) limit = text.size();
    size_t done = 0;
    while (done < limit) {
        ssize_t n = -1;
        if (int e = Injected(WriteStep::Write, file)) errno = e;
        else n = ::write(fd, text.data() + done, limit - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    if (limit < text.size()) {
        errno = ENOSPC;
        return false;
    }
    return true;
}
} // namespace

std::string ParentDir(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

const char* WriteStepName(WriteStep step) {
    switch (step) {
    case WriteStep::RemoveStale: return "remove stale";
    case WriteStep::Create: return "create";
    case WriteStep::Write: return "write";
    case WriteStep::Flush: return "flush";
    case WriteStep::Close: return "close";
    case WriteStep::Rename: return "rename";
    case WriteStep::FlushFolder: return "flush folder";
    }
    return "?";
}

void SetWriteStepFaultForTests(WriteStepFault hook) { StepFault() = std::move(hook); }

bool SyncFolder(const std::string& folder, std::string* why) {
    int e = Injected(WriteStep::FlushFolder, folder);
    int dirFd = -1;
    if (e == 0) {
        dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd < 0) e = errno;
    }
    if (dirFd >= 0) {
        if (::fsync(dirFd) != 0) e = errno;
        ::close(dirFd);
    }
    if (e != 0 && why) *why = std::strerror(e);
    return e == 0;
}

bool ReadWholeFile(const std::string& path, std::string& out, std::string& why, uint64_t maxBytes) {
    // Non-blocking, so that a named pipe in place of a file is refused instead of waited on.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        why = errno == ENOENT ? std::string("missing") : std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "not a regular file";
        ::close(fd);
        return false;
    }
    if (uint64_t(st.st_size) > maxBytes) {
        why = "too large: " + std::to_string(st.st_size) + " bytes, more than the limit of " + std::to_string(maxBytes);
        ::close(fd);
        return false;
    }
    out.clear();
    out.reserve(size_t(st.st_size));
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(buf, size_t(n));
        if (out.size() > maxBytes) {
            why = "too large: grew past the limit of " + std::to_string(maxBytes) + " bytes while being read";
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}

bool ReadFileOfKind(const std::string& path, const FileKind& kind, std::string& out, std::string& error) {
    std::string why;
    if (ReadWholeFile(path, out, why, kind.maxBytes)) return true;
    error = path + ": cannot read the " + kind.name + ": " + why;
    return false;
}

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, std::string& error,
                           const WriteFault* fault) {
    // Same folder as the real file, so the rename cannot cross file systems.
    const std::string tmp = path + ".tmp";
    const std::string unchanged = "; " + path + " is unchanged";
    // A system call of the step, or the error a test injects in its place.
    auto call = [](WriteStep step, const std::string& file, auto&& syscall) -> int {
        if (int e = Injected(step, file)) {
            errno = e;
            return -1;
        }
        return syscall();
    };
    // A temporary file left by a killed process goes first (unlink removes a link planted there,
    // never what it points to); the new one is created afresh, never through a link.
    if (call(WriteStep::RemoveStale, tmp, [&] { return ::unlink(tmp.c_str()); }) != 0 && errno != ENOENT) {
        error = tmp + ": cannot remove the stale temporary file: " + std::strerror(errno) + unchanged;
        return false;
    }
    int fd = call(WriteStep::Create, tmp,
                  [&] { return ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644); });
    if (fd < 0) {
        error = tmp + ": cannot create: " + std::strerror(errno) + unchanged;
        return false;
    }
    const char* failed = nullptr;
    int savedErrno = 0;
    if (!WriteAll(fd, tmp, bytes, fault ? fault->afterBytes : bytes.size())) {
        failed = "cannot write";
        savedErrno = errno;
    } else if (call(WriteStep::Flush, tmp, [&] { return ::fsync(fd); }) != 0) {
        failed = "cannot flush to disk";
        savedErrno = errno;
    }
    // the descriptor is closed whatever a test injects, so that no file stays open
    const int closeFault = Injected(WriteStep::Close, tmp);
    if (::close(fd) != 0 && !failed) {
        failed = "cannot close";
        savedErrno = errno;
    }
    if (closeFault && !failed) {
        failed = "cannot close";
        savedErrno = closeFault;
    }
    if (failed) {
        error = tmp + ": " + failed + ": " + std::strerror(savedErrno) + unchanged;
        if (!(fault && fault->leaveTemp)) ::unlink(tmp.c_str());
        return false;
    }
    if (call(WriteStep::Rename, path, [&] { return std::rename(tmp.c_str(), path.c_str()); }) != 0) {
        error = path + ": cannot replace with " + tmp + ": " + std::strerror(errno) + unchanged;
        ::unlink(tmp.c_str());
        return false;
    }
    const std::string folder = ParentDir(path);
    std::string why;
    if (!SyncFolder(folder, &why)) {
        error = path + ": written, but its folder " + folder + " cannot be flushed to disk (" + why +
                "): a power cut may still bring back the earlier file";
        return false;
    }
    return true;
}

std::string FreeAsideName(const std::string& path) {
    std::string name = path + ".bad";
    for (int n = 2; FileExists(name); ++n) {
        if (n >= 1000) return {};
        name = path + ".bad." + std::to_string(n);
    }
    return name;
}

} // namespace rf
