// Helpers shared by the fuzz targets: a private scratch folder for loaders that read files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace rf::fuzz {

// A folder of this process's own, made on first use and removed at exit; in memory (/dev/shm)
// where there is one, since the stores flush every file they write. Targets empty it after every
// input so no run sees another's files. RINGFIRE_FUZZ_TMP picks another parent folder.
inline const std::string& ScratchDir() {
    // Never freed: the exit handler below still needs it after static destructors have run.
    static const std::string* const dir = [] {
        std::string parent = "/dev/shm";
        if (const char* t = std::getenv("RINGFIRE_FUZZ_TMP")) parent = t;
        else if (!std::filesystem::is_directory(parent)) parent = std::filesystem::temp_directory_path().string();
        auto* templ = new std::string(parent + "/ringfire-fuzz-XXXXXX");
        if (!mkdtemp(templ->data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(ScratchDir(), ec);
        });
        return templ;
    }();
    return *dir;
}

inline void EmptyScratchDir() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(ScratchDir(), ec))
        std::filesystem::remove_all(e.path(), ec);
}

inline void WriteFileOrDie(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::abort();
    }
}

inline std::string ReadFileOrEmpty(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A broken promise of the loader under test: report it as a crash, with the input saved.
[[noreturn]] inline void Broken(const char* what) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

} // namespace rf::fuzz
