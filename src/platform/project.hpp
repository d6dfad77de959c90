// The project's settings as data: the build list of scenes and the collision layers.
//   data/build.json   { "scenes": ["Title", "Level1", ...] }   scene files: data/scenes/NAME.json
//   data/physics.json { "layers": ["Default", ...], "ignore": [["A", "B"], ...] }
#pragma once

#include <string>

namespace rf {

class World;

bool LoadProject(World& w, const std::string& dataDir, std::string& error);
// Builds every scene of the build list in a scratch world, reporting the first data fault.
bool CheckAllScenes(const std::string& dataDir, std::string& error);

} // namespace rf
