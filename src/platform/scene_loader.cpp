// Scene loading: requests, the worker that parses background loads, and the switch.
#include "platform/scene_loader.hpp"

#include "platform/data_json.hpp"
#include "platform/log.hpp"
#include "platform/scene.hpp"
#include "platform/world.hpp"

namespace rf {

// Build indices are positions in this list. Pending loads keep the index and look the name up
// again at the switch, so set the list before asking for a load.
void SceneLoader::SetBuildList(std::vector<std::string> sceneNames, std::string dataDir) {
    buildList_ = std::move(sceneNames);
    dataDir_ = std::move(dataDir);
}

// Exact match by linear search; with duplicate names the first one wins.
int SceneLoader::BuildIndexOf(std::string_view name) const {
    for (size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i] == name) return int(i);
    return -1;
}

std::string SceneLoader::ScenePath(int index) const {
    if (index < 0 || index >= int(buildList_.size())) return {};
    return dataDir_ + "/scenes/" + buildList_[size_t(index)] + ".json";
}

void SceneLoader::Load(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= int(buildList_.size())) {
        Log("no scene with build index " + std::to_string(buildIndex));
        return;
    }
    // Only the last request is kept: Load(1) then Load(2) in one frame switches to 2 alone.
    pendingDirect_ = buildIndex;
    pendingAsync_.reset(); // a direct load wins over a held background load
}

void SceneLoader::Load(std::string_view name) {
    int i = BuildIndexOf(name);
    if (i < 0) {
        Log("no scene named '" + std::string(name) + "' in the build list");
        return;
    }
    Load(i);
}

std::shared_ptr<LoadOp> SceneLoader::LoadAsync(int buildIndex) {
    auto op = std::make_shared<LoadOp>();
    op->buildIndex = buildIndex;
    if (buildIndex < 0 || buildIndex >= int(buildList_.size())) {
        Log("no scene with build index " + std::to_string(buildIndex));
        // The caller gets an op rather than null, but it never becomes pending: isDone stays
        // false, so error must be checked.
        op->error = "bad build index";
        return op;
    }
    // Built here and copied into the lambda, so the worker touches no loader members.
    const std::string path = ScenePath(buildIndex);
    // The file is read and parsed on a worker; objects are made on the main thread at the switch.
    op->parsed = std::async(std::launch::async, [path]() -> std::shared_ptr<const Json> {
                     std::string err;
                     auto j = ReadJsonFile(path, err);
                     if (!j) return nullptr;
                     return std::make_shared<const Json>(std::move(*j));
                 }).share();
    // Set at once, whether or not the worker has finished parsing.
    op->progress = 0.9f;
    // LoadOp starts with activation allowed; without this line the next SwitchIfDue would take the
    // op.
    op->allowSceneActivation = false;
    if (pendingAsync_) Log("a background scene load replaced another one that was still held");
    pendingAsync_ = op;
    const std::string name = buildList_[size_t(buildIndex)];
    world_.Trace("scene_load_started", {{"name", name}, {"index", buildIndex}});
    return op;
}

void SceneLoader::SwitchIfDue() {
    int index = -1;
    std::shared_ptr<const Json> parsed;
    if (pendingDirect_ >= 0) {
        index = pendingDirect_;
        // Cleared before loading, so that a Load called from the new scene's hooks survives until
        // the next call.
        pendingDirect_ = -1;
    } else if (pendingAsync_ && pendingAsync_->allowSceneActivation) {
        auto op = pendingAsync_;
        pendingAsync_.reset();
        index = op->buildIndex;
        parsed = op->parsed.valid() ? op->parsed.get() : nullptr; // waits for the worker if needed
        // Set before the build and even when parsing failed, so isDone does not mean success;
        // failures go to fatal_.
        op->isDone = true;
        op->progress = 1;
        if (!parsed) {
            fatal_ = ScenePath(index) + ": the scene could not be read or parsed";
            Log(fatal_);
            return;
        }
    }
    if (index < 0) return;
    std::string err;
    bool ok =
        parsed ? LoadFromJson(*parsed, buildList_[size_t(index)], index, ScenePath(index), err) : LoadNow(index, err);
    if (!ok) {
        fatal_ = err;
        Log(err);
    }
}

// Reads the file before anything is cleared: a bad index or unreadable file leaves the old scene
// standing, while a failed build leaves the world empty.
bool SceneLoader::LoadNow(int buildIndex, std::string& error) {
    if (buildIndex < 0 || buildIndex >= int(buildList_.size())) {
        error = "no scene with build index " + std::to_string(buildIndex);
        return false;
    }
    const std::string path = ScenePath(buildIndex);
    auto j = ReadJsonFile(path, error);
    if (!j) return false;
    return LoadFromJson(*j, buildList_[size_t(buildIndex)], buildIndex, path, error);
}

bool SceneLoader::LoadFromJson(const Json& j, const std::string& name, int index, const std::string& file,
                               std::string& error) {
    world_.MakeCurrent();
    world_.ClearScene();
    // Drops background loads requested by the old scene; one started later by the new scene's
    // hooks is kept.
    pendingAsync_.reset();
    sceneName_ = name;
    sceneIndex_ = index;
    world_.Trace("scene_loaded", {{"name", name}, {"index", index}});
    SceneBuilder b(world_, file);
    if (!b.BuildScene(j, error)) {
        // Removes objects made before the failure; their hooks have not run.
        world_.ClearScene();
        return false;
    }
    world_.Trace("scene_activated", {{"name", name}, {"index", index}});
    // Runs last, when every object exists and references are resolved, so hooks can use them.
    b.RunHooks();
    return true;
}

} // namespace rf
