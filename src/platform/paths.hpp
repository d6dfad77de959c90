// Where the game keeps the player's data and settings, and small file-system helpers.
#pragma once

#include <string>

namespace rf {

struct DataPaths {
    std::string dataDir;   // saves, replays, logs
    std::string configDir; // preferences
};

// overrideDir (the --data-dir option, tests) puts both in that folder. Otherwise
// $XDG_DATA_HOME/ringfire and $XDG_CONFIG_HOME/ringfire, falling back to
// ~/.local/share/ringfire and ~/.config/ringfire when those are unset, empty or relative.
// Nothing is created; call EnsureDir before writing.
DataPaths ResolveDataPaths(const std::string& overrideDir);

// mkdir -p. True when the folder exists afterwards (already there counts).
bool EnsureDir(const std::string& dir);
// True when something (file or folder) exists at path.
bool FileExists(const std::string& path);
// a + "/" + b with exactly one separator; an empty side gives the other side.
std::string JoinPath(const std::string& a, const std::string& b);

} // namespace rf
