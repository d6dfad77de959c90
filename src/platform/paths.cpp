// Where the game keeps the player's data and settings, and small file-system helpers.
#include "platform/paths.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace rf {
namespace {

constexpr const char* kAppFolder = "ringfire";

std::string HomeDir() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    // Started without HOME (some service managers do): ask the user database.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    return ".";
}

// The XDG rules say relative values are to be ignored.
std::string XdgDir(const char* var, const char* fallbackUnderHome) {
    if (const char* v = std::getenv(var); v && v[0] == '/') return JoinPath(v, kAppFolder);
    return JoinPath(JoinPath(HomeDir(), fallbackUnderHome), kAppFolder);
}

} // namespace

DataPaths ResolveDataPaths(const std::string& overrideDir) {
    if (!overrideDir.empty()) return {overrideDir, overrideDir};
    return {XdgDir("XDG_DATA_HOME", ".local/share"), XdgDir("XDG_CONFIG_HOME", ".config")};
}

bool EnsureDir(const std::string& dir) {
    if (dir.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return std::filesystem::is_directory(dir, ec);
}

bool FileExists(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

std::string JoinPath(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    size_t aEnd = a.find_last_not_of('/');
    std::string left = aEnd == std::string::npos ? std::string() : a.substr(0, aEnd + 1); // "/" -> ""
    size_t bStart = b.find_first_not_of('/');
    std::string right = bStart == std::string::npos ? std::string() : b.substr(bStart);
    return left + "/" + right;
}

} // namespace rf
