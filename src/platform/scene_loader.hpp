// Scene loading: the build list of scenes, the loads asked for, and the switch from one scene to
// the next.
//
//   world.LoadScene("Level2");                   // direct: the switch opens the next frame
//   auto op = world.LoadSceneAsync(index);       // background: read and parsed on a worker, held
//   op->allowSceneActivation = true;             // the switch opens the next frame
//   co_await WaitLoad(op);                       // resumes once the op is done
//
// The world owns one loader and delegates its scene calls to it. The loader owns the build list,
// the data folder, the pending loads and the name and index of the active scene; the world owns
// what a scene builds. Timing:
//  - A direct load only records the request; code after the call runs on in the old scene, and the
//    switch is the first thing the next frame does (step 1), before its clocks advance. A direct
//    load replaces a held background load.
//  - A background load starts its worker at once, held back: its progress reads 0.9 and it is not
//    "done". The switch comes at the start of the first frame that finds activation allowed
//    (waiting for the worker if it is still parsing); only then is the op done, at progress 1.
//    Objects are always made on the main thread. A second background load replaces a held one.
//  - The switch clears the old scene (objects, scheduled calls, sequences, so a sequence waiting
//    for the load ends with it), builds the new one, then runs its creation and enable hooks in
//    scene order. A scene that cannot be read, parsed or built sets fatalError(), and the app stops
//    with it.
#pragma once

#include "platform/registry.hpp"

#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rf {

class World;

// A background scene load. With activation held back it is never "done" before the switch.
struct LoadOp {
    int buildIndex = -1;
    bool allowSceneActivation = true;
    bool isDone = false;
    float progress = 0; // 0.9 once parsed and waiting for activation, 1 when switched in
    std::shared_future<std::shared_ptr<const Json>> parsed;
    std::string error;
};

class SceneLoader {
public:
    explicit SceneLoader(World& world) : world_(world) {}
    SceneLoader(const SceneLoader&) = delete;
    SceneLoader& operator=(const SceneLoader&) = delete;

    void SetBuildList(std::vector<std::string> sceneNames, std::string dataDir);
    const std::vector<std::string>& buildList() const { return buildList_; }
    int BuildIndexOf(std::string_view name) const;
    // data/scenes/NAME.json for a build index; "" for an index outside the list.
    std::string ScenePath(int index) const;

    void Load(int buildIndex);
    void Load(std::string_view name);
    std::shared_ptr<LoadOp> LoadAsync(int buildIndex);
    // Step 1 of the frame: switches to the scene asked for, if any is due.
    void SwitchIfDue();
    // Builds a scene now; false with a message naming the file on bad data.
    bool LoadNow(int buildIndex, std::string& error);
    bool LoadFromJson(const Json& j, const std::string& name, int index, const std::string& fileForErrors,
                      std::string& error);

    const std::string& activeSceneName() const { return sceneName_; }
    int activeSceneIndex() const { return sceneIndex_; }
    const std::string& fatalError() const { return fatal_; }
    const std::string& dataDir() const { return dataDir_; }
    void SetDataDir(std::string d) { dataDir_ = std::move(d); }

private:
    World& world_;
    std::vector<std::string> buildList_;
    std::string dataDir_;
    std::string sceneName_;
    int sceneIndex_ = -1;
    int pendingDirect_ = -1;
    std::shared_ptr<LoadOp> pendingAsync_;
    std::string fatal_;
};

} // namespace rf
