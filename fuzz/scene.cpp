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

#include <utility>

using Json = nlohmann::json;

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
