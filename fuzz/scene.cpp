// The scene builder on any text, as the data check builds the game's scenes: the project's
// settings from the game's data folder, a scratch world, and stored templates read from
// data/templates by name. A JSON object with "objects" is built as a scene; any other JSON value
// is built as an inline template placed in an otherwise empty scene. Hooks are not run (the data
// check does not run them either).
#include "platform/scene.hpp"
#include "fuzz_support.hpp"
#include "platform/project.hpp"
#include "platform/world.hpp"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <utility>
#include <vector>

namespace {

using Json = nlohmann::json;

// TODO(known faults, drop each test once its fault is mended): inputs that hit a fault already
// on the list are skipped, so that the fuzzer explores the rest of the builder instead of finding
// the same crash again and again. Each test is as narrow as the fault:
//  - a template instance, or an inline template, with a "name" that is not a string: the json
//    value() calls in BuildObject and LoadTemplate throw an uncaught type_error;
//  - an interface binding (an object with "op") whose "component" is not a string: the binding
//    setter's json value() throws the same;
//  - an inline template nested deeper than kDeepTemplate: LoadTemplate copies it recursively and
//    overflows the stack (only reachable with -max_len above about 16 KiB).
// RINGFIRE_FUZZ_KNOWN=1 turns the skipping off (to replay the inputs in fuzz/crashes/scene/).
constexpr int kDeepTemplate = 1000;

bool HitsKnownFault(const Json& root) {
    struct Item {
        const Json* j;
        int depth;
        bool inTemplate;
    };
    std::vector<Item> todo{{&root, 0, false}};
    while (!todo.empty()) {
        const Item it = todo.back();
        todo.pop_back();
        if (it.inTemplate && it.depth > kDeepTemplate) return true;
        if (it.j->is_object()) {
            const auto name = it.j->find("name"), component = it.j->find("component");
            const auto templ = it.j->find("template");
            if (templ != it.j->end() && name != it.j->end() && !name->is_string()) return true;
            if (templ != it.j->end() && templ->is_object() && templ->contains("name") && !(*templ)["name"].is_string())
                return true;
            if (it.j->contains("op") && component != it.j->end() && !component->is_string()) return true;
            for (auto e = it.j->begin(); e != it.j->end(); ++e)
                todo.push_back({&*e, it.depth + 1, it.inTemplate || (e == templ && e->is_object())});
        } else if (it.j->is_array()) {
            for (const Json& e : *it.j) todo.push_back({&e, it.depth + 1, it.inTemplate});
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Read as scene files are: comments allowed. Text that is not JSON never reaches the builder.
    Json j = Json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
    if (j.is_discarded()) return 0;
    if (!j.is_object() || !j.contains("objects")) {
        // moved, not copied: a copy of deeply nested JSON would overflow the stack here
        Json instance = Json::object();
        instance["template"] = std::move(j);
        j = Json::object();
        j["objects"] = Json::array();
        j["objects"].push_back(std::move(instance));
    }
    static const bool skipKnown = !std::getenv("RINGFIRE_FUZZ_KNOWN");
    if (skipKnown && HitsKnownFault(j)) return 0;

    rf::World* const previous = rf::World::Current();
    {
        rf::World scratch;
        scratch.MakeCurrent();
        scratch.SetSaveDir(rf::fuzz::ScratchDir());
        std::string error;
        if (!rf::LoadProject(scratch, RINGFIRE_FUZZ_DATA_DIR, error)) rf::fuzz::Broken(error.c_str());
        rf::SceneBuilder builder(scratch, "fuzz.json");
        if (!builder.BuildScene(j, error) && error.empty()) rf::fuzz::Broken("refused a scene without saying why");
        scratch.ClearScene();
    }
    if (previous) previous->MakeCurrent();
    return 0;
}
