// Scenes and templates as data: builds objects and their components from JSON.
#include "platform/scene.hpp"

#include "platform/data_json.hpp"
#include "platform/log.hpp"
#include "platform/mathx.hpp"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace rf {

std::shared_ptr<const Json> LoadTemplateFile(const std::string& dataDir, const std::string& name, std::string& error) {
    static std::mutex m;
    static std::map<std::string, std::shared_ptr<const Json>> cache;
    std::lock_guard<std::mutex> lock(m);
    if (name.empty() || name.find("..") != std::string::npos) {
        error = "bad template name '" + name + "'";
        return nullptr;
    }
    const std::string path = dataDir + "/templates/" + name + ".json";
    auto it = cache.find(path);
    if (it != cache.end()) return it->second;
    auto j = ReadJsonFile(path, error);
    if (!j) return nullptr;
    auto p = std::make_shared<const Json>(std::move(*j));
    cache[path] = p;
    return p;
}

SceneBuilder::SceneBuilder(World& w, std::string file) : w_(w), baseFile_(std::move(file)), file_(&baseFile_) {}

namespace {
constexpr std::string_view kObjectKeys[] = {"name",       "tag",      "active",   "position", "rotation", "scale",
                                            "components", "children", "template", "set",      "comment"};
// Its place in kObjectKeys, or -1. The length picks the keys it can be; each of those is then
// compared as a run of bytes of known size (a word compare or two, no call).
template <size_t N> bool Is(std::string_view k, const char (&key)[N]) {
    return std::memcmp(k.data(), key, N - 1) == 0; // k's length is N - 1
}
int ObjectKeyIndex(std::string_view k) {
    switch (k.size()) {
    case 3: return Is(k, "tag") ? 1 : Is(k, "set") ? 9 : -1;
    case 4: return Is(k, "name") ? 0 : -1;
    case 5: return Is(k, "scale") ? 5 : -1;
    case 6: return Is(k, "active") ? 2 : -1;
    case 7: return Is(k, "comment") ? 10 : -1;
    case 8: return Is(k, "position") ? 3 : Is(k, "rotation") ? 4 : Is(k, "children") ? 7 : Is(k, "template") ? 8 : -1;
    case 10: return Is(k, "components") ? 6 : -1;
    default: return -1;
    }
}
bool ReadVec3(const Json& j, Vec3& out) {
    if (j.is_number()) {
        out = Vec3(j.get<float>());
        return true;
    }
    if (!j.is_array() || j.size() != 3) return false;
    const Json::array_t& a = j.get_ref<const Json::array_t&>();
    for (size_t i = 0; i < 3; ++i) {
        if (!a[i].is_number()) return false;
        out[int(i)] = a[i].get<float>();
    }
    return true;
}
} // namespace

const SceneBuilder::WhereNode* SceneBuilder::Place(const WhereNode* parent, std::string_view name) {
    if (nextPlace_ == placesEnd_) {
        nextPlace_ = placeBlocks_.emplace_back(std::make_unique_for_overwrite<WhereNode[]>(kPlaceBlock)).get();
        placesEnd_ = nextPlace_ + kPlaceBlock;
    }
    *nextPlace_ = {parent, name.data(), name.size()};
    return nextPlace_++;
}

// "A/B/C" from the roots down; a place whose parent reads "" is named alone.
std::string SceneBuilder::WhereText(const WhereNode* n) {
    if (!n) return {};
    std::string s = WhereText(n->parent);
    if (s.empty()) return std::string(n->name, n->size);
    s += '/';
    s.append(n->name, n->size);
    return s;
}

// Where a reference is written, for its message should it not resolve.
std::string SceneBuilder::WhereText(const WhereParts& w) {
    if (!w.cls || !w.field) return {};
    if (w.commandLine) return "--set " + *w.cls + "." + *w.field;
    return WhereText(w.path) + " (" + *w.cls + "." + *w.field + ")";
}

SceneBuilder::Deferred& SceneBuilder::AddDeferred(std::string path) {
    Deferred& d = deferred_.emplace_back();
    d.path = std::move(path);
    d.owner = curOwner_;
    d.scope = curScope_;
    d.where = curWhere_;
    d.file = file_;
    d.behaviour = curBehaviour_;
    return d;
}

void SceneBuilder::DeferObject(const std::string& path, std::function<bool(GameObject*, std::string&)> assign) {
    AddDeferred(path).assign = std::move(assign);
}

void SceneBuilder::DeferObject(std::string path, AssignObjectFn assign, void* field) {
    Deferred& d = AddDeferred(std::move(path));
    d.assignFn = assign;
    d.field = field;
}

// Setting a field again (a template instance's "set", a command-line override) replaces its
// value, so the references made for the old value go: they point into it (a list's old elements)
// and must not land on top of the new one. They are only marked, so places in the list stay put.
// All of b's come at or after place `from` (where its component or its template began).
void SceneBuilder::DropFieldRefs(const Behaviour* b, const std::string& field, size_t from) {
    for (size_t i = from; i < deferred_.size(); ++i) {
        Deferred& d = deferred_[i];
        if (d.behaviour == b && d.where.field && *d.where.field == field) d.dropped = true;
    }
}

SceneBuilder::StoredTemplate& SceneBuilder::TemplateNamed(std::string_view name) {
    auto it = templates_.find(name);
    if (it == templates_.end()) {
        it = templates_.emplace(std::string(name), StoredTemplate{}).first;
        it->second.file = w_.dataDir() + "/templates/" + it->first + ".json";
    }
    return it->second;
}

// A stored template, its description read (null with err set when it cannot be).
SceneBuilder::StoredTemplate* SceneBuilder::LoadStored(std::string_view name, std::string& err) {
    StoredTemplate& t = TemplateNamed(name);
    if (!t.desc) t.desc = LoadTemplateFile(w_.dataDir(), std::string(name), err);
    return t.desc ? &t : nullptr;
}

bool SceneBuilder::LoadTemplate(const Json& j, TemplateRef& out, std::string& err) {
    if (!LoadTemplateDesc(j, out, err)) return false;
    fieldTemplates_.push_back(out);
    return true;
}

namespace {
// An inline template's name ("inline" unless it gives one); false with err set when it is bad.
bool InlineTemplateName(const Json& j, std::string_view& name, std::string& err) {
    name = "inline";
    if (auto n = j.find("name"); n != j.end()) {
        if (!n->is_string()) return err = "an inline template's 'name' must be a string", false;
        name = n->get_ref<const std::string&>();
    }
    // building walks the description recursively (and a field's copy of it is made so)
    if (!WithinJsonDepth(j, kMaxJsonDepth - 1))
        return err = "inline template '" + std::string(name) + "' nested deeper than " + std::to_string(kMaxJsonDepth) +
                     " levels",
               false;
    return true;
}
} // namespace

bool SceneBuilder::LoadTemplateDesc(const Json& j, TemplateRef& out, std::string& err) {
    if (j.is_string()) {
        out.name = j.get_ref<const std::string&>();
        const StoredTemplate* stored = LoadStored(out.name, err);
        if (!stored) return out.desc = nullptr, false;
        out.desc = stored->desc;
        return true;
    }
    if (j.is_object()) {
        std::string_view name;
        if (!InlineTemplateName(j, name, err)) return false;
        out.name = name;
        out.desc = std::make_shared<const Json>(j); // kept past this data: a copy of its own
        return true;
    }
    err = "expected a template name or an inline object";
    return false;
}

bool SceneBuilder::ApplyFields(Behaviour* b, const Json& j, const WhereNode* where, std::string& error,
                               bool isComponentDesc, size_t refsFrom) {
    const ClassInfo* ci = b->classInfo();
    // the map under the JSON object, walked directly (j is an object: its caller has seen to it)
    for (const auto& [key, value] : j.get_ref<const Json::object_t&>()) {
        const std::string_view k = key; // compares the lengths first
        if (isComponentDesc && (k == "type" || k == "comment")) continue;
        if (k == "enabled") {
            if (!value.is_boolean()) {
                error = *file_ + ": " + WhereText(where) + " (" + ci->name + "): 'enabled' expects a bool";
                return false;
            }
            b->enabled_ = value.get<bool>();
            continue;
        }
        const FieldInfo* f = ci->FindField(key);
        if (!f) {
            error = *file_ + ": " + WhereText(where) + ": " + ci->name + " has no field '" + key + "'";
            return false;
        }
        std::string err;
        curOwner_ = b->gameObject();
        curWhere_ = {where, &ci->name, &key, false};
        // a component's own description sets each field once: nothing was referenced for it yet
        if (!isComponentDesc) DropFieldRefs(b, key, refsFrom);
        curBehaviour_ = b;
        const bool ok = f->set(b, value, *this, err);
        curBehaviour_ = nullptr;
        curWhere_ = {};
        if (!ok) {
            error = *file_ + ": " + WhereText(where) + ": field " + ci->name + "." + key + " (" + f->kind + "): " + err;
            return false;
        }
    }
    return true;
}

bool SceneBuilder::ApplyOverrides(Behaviour* b, const WhereNode* where, size_t refsFrom, std::string& error) {
    for (FieldOverride& ov : w_.overrides()) {
        if (ov.className != b->classInfo()->name) continue;
        if (!ov.object.empty() && ov.object != b->gameObject()->name()) continue;
        const FieldInfo* f = b->classInfo()->FindField(ov.field);
        if (!f) {
            error = "--set: " + ov.className + " has no field '" + ov.field + "'";
            return false;
        }
        std::string err;
        curOwner_ = b->gameObject();
        GameObject* savedScope = curScope_;
        curScope_ = nullptr; // command-line references name scene paths
        curWhere_ = {nullptr, &ov.className, &ov.field, true};
        DropFieldRefs(b, ov.field, refsFrom);
        Json value = Json::parse(ov.value, nullptr, /*allow_exceptions=*/false);
        if (value.is_discarded()) value = ov.value;
        curBehaviour_ = b;
        bool ok = f->set(b, value, *this, err);
        curBehaviour_ = nullptr;
        curWhere_ = {};
        if (ok) ++ov.applied;
        curScope_ = savedScope;
        if (!ok) {
            error = "--set " + ov.className + "." + ov.field + " on " + WhereText(where) + ": " + err;
            return false;
        }
    }
    return true;
}

GameObject* SceneBuilder::BuildObject(const Json& jIn, GameObject* parent, GameObject* scope,
                                      const WhereNode* whereParent, std::string& error) {
    if (!jIn.is_object()) {
        error = *file_ + ": " + WhereText(whereParent) + ": an object description must be a JSON object";
        return nullptr;
    }
    if (++depth_ > 64) {
        error = *file_ + ": " + WhereText(whereParent) + ": objects nested too deep (a template that includes itself?)";
        return nullptr;
    }
    struct DepthGuard {
        int& d;
        ~DepthGuard() { --d; }
    } guard{depth_};

    // one pass over the keys: each known one is found once, an unknown one is refused
    const Json* keys[std::size(kObjectKeys)] = {};
    for (const auto& [key, value] : jIn.get_ref<const Json::object_t&>()) {
        const int k = ObjectKeyIndex(key);
        if (k >= 0) {
            keys[k] = &value;
            continue;
        }
        // name the object itself, as far as it can be named yet
        std::string self = jIn.contains("name") && jIn["name"].is_string() ? jIn["name"].get<std::string>()
                           : jIn.contains("template") && jIn["template"].is_string()
                               ? jIn["template"].get<std::string>()
                               : "Object";
        const std::string parentText = WhereText(whereParent);
        const std::string whereSelf = parentText.empty() ? self : parentText + "/" + self;
        error = *file_ + ": " + whereSelf + ": unknown key '" + key + "' in an object";
        return nullptr;
    }
    const Json* const jName = keys[0];
    const Json* const jTag = keys[1];
    const Json* const jActive = keys[2];
    const Json* const jPosition = keys[3];
    const Json* const jRotation = keys[4];
    const Json* const jScale = keys[5];
    const Json* const jComponents = keys[6];
    const Json* const jChildren = keys[7];
    const Json* const jTemplate = keys[8];
    const Json* const jSet = keys[9];

    // A template instance: build the template's subtree first (its own scope), then apply this
    // description's placement, overrides and extra children on top.
    if (jTemplate) {
        // The description is read where it is kept: the store of named templates, or this data.
        const Json* desc = nullptr;
        const StoredTemplate* stored = nullptr; // or the name an inline one is filed under
        std::string_view tname;
        std::string err;
        const bool named = jTemplate->is_string();
        if (named) {
            tname = jTemplate->get_ref<const std::string&>();
            stored = LoadStored(tname, err);
            if (stored) desc = stored->desc.get();
        } else if (jTemplate->is_object()) {
            if (InlineTemplateName(*jTemplate, tname, err)) {
                desc = jTemplate;
                stored = &TemplateNamed(tname);
            }
        } else {
            err = "expected a template name or an inline object";
        }
        if (!desc) {
            error = *file_ + ": " + WhereText(whereParent) + ": " + err;
            return nullptr;
        }
        // A template may hold instances of others, but never (through them) of itself.
        if (named && std::find(expanding_.begin(), expanding_.end(), tname) != expanding_.end()) {
            std::string chain;
            for (std::string_view n : expanding_) chain.append(n).append(" > ");
            error = *file_ + ": " + WhereText(whereParent) + ": template '" + std::string(tname) +
                    "' includes itself (" + chain + std::string(tname) + ")";
            return nullptr;
        }
        const std::string* const savedFile = file_;
        file_ = &stored->file;
        if (named) expanding_.push_back(tname);
        const size_t firstRef = deferred_.size(); // the template's own references come after
        GameObject* root = BuildObject(*desc, parent, nullptr, Place(nullptr, tname), error);
        if (named) expanding_.pop_back();
        if (!root) return nullptr;
        // references inside the template are relative to its root
        for (size_t i = firstRef; i < deferred_.size(); ++i) {
            Deferred& d = deferred_[i];
            if (d.scope == nullptr && d.owner && (d.owner == root || d.owner->IsDescendantOf(root)) &&
                (d.path.empty() || (d.path[0] != '/' && d.path[0] != '.')))
                d.scope = root;
        }
        file_ = savedFile;
        if (jName && !jName->is_string())
            return error = *file_ + ": " + WhereText(whereParent) + ": 'name' must be a string", nullptr;
        // the root's name may yet be replaced (by an instance of a template this one roots): kept
        const WhereNode* where = Place(whereParent, jName ? std::string_view(jName->get_ref<const std::string&>())
                                                          : std::string_view(names_.emplace_front(root->name())));
        if (jName && jName->is_string()) root->name_ = jName->get<std::string>();
        if (jTag && jTag->is_string()) root->SetTag(jTag->get_ref<const std::string&>());
        if (jActive && jActive->is_boolean()) root->activeSelf_ = jActive->get<bool>();
        Vec3 v;
        if (jPosition) {
            if (!ReadVec3(*jPosition, v)) return error = *file_ + ": " + WhereText(where) + ": bad 'position'", nullptr;
            root->localPos_ = v;
        }
        if (jRotation) {
            if (!ReadVec3(*jRotation, v)) return error = *file_ + ": " + WhereText(where) + ": bad 'rotation'", nullptr;
            root->localRot_ = EulerToQuat(v);
        }
        if (jScale) {
            if (!ReadVec3(*jScale, v)) return error = *file_ + ": " + WhereText(where) + ": bad 'scale'", nullptr;
            root->localScale_ = v;
        }
        if (jSet) {
            const Json& set = *jSet;
            if (!set.is_object())
                return error = *file_ + ": " + WhereText(where) + ": 'set' must be an object", nullptr;
            for (const auto& [setKey, value] : set.get_ref<const Json::object_t&>()) {
                // "Class" on the root, or "Path/To/Child:Class"
                const std::string_view key = setKey;
                std::string_view path, cls = key;
                if (auto colon = key.rfind(':'); colon != std::string_view::npos) {
                    path = key.substr(0, colon);
                    cls = key.substr(colon + 1);
                }
                GameObject* target = path.empty() ? root : root->FindPath(path);
                if (!target)
                    return error = *file_ + ": " + WhereText(where) + ": 'set' names a missing child '" +
                                   std::string(path) + "'",
                           nullptr;
                Behaviour* b = target->GetByClass(cls);
                if (!b)
                    return error = *file_ + ": " + WhereText(where) + ": 'set' names a component '" + std::string(cls) +
                                   "' that '" + target->name() + "' does not have",
                           nullptr;
                if (!value.is_object())
                    return error = *file_ + ": " + WhereText(where) + ": 'set' values must be objects", nullptr;
                curScope_ = scope;
                if (!ApplyFields(b, value, where, error, false, firstRef)) return nullptr;
                if (!ApplyOverrides(b, where, firstRef, error)) return nullptr; // the command line wins
            }
        }
        if (jChildren) {
            if (jChildren->is_array()) root->children_.reserve(root->children_.size() + jChildren->size());
            for (auto& c : *jChildren)
                if (!BuildObject(c, root, scope, where, error)) return nullptr;
        }
        return root;
    }

    std::string_view name = "Object";
    if (jName) {
        if (!jName->is_string())
            return error = *file_ + ": " + WhereText(whereParent) + ": 'name' must be a string", nullptr;
        name = jName->get_ref<const std::string&>();
    }
    const WhereNode* const where = Place(whereParent, name);
    GameObject* o = w_.CreateObject(std::string(name), parent);
    if (jTag) {
        if (!jTag->is_string()) return error = *file_ + ": " + WhereText(where) + ": 'tag' must be a string", nullptr;
        o->SetTag(jTag->get_ref<const std::string&>());
    }
    if (jActive) {
        if (!jActive->is_boolean())
            return error = *file_ + ": " + WhereText(where) + ": 'active' must be a bool", nullptr;
        o->activeSelf_ = jActive->get<bool>();
    }
    Vec3 v;
    if (jPosition) {
        if (!ReadVec3(*jPosition, v))
            return error = *file_ + ": " + WhereText(where) + ": 'position' must be [x, y, z]", nullptr;
        o->localPos_ = v;
    }
    if (jRotation) {
        if (!ReadVec3(*jRotation, v))
            return error = *file_ + ": " + WhereText(where) + ": 'rotation' must be Euler angles [x, y, z]", nullptr;
        o->localRot_ = EulerToQuat(v);
    }
    if (jScale) {
        if (!ReadVec3(*jScale, v))
            return error = *file_ + ": " + WhereText(where) + ": 'scale' must be [x, y, z] or a number", nullptr;
        o->localScale_ = v;
    }
    if (jComponents) {
        const Json& comps = *jComponents;
        if (!comps.is_array())
            return error = *file_ + ": " + WhereText(where) + ": 'components' must be a list", nullptr;
        o->components_.reserve(comps.size());
        for (const Json& c : comps.get_ref<const Json::array_t&>()) {
            // a component's few keys, each told from "type" by its length and then a word compare
            const Json* type = nullptr;
            if (c.is_object())
                for (const auto& [key, value] : c.get_ref<const Json::object_t&>())
                    if (key.size() == 4 && Is(key, "type")) type = &value;
            if (!type || !type->is_string())
                return error = *file_ + ": " + WhereText(where) + ": each component needs a \"type\"", nullptr;
            const std::string& typeName = type->get_ref<const std::string&>();
            const ClassInfo* ci = Registry::Get().Find(typeName);
            if (!ci)
                return error = *file_ + ": " + WhereText(where) + ": unknown component class '" + typeName + "'",
                       nullptr;
            Behaviour* b = w_.AddComponent(o, *ci);
            if (ci->check) checks_.push_back({b, file_, where});
            curScope_ = scope;
            const size_t refsFrom = deferred_.size();
            if (!ApplyFields(b, c, where, error, true, refsFrom)) return nullptr;
            if (!ApplyOverrides(b, where, refsFrom, error)) return nullptr;
        }
    }
    if (jChildren) {
        const Json& kids = *jChildren;
        if (!kids.is_array()) return error = *file_ + ": " + WhereText(where) + ": 'children' must be a list", nullptr;
        o->children_.reserve(kids.size());
        for (const Json& c : kids.get_ref<const Json::array_t&>())
            if (!BuildObject(c, o, scope, where, error)) return nullptr;
    }
    return o;
}

// Paths resolve the way GameObject::FindPath and World::FindPath walk them; a long list of roots
// or children is looked up through a name index built on first use, so that resolving every
// reference of a big scene stays linear in its size.
namespace {
constexpr size_t kIndexFrom = 16; // shorter lists are searched in order
} // namespace

GameObject* SceneBuilder::ChildNamed(const GameObject* parent, std::string_view name) {
    const auto& kids = parent->children_;
    if (kids.size() < kIndexFrom) {
        for (GameObject* c : kids)
            if (c->name_ == name) return c;
        return nullptr;
    }
    auto [it, fresh] = childIndex_.try_emplace(parent);
    if (fresh)
        for (GameObject* c : kids) it->second.try_emplace(c->name_, c); // the first of a name wins
    auto found = it->second.find(name);
    return found == it->second.end() ? nullptr : found->second;
}

GameObject* SceneBuilder::Walk(const GameObject* from, std::string_view path) {
    const GameObject* cur = from;
    size_t pos = 0;
    while (pos <= path.size() && cur) {
        const size_t slash = path.find('/', pos);
        const std::string_view part =
            path.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos);
        if (!part.empty() && part != ".") cur = part == ".." ? cur->parent_ : ChildNamed(cur, part);
        if (slash == std::string_view::npos) break;
        pos = slash + 1;
    }
    return const_cast<GameObject*>(cur);
}

GameObject* SceneBuilder::FindScenePath(std::string_view path) {
    const auto& roots = w_.roots_;
    // Indexing every root pays off only over many lookups: a template copied in play resolves a
    // few paths against a scene of hundreds of roots, a whole scene hundreds.
    if (roots.size() < kIndexFrom || ++rootLookups_ <= kIndexFrom) return w_.FindPath(path);
    if (!rootsIndexed_) {
        for (GameObject* r : roots) rootIndex_[r->name_].push_back(r);
        rootsIndexed_ = true;
    }
    if (!path.empty() && path[0] == '/') path.remove_prefix(1);
    const size_t slash = path.find('/');
    auto it = rootIndex_.find(path.substr(0, slash));
    if (it == rootIndex_.end()) return nullptr;
    for (GameObject* r : it->second) { // roots of the same name in order, as the world tries them
        if (slash == std::string_view::npos) return r;
        if (GameObject* o = Walk(r, path.substr(slash + 1))) return o;
    }
    return nullptr;
}

GameObject* SceneBuilder::ResolvePath(const Deferred& d) {
    std::string_view p = d.path;
    if (p == ".") return d.owner;
    if (p.rfind("./", 0) == 0 || p.rfind("../", 0) == 0) return d.owner ? Walk(d.owner, p) : nullptr;
    if (!p.empty() && p[0] == '/') return FindScenePath(p);
    if (d.scope) return p.empty() ? d.scope : Walk(d.scope, p);
    return FindScenePath(p);
}

bool SceneBuilder::ResolveAll(std::string& error) {
    // The hierarchy stands still while references land: the name indexes stay true throughout.
    ClearPathIndex();
    for (auto& d : deferred_) {
        if (d.dropped) continue;
        GameObject* target = ResolvePath(d);
        if (!target) {
            error = *d.file + ": " + WhereText(d.where) + ": no object at path '" + d.path + "'";
            return false;
        }
        std::string err;
        if (!(d.assignFn ? d.assignFn(d.field, target, d.path, err) : d.assign(target, err))) {
            error = *d.file + ": " + WhereText(d.where) + ": " + err;
            return false;
        }
    }
    deferred_.clear();
    ClearPathIndex();
    return true;
}

bool SceneBuilder::RunChecks(std::string& error) {
    std::vector<PendingCheck> checks = std::move(checks_);
    checks_.clear();
    for (const PendingCheck& c : checks) {
        std::string err;
        if (!c.behaviour->classInfo()->check(c.behaviour, err)) {
            error = *c.file + ": " + WhereText(c.where) + " (" + c.behaviour->className() + "): " + err;
            return false;
        }
    }
    return true;
}

void SceneBuilder::ClearPathIndex() {
    childIndex_.clear();
    rootIndex_.clear();
    rootsIndexed_ = false;
}

bool SceneBuilder::BuildScene(const Json& scene, std::string& error) {
    if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array()) {
        error = *file_ + ": a scene file needs an \"objects\" list";
        return false;
    }
    w_.building_ = true;
    bool ok = true;
    for (const Json& o : scene["objects"]) {
        if (!BuildObject(o, nullptr, nullptr, nullptr, error)) {
            ok = false;
            break;
        }
    }
    if (ok) ok = ResolveAll(error);
    if (ok) ok = RunChecks(error);
    w_.building_ = false;
    return ok;
}

void SceneBuilder::RunHooks() {
    std::vector<GameObject*> roots = w_.roots();
    for (GameObject* r : roots)
        if (w_.Resolve(r->id())) w_.ActivateHooks(r);
}

GameObject* SceneBuilder::BuildTemplate(const Json& desc, GameObject* parent, std::string& error) {
    const bool wasBuilding = w_.building_;
    w_.building_ = true;
    depth_ = 1; // a standalone root: its references are relative to it
    GameObject* root = BuildObject(desc, parent, nullptr, nullptr, error);
    depth_ = 0;
    bool ok = root != nullptr;
    if (ok) {
        for (auto& d : deferred_)
            if (!d.scope) d.scope = root;
        ok = ResolveAll(error) && RunChecks(error);
    }
    w_.building_ = wasBuilding;
    if (!ok) {
        if (root) w_.DestroyNow(root);
        return nullptr;
    }
    if (!wasBuilding) w_.ActivateHooks(root);
    return root;
}

} // namespace rf
