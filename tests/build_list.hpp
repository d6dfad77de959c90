// The game's build list of scenes, read once from data/build.json, for tests that stand in scenes
// of their own under the same names and indices.
#pragma once

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

namespace rf::testdata {

inline const std::vector<std::string>& BuildNames() {
    static const std::vector<std::string> names = [] {
        std::ifstream in(RINGFIRE_DATA_DIR "/build.json");
        return nlohmann::json::parse(in)["scenes"].get<std::vector<std::string>>();
    }();
    return names;
}

} // namespace rf::testdata
