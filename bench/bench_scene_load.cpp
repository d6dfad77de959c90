// Time to build a scene as a function of its size: 800, 1,600, 3,200 and 6,400 root objects, each
// with children, renderers, colliders, references to other roots (by scene path, by relative
// path, to components, in lists), stored and inline template instances with "set" overrides.
// Prints the time per root for each size: a flat column is a linear load.
//
//   bench_scene_load [repeats]
//
// Each size is parsed once and built `repeats` times (default 3); the best build is shown, with
// its parse beside it: by the game's data reader (ParseDataJson, what a scene file goes through),
// and by nlohmann's own parser as the reference in the same run. Build = objects, fields,
// references, creation/enable hooks and the first frame (start hooks), as a scene switch does.
#include "platform/components.hpp"
#include "platform/data_json.hpp"
#include "platform/project.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"
#include "platform/world.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace rf {

// A behaviour that points at other objects in every way scene data can.
class BenchLink : public Behaviour {
public:
    ObjRef previous;
    ObjRef self;
    ObjRef sibling;
    Ref<SphereCollider> previousCollider;
    std::vector<ObjRef> neighbours;
    TemplateRef spawn;
    float weight = 1;
    int starts = 0;
    void OnStart() override { ++starts; }
};

RF_CLASS(BenchLink) {
    c.Field("previous", &BenchLink::previous)
        .Field("self", &BenchLink::self)
        .Field("sibling", &BenchLink::sibling)
        .Field("previousCollider", &BenchLink::previousCollider)
        .Field("neighbours", &BenchLink::neighbours)
        .Field("spawn", &BenchLink::spawn)
        .Field("weight", &BenchLink::weight);
}

} // namespace rf

using namespace rf;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

namespace {

std::string RootName(int i) { return "Root_" + std::to_string(i); }

json Ref(const std::string& path) { return json{{"ref", path}}; }

// Root i of the scene; the kinds cycle so every size has the same mix.
json MakeRoot(int i, int n) {
    const std::string name = RootName(i);
    const int prev = (i + n - 1) % n; // the first root points at the last: forward references too
    json o;
    switch (i % 4) {
    case 0:
    case 2: {
        o["name"] = name;
        o["tag"] = i % 8 == 0 ? "Enemy" : "Untagged";
        o["position"] = {float(i % 50), 0.5f * float(i % 7), float(i / 50)};
        o["rotation"] = {0, float(i % 360), 0};
        const std::string prevPath = RootName(prev);
        json link = {{"type", "BenchLink"},
                     {"previous", Ref("/" + prevPath)},
                     {"self", Ref(".")},
                     {"sibling", Ref("./Body")},
                     {"neighbours", json::array({Ref(prevPath), Ref(RootName((i + 7) % n)), Ref(name + "/Body")})},
                     {"spawn", "effect_hit"},
                     {"weight", 0.5f}};
        if (prev % 4 == 0 || prev % 4 == 2) link["previousCollider"] = Ref(prevPath);
        o["components"] = json::array({
            {{"type", "SphereCollider"}, {"layer", "Default"}, {"radius", 0.5f}},
            link,
        });
        o["children"] = json::array({
            {{"name", "Body"},
             {"components",
              json::array({{{"type", "MeshRenderer"}, {"mesh", "cube"}, {"color", {0.2f, 0.4f, 0.9f, 1.0f}}}})}},
            {{"name", "Marker"},
             {"active", false},
             {"position", {0, 1, 0}},
             {"components", json::array({{{"type", "BoxCollider"}, {"size", {1, 2, 1}}}})}},
        });
        break;
    }
    case 1:
        // a stored template, renamed and placed, one of its components set
        o = {{"template", "boss1_stone"},
             {"name", name},
             {"position", {float(i % 40), 2, float(i / 40)}},
             {"set", {{"SphereCollider", {{"radius", 0.45f}}}}}};
        break;
    case 3:
        // an inline template whose references run inside it and out to the scene
        o = {{"template",
              {{"name", "Inline"},
               {"components", json::array({{{"type", "BenchLink"},
                                            {"self", Ref("")},
                                            {"sibling", Ref("Arm")},
                                            {"previous", Ref("/" + RootName(prev))}}})},
               {"children",
                json::array({{{"name", "Arm"},
                              {"components", json::array({{{"type", "MeshRenderer"}, {"mesh", "sphere"}}})}}})}}},
             {"name", name},
             {"children", json::array({{{"name", "Extra"}}})}};
        break;
    }
    return o;
}

// Root i as a copy of one of the game's stored templates, with its own behaviours and hooks.
json MakeGameRoot(int i, int) {
    static const char* const kTemplates[] = {"boss1_stone",   "boss1_minion",    "boss1_column",    "boss1_laser",
                                             "player_bullet", "boss1_gun_mount", "leaderboard_row", "effect_hit"};
    return json{
        {"template", kTemplates[i % 8]}, {"name", RootName(i)}, {"position", {float(i % 40), 0, float(i / 40)}}};
}

json MakeScene(int n, json (*makeRoot)(int, int)) {
    json objects = json::array();
    for (int i = 0; i < n; ++i) objects.push_back(makeRoot(i, n));
    return json{{"scene", "Bench"}, {"objects", objects}};
}

size_t CountObjects(const World& w) {
    size_t count = 0;
    std::vector<GameObject*> stack(w.roots().begin(), w.roots().end());
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        ++count;
        for (auto* c : o->children()) stack.push_back(c);
    }
    return count;
}

} // namespace

int main(int argc, char** argv) {
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    SetLogQuiet(true);
    World w;
    w.MakeCurrent();
    std::string err;
    if (!LoadProject(w, RINGFIRE_DATA_DIR, err)) {
        std::printf("project: %s\n", err.c_str());
        return 1;
    }
    std::printf("scene build by size (best of %d; build = objects, fields, references, hooks, first frame)\n", repeats);
    std::printf("%-16s %8s %9s %12s %14s %12s %14s %14s\n", "roots", "count", "objects", "build ms", "build us/root",
                "parse ms", "parse us/root", "nlohmann ms");
    struct Kind {
        const char* label;
        json (*make)(int, int);
    };
    for (const Kind& kind : {Kind{"engine mix", &MakeRoot}, Kind{"game templates", &MakeGameRoot}})
        for (int n : {800, 1600, 3200, 6400}) {
            const std::string text = MakeScene(n, kind.make).dump();
            const auto r0 = Clock::now();
            const json reference = json::parse(text);
            const double referenceMs = std::chrono::duration<double, std::milli>(Clock::now() - r0).count();
            const auto p0 = Clock::now();
            auto parsed = ParseDataJson(text, "bench_scene.json", err);
            const double parseMs = std::chrono::duration<double, std::milli>(Clock::now() - p0).count();
            if (!parsed || *parsed != reference) {
                std::printf("parse failed: %s\n", parsed ? "not the reference document" : err.c_str());
                return 1;
            }
            const json scene = std::move(*parsed);
            double best = 1e300;
            size_t objects = 0;
            for (int r = 0; r < repeats; ++r) {
                w.ClearScene();
                const auto t0 = Clock::now();
                if (!w.LoadSceneFromJson(scene, "Bench", -1, "bench_scene.json", err)) {
                    std::printf("build failed: %s\n", err.c_str());
                    return 1;
                }
                w.Frame(1.0 / 60);
                best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                objects = CountObjects(w);
            }
            std::printf("%-16s %8d %9zu %12.2f %14.2f %12.2f %14.2f %14.2f\n", kind.label, n, objects, best,
                        best * 1000 / n, parseMs, parseMs * 1000 / n, referenceMs);
        }
    w.ClearScene();
    return 0;
}
