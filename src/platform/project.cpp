// The project's settings as data.
#include "platform/project.hpp"

#include "platform/data_json.hpp"
#include "platform/scene.hpp"
#include "platform/world.hpp"

#include <algorithm>

namespace rf {

bool LoadProject(World& w, const std::string& dataDir, std::string& error) {
    w.SetDataDir(dataDir);
    const std::string buildPath = dataDir + "/build.json";
    auto build = ReadJsonFile(buildPath, error);
    if (!build) return false;
    if (!build->is_object() || !(*build)["scenes"].is_array()) {
        error = buildPath + ": expected {\"scenes\": [names...]}";
        return false;
    }
    std::vector<std::string> names;
    for (auto& n : (*build)["scenes"]) {
        if (!n.is_string()) {
            error = buildPath + ": scene names must be strings";
            return false;
        }
        names.push_back(n.get<std::string>());
    }
    w.SetBuildList(names, dataDir);

    const std::string physPath = dataDir + "/physics.json";
    auto phys = ReadJsonFile(physPath, error);
    if (!phys) return false;
    std::vector<std::string> layers;
    std::vector<std::pair<std::string, std::string>> ignore;
    if (!phys->is_object() || !(*phys)["layers"].is_array()) {
        error = physPath + ": expected {\"layers\": [...], \"ignore\": [[a, b], ...]}";
        return false;
    }
    for (auto& l : (*phys)["layers"]) {
        if (!l.is_string()) return error = physPath + ": layer names must be strings", false;
        layers.push_back(l.get<std::string>());
    }
    if (layers.size() > 32) return error = physPath + ": at most 32 layers", false;
    if (phys->contains("ignore")) {
        for (auto& p : (*phys)["ignore"]) {
            if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string())
                return error = physPath + ": each ignored pair is [\"LayerA\", \"LayerB\"]", false;
            auto known = [&](const std::string& n) {
                return std::find(layers.begin(), layers.end(), n) != layers.end();
            };
            if (!known(p[0]) || !known(p[1])) return error = physPath + ": ignored pair names an unknown layer", false;
            ignore.emplace_back(p[0].get<std::string>(), p[1].get<std::string>());
        }
    }
    w.SetLayers(layers, ignore);
    return true;
}

bool CheckAllScenes(const std::string& dataDir, std::string& error) {
    World* prev = World::Current();
    bool ok = true;
    {
        World scratch;
        scratch.MakeCurrent();
        if (!LoadProject(scratch, dataDir, error)) ok = false;
        for (int i = 0; ok && i < int(scratch.buildList().size()); ++i) {
            const std::string path = scratch.ScenePath(i);
            auto j = ReadJsonFile(path, error);
            if (!j) {
                ok = false;
                break;
            }
            SceneBuilder b(scratch, path);
            if (!b.BuildScene(*j, error)) ok = false;
            scratch.ClearScene();
        }
    }
    if (prev) prev->MakeCurrent();
    return ok;
}

} // namespace rf
