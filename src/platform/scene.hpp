// Scenes and templates as data: builds objects and their components from JSON.
//
// An object:
//   { "name": "Hero", "tag": "Hero", "active": true,
//     "position": [0, -3, 0], "rotation": [0, 0, 0] (Euler degrees), "scale": [1, 1, 1] or 2,
//     "components": [ { "type": "SphereCollider", "radius": 0.5 },
//                     { "type": "Mover", "enabled": true, "speed": 8,
//                       "path": { "ref": "Track" } } ],
//     "children": [ ... ] }
// An instance of a stored template (data/templates/NAME.json):
//   { "template": "hero", "name": "Hero", "position": [...],
//     "set": { "Mover": { "speed": 9 }, "Model/Trail:TrailController": { ... } },
//     "children": [ ... added after the template's own ] }
// A scene file: { "scene": "Level1", "objects": [ ... ] }
//
// References: {"ref": "A/B"} is a path of names from the scene's roots (in a template, from the
// template's root, "" being the root itself); "." is the object holding the field, "./X" and
// "../X" are relative to it, "/A/B" is always from the scene's roots. Templates are named by a
// string or given inline as an object.
#pragma once

#include "platform/registry.hpp"
#include "platform/world.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rf {

// Stored templates by name (data/templates/NAME.json), read once per process.
std::shared_ptr<const Json> LoadTemplateFile(const std::string& dataDir, const std::string& name, std::string& error);

class SceneBuilder : public FieldContext {
public:
    SceneBuilder(World& w, std::string fileForErrors);
    // Builds the scene's objects, sets every field and resolves references; no hooks yet.
    bool BuildScene(const Json& scene, std::string& error);
    // Creation and enable hooks over the built scene, in scene order.
    void RunHooks();
    // A copy of a template as the last child of parent, hooks run (a live copy).
    GameObject* BuildTemplate(const Json& desc, GameObject* parent, std::string& error);

    void DeferObject(const std::string& path, std::function<bool(GameObject*, std::string&)> assign) override;
    // For fields: the template is kept to copy from later (in play), and listed below.
    bool LoadTemplate(const Json& j, TemplateRef& out, std::string& err) override;
    // The templates fields were given while building: what the built objects may copy in play
    // (bullets, pooled objects). The data check builds each of them too.
    const std::vector<TemplateRef>& fieldTemplates() const { return fieldTemplates_; }

private:
    struct Deferred {
        std::string path;
        GameObject* owner;
        GameObject* scope; // template root, or nullptr for the scene
        std::string where;
        std::function<bool(GameObject*, std::string&)> assign;
        std::string file;                     // the scene or template file the reference is written in
        const Behaviour* behaviour = nullptr; // whose field it was made for
        std::string field;
        bool dropped = false; // that field was set again since
    };
    void DropFieldRefs(const Behaviour* b, const std::string& field);
    bool LoadTemplateDesc(const Json& j, TemplateRef& out, std::string& err);
    GameObject* BuildObject(const Json& j, GameObject* parent, GameObject* scope, const std::string& where,
                            std::string& error);
    bool ApplyFields(Behaviour* b, const Json& j, const std::string& where, std::string& error, bool isComponentDesc);
    bool ApplyOverrides(Behaviour* b, const std::string& where, std::string& error);
    bool ResolveAll(std::string& error);
    bool RunChecks(std::string& error);
    GameObject* ResolvePath(const Deferred& d);
    GameObject* FindScenePath(std::string_view path);
    GameObject* Walk(const GameObject* from, std::string_view path);
    GameObject* ChildNamed(const GameObject* parent, std::string_view name);
    void ClearPathIndex();

    World& w_;
    std::string file_;
    std::vector<Deferred> deferred_;
    std::unordered_map<const Behaviour*, std::vector<uint32_t>> refsOf_; // places in deferred_
    const Behaviour* curBehaviour_ = nullptr;
    std::unordered_map<const GameObject*, std::unordered_map<std::string_view, GameObject*>> childIndex_;
    std::unordered_map<std::string_view, std::vector<GameObject*>> rootIndex_;
    bool rootsIndexed_ = false;
    size_t rootLookups_ = 0; // the first few go the plain way (a copy made in play resolves a handful)
    std::string curField_;
    GameObject* curOwner_ = nullptr;
    GameObject* curScope_ = nullptr;
    // the field being set: its object's path, class and name (valid while it is set)
    struct WhereParts {
        const std::string* path = nullptr;
        const std::string* cls = nullptr;
        const std::string* field = nullptr;
        bool commandLine = false; // a --set from the command line
    } curWhere_;
    std::string CurWhere() const;
    std::vector<GameObject*> built_;
    struct PendingCheck {
        const Behaviour* behaviour;
        std::string file, where;
    };
    std::vector<PendingCheck> checks_; // behaviours whose class tests its values once all is built
    int depth_ = 0;
    std::vector<std::string> expanding_; // the stored templates being built, outermost first
    std::vector<TemplateRef> fieldTemplates_;
};

} // namespace rf
