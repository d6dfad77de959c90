// The game's build list of scenes, read once from data/build.json, for tests that stand in scenes
// of their own under the same names and indices.
#pragma once

#include "platform/data_json.hpp"

#include <stdexcept>
#include <string>
#include <vector>

namespace rf::testdata {

inline const std::vector<std::string>& BuildNames() {
    static const std::vector<std::string> names = [] {
        std::string error;
        auto build = ReadJsonFile(RINGFIRE_DATA_DIR "/build.json", error);
        if (!build) throw std::runtime_error(error);
        return (*build)["scenes"].get<std::vector<std::string>>();
    }();
    return names;
}

} // namespace rf::testdata
