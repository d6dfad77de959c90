// A small world for the tests of boss 1 and its stage: scenes written inline as JSON under the
// name of the phase they stand for, stepped frame by frame at 60 fps, with the trace kept in
// memory so tests can read what the behaviours reported and when.
#pragma once

#include "build_list.hpp"
#include "platform/components.hpp"
#include "platform/log.hpp"
#include "platform/random.hpp"
#include "platform/scene.hpp"
#include "platform/world.hpp"
#include "state/StaticVal.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace rf::boss1test {

inline constexpr double kFrame = 1.0 / 60;

// {"name": ..., "components": [...], "children": [...]} with the common keys filled in.
inline Json Obj(const std::string& name, Json components = Json::array(), Json children = Json::array()) {
    Json o = {{"name", name}};
    if (!components.empty()) o["components"] = std::move(components);
    if (!children.empty()) o["children"] = std::move(children);
    return o;
}
inline Json At(Json o, float x, float y, float z) {
    o["position"] = {x, y, z};
    return o;
}
inline Json Inactive(Json o) {
    o["active"] = false;
    return o;
}
inline Json Tagged(Json o, const std::string& tag) {
    o["tag"] = tag;
    return o;
}
inline Json Ref(const std::string& path) { return {{"ref", path}}; }

class Boss1World : public ::testing::Test {
protected:
    World w;

    Boss1World() {
        w.MakeCurrent();
        w.SetDataDir(RINGFIRE_DATA_DIR);                           // the game's own controllers and templates
        w.SetBuildList(testdata::BuildNames(), RINGFIRE_DATA_DIR); // behaviours ask it what their scene is
        StaticVal::ResetProcessState();
        GlobalRandom().Seed(1);
        SetLogQuiet(true);
        GlobalTracer().CaptureToMemory(true);
    }
    ~Boss1World() override {
        GlobalTracer().CaptureToMemory(false);
        StaticVal::ResetProcessState();
        SetLogQuiet(false);
    }

    // Builds `objects` as the scene `scene` (behaviours read the active scene's name).
    void Load(const Json& objects, const std::string& scene = "Test") {
        std::string err;
        ASSERT_TRUE(w.LoadSceneFromJson({{"objects", objects}}, scene, 2, "test.json", err)) << err;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) w.Frame(kFrame);
    }
    void RunUntil(double t) {
        while (w.time().gameTime < t - 1e-9) w.Frame(kFrame);
    }
    double Now() const { return w.time().gameTime; }

    GameObject* O(const std::string& path) const {
        GameObject* o = w.FindPath(path);
        EXPECT_NE(o, nullptr) << "no object " << path;
        return o;
    }
    template <class T> T* C(const std::string& path) const {
        GameObject* o = O(path);
        T* c = o ? o->Get<T>() : nullptr;
        EXPECT_NE(c, nullptr) << path << " lacks the component";
        return c;
    }

public:
    // The trace events of that name so far, in order.
    static std::vector<Json> Events(const std::string& name) { return testsupport::CapturedEvents(name); }
    static int Count(const std::string& name) { return int(Events(name).size()); }
    static void ClearTrace() { GlobalTracer().CaptureToMemory(true); }
};

} // namespace rf::boss1test
