// The project's settings as data.
#include "platform/project.hpp"

#include "platform/animation.hpp"
#include "platform/components.hpp"
#include "platform/data_json.hpp"
#include "platform/scene.hpp"
#include "platform/world.hpp"

#include <algorithm>
#include <vector>

namespace rf {

// Reads the build list and collision layers from JSON into a world, and can test all the game's
// scene data without playing it. CheckAllScenes loads the settings into a scratch world with
// LoadProject, then passes each listed scene to CheckScene. That builds the scene and the
// templates reachable from it, and CheckAnimators then walks the resulting objects. Each step
// returns false at the first fault and leaves its message in error. LoadProject fills the world as
// it goes, so a failure in the physics file comes after the build list has been set.
bool LoadProject(World& w, const std::string& dataDir, std::string& error) {
    w.SetDataDir(dataDir);
    const std::string buildPath = dataDir + "/build.json";
    auto build = ReadJsonFile(buildPath, error);
    if (!build) return false;
    // The object test must come first, since looking up a name in a JSON list throws. On an
    // object, a missing "scenes" is added as null, which then fails the list test.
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
        // The comma operator sets error first and then returns false; the checks below use the
        // same form.
        if (!l.is_string()) return error = physPath + ": layer names must be strings", false;
        layers.push_back(l.get<std::string>());
    }
    if (layers.size() > 32) return error = physPath + ": at most 32 layers", false;
    // "ignore" may be left out, while "layers" may not.
    if (phys->contains("ignore")) {
        for (auto& p : (*phys)["ignore"]) {
            if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string())
                return error = physPath + ": each ignored pair is [\"LayerA\", \"LayerB\"]", false;
            // Both items were checked to be strings above, which the conversion to a string
            // parameter relies on. Layers are compared by exact name, and a pair may name the same
            // layer twice.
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

namespace {

// Walks up from the object and puts each parent's name in front, so Hand under Arm under Player
// gives "Player/Arm/Hand".
std::string ObjectPath(const GameObject* o) {
    std::string path = o->name();
    for (const GameObject* p = o->parent(); p; p = p->parent()) path = p->name() + "/" + path;
    return path;
}

// Every animator controller (and so every clip) the built objects name loads.
bool CheckAnimators(World& w, const std::string& file, std::string& error) {
    // A copy of the root list serves as the stack of objects still to visit. Children are pushed
    // as their parent is handled, so deep trees need no recursion.
    std::vector<GameObject*> todo = w.roots();
    while (!todo.empty()) {
        GameObject* o = todo.back();
        todo.pop_back();
        for (Animator* a : o->GetAll<Animator>()) {
            // An animator without a controller is allowed.
            if (a->controller.empty()) continue;
            std::string err;
            if (!LoadController(w.dataDir() + "/anim/" + a->controller, err)) {
                error = file + ": " + ObjectPath(o) + " (Animator.controller): " + err;
                return false;
            }
        }
        for (GameObject* c : o->children()) todo.push_back(c);
    }
    return true;
}

// Builds the scene, then every template its objects (and those templates, in turn) may copy in
// play, beside the scene so that references to its objects resolve as they would then.
bool CheckScene(World& w, const std::string& path, std::string& error) {
    auto j = ReadJsonFile(path, error);
    if (!j) return false;
    std::vector<TemplateRef> pending;
    {
        SceneBuilder b(w, path);
        if (!b.BuildScene(*j, error)) return false;
        // Copied out because the builder and its list end with this block, while the loop below
        // keeps adding to pending.
        pending = b.fieldTemplates();
    }
    // Templates already built, by name for those from files and by address for those written
    // inline. Without these lists, two templates that refer to each other would keep the loop
    // running forever.
    std::vector<std::string> doneNames;
    std::vector<const Json*> doneInline;
    while (!pending.empty()) {
        // Taken as a copy, since pop_back destroys the element.
        const TemplateRef t = pending.back();
        pending.pop_back();
        // A template counts as named only if loading its name gives the very same description
        // object. Inline ones can fail this lookup and leave a message in error, which is why
        // error is cleared after the loop.
        const bool named = t.desc && LoadTemplateFile(w.dataDir(), t.name, error) == t.desc;
        if (named ? std::find(doneNames.begin(), doneNames.end(), t.name) != doneNames.end()
                  : std::find(doneInline.begin(), doneInline.end(), t.desc.get()) != doneInline.end())
            continue;
        if (named) doneNames.push_back(t.name);
        else doneInline.push_back(t.desc.get());
        // Wraps the template in a scene of one object, so the ordinary scene builder can check it.
        // A named template Crate becomes {"objects": [{"template": "Crate"}]}, and an inline one
        // puts its whole description in that place.
        Json wrapper = Json::object();
        wrapper["objects"] = Json::array();
        wrapper["objects"].push_back(Json::object());
        if (named) wrapper["objects"][0]["template"] = t.name;
        else wrapper["objects"][0]["template"] = *t.desc;
        SceneBuilder b(w, path);
        if (!b.BuildScene(wrapper, error)) {
            error += " (a template that " + path + " copies in play" +
                     (named ? std::string(")") : ", given inline as '" + t.name + "')");
            return false;
        }
        // Templates found inside this one join the queue, so chains of any depth are followed.
        pending.insert(pending.end(), b.fieldTemplates().begin(), b.fieldTemplates().end());
    }
    error.clear();
    // Runs last so that the objects built from templates are checked along with the scene's own.
    return CheckAnimators(w, path, error);
}

} // namespace

bool CheckAllScenes(const std::string& dataDir, std::string& error) {
    // Remembered because the scratch world takes over as the current one.
    World* prev = World::Current();
    bool ok = true;
    {
        World scratch;
        scratch.MakeCurrent();
        if (!LoadProject(scratch, dataDir, error)) ok = false;
        else if (scratch.buildList().empty()) {
            error = dataDir + "/build.json: the build list names no scene";
            ok = false;
        }
        // Testing ok first stops at the first faulty scene and keeps its message. The scene is
        // cleared after each check so that its objects can't satisfy references in the next one.
        for (int i = 0; ok && i < int(scratch.buildList().size()); ++i) {
            ok = CheckScene(scratch, scratch.ScenePath(i), error);
            scratch.ClearScene();
        }
    }
    // Done after the block so that the scratch world is already destroyed. If there was no current
    // world before, none is set here.
    if (prev) prev->MakeCurrent();
    return ok;
}

} // namespace rf
