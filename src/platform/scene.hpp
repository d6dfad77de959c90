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

#include <forward_list>
#include <map>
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
    SceneBuilder(const SceneBuilder&) = delete; // its records point into itself
    SceneBuilder& operator=(const SceneBuilder&) = delete;
    // Builds the scene's objects, sets every field and resolves references; no hooks yet.
    bool BuildScene(const Json& scene, std::string& error);
    // Creation and enable hooks over the built scene, in scene order.
    void RunHooks();
    // A copy of a template as the last child of parent, hooks run (a live copy).
    GameObject* BuildTemplate(const Json& desc, GameObject* parent, std::string& error);

    void DeferObject(const std::string& path, std::function<bool(GameObject*, std::string&)> assign) override;
    void DeferObject(std::string path, AssignObjectFn assign, void* field) override;
    // For fields: the template is kept to copy from later (in play), and listed below.
    bool LoadTemplate(const Json& j, TemplateRef& out, std::string& err) override;
    // The templates fields were given while building: what the built objects may copy in play
    // (bullets, pooled objects). The data check builds each of them too.
    const std::vector<TemplateRef>& fieldTemplates() const { return fieldTemplates_; }

private:
    // Where an object is written, for messages: its name under its parent's place ("A/B/C"), put
    // into words only when a message needs it. The names view the descriptions being built (or
    // names_ below), which outlive the build.
    struct WhereNode {
        const WhereNode* parent;
        const char* name; // name[0, size): kept as a pointer and a length so that a block of
        size_t size;      // them is made without being filled
    };
    // The field being set: its object's place, class and name (valid while the data is).
    struct WhereParts {
        const WhereNode* path = nullptr;
        const std::string* cls = nullptr;
        const std::string* field = nullptr;
        bool commandLine = false; // a --set from the command line
    };
    struct Deferred {
        std::string path;
        GameObject* owner;
        GameObject* scope; // template root, or nullptr for the scene
        WhereParts where;
        const std::string* file;           // the scene or template file the reference is written in
        const Behaviour* behaviour;        // whose field it was made for (where.field names it)
        AssignObjectFn assignFn = nullptr; // with its field, or else assign below
        void* field = nullptr;
        std::function<bool(GameObject*, std::string&)> assign;
        bool dropped = false; // that field was set again since
    };
    // A stored template as this builder has met it: read once per process, its file's name
    // put together once per builder.
    struct StoredTemplate {
        std::shared_ptr<const Json> desc; // null for a name only given inline so far
        std::string file;
    };
    Deferred& AddDeferred(std::string path);
    void DropFieldRefs(const Behaviour* b, const std::string& field, size_t from);
    StoredTemplate& TemplateNamed(std::string_view name);
    StoredTemplate* LoadStored(std::string_view name, std::string& err);
    bool LoadTemplateDesc(const Json& j, TemplateRef& out, std::string& err);
    GameObject* BuildObject(const Json& j, GameObject* parent, GameObject* scope, const WhereNode* where,
                            std::string& error);
    // refsFrom: the first place in deferred_ that b's references can be at
    bool ApplyFields(Behaviour* b, const Json& j, const WhereNode* where, std::string& error, bool isComponentDesc,
                     size_t refsFrom);
    bool ApplyOverrides(Behaviour* b, const WhereNode* where, size_t refsFrom, std::string& error);
    bool ResolveAll(std::string& error);
    bool RunChecks(std::string& error);
    GameObject* ResolvePath(const Deferred& d);
    GameObject* FindScenePath(std::string_view path);
    GameObject* Walk(const GameObject* from, std::string_view path);
    GameObject* ChildNamed(const GameObject* parent, std::string_view name);
    void ClearPathIndex();
    const WhereNode* Place(const WhereNode* parent, std::string_view name);
    static std::string WhereText(const WhereNode* n);
    static std::string WhereText(const WhereParts& w);

    World& w_;
    std::string baseFile_;
    const std::string* file_; // baseFile_, or the file of the template being built
    std::vector<Deferred> deferred_;
    const Behaviour* curBehaviour_ = nullptr;
    std::unordered_map<const GameObject*, std::unordered_map<std::string_view, GameObject*>> childIndex_;
    std::unordered_map<std::string_view, std::vector<GameObject*>> rootIndex_;
    bool rootsIndexed_ = false;
    size_t rootLookups_ = 0; // the first few go the plain way (a copy made in play resolves a handful)
    GameObject* curOwner_ = nullptr;
    GameObject* curScope_ = nullptr;
    WhereParts curWhere_;
    // The places, in blocks that stay put: the first inside the builder (a builder is made for
    // every copy made in play, most of a few objects), more as a scene needs them.
    static constexpr size_t kPlaceBlock = 32;
    WhereNode firstPlaces_[kPlaceBlock];
    std::vector<std::unique_ptr<WhereNode[]>> placeBlocks_;
    WhereNode* nextPlace_ = firstPlaces_; // the free part of the last block
    WhereNode* placesEnd_ = firstPlaces_ + kPlaceBlock;
    std::forward_list<std::string> names_; // names that could change under a view: kept as they were
    std::map<std::string, StoredTemplate, std::less<>> templates_;
    struct PendingCheck {
        const Behaviour* behaviour;
        const std::string* file;
        const WhereNode* where;
    };
    std::vector<PendingCheck> checks_; // behaviours whose class tests its values once all is built
    int depth_ = 0;
    std::vector<std::string_view> expanding_; // the stored templates being built, outermost first
    std::vector<TemplateRef> fieldTemplates_;
};

} // namespace rf
