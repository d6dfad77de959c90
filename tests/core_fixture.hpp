// Shared pieces of the engine core's tests: a world stepped frame by frame, a journal that test
// behaviours write their hooks into (with the frame and clocks at which each ran), and helpers
// to build objects, templates and scenes.
//
// Every test file registers its own behaviour classes (names starting "Core...") so that the
// registry never sees one name twice.
#pragma once

#include "platform/components.hpp"
#include "platform/data_json.hpp"
#include "platform/log.hpp"
#include "platform/scene.hpp"
#include "platform/world.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#ifndef RINGFIRE_TEST_DIR
#define RINGFIRE_TEST_DIR "tests"
#endif

namespace rf::coretest {

inline constexpr double kFrame = 1.0 / 60;

// One line of the journal: what happened, in which frame, at which game and real time.
struct Entry {
    std::string what;
    uint64_t frame = 0;
    double game = 0;
    double real = 0;
};

inline std::vector<Entry>& Journal() {
    static std::vector<Entry> j;
    return j;
}

inline void Note(std::string what) {
    const World* w = World::Current();
    Journal().push_back(
        {std::move(what), w ? w->time().frame : 0, w ? w->time().gameTime : 0.0, w ? w->time().realTime : 0.0});
}

inline std::vector<Entry> EntriesOf(std::string_view what) {
    std::vector<Entry> out;
    for (const Entry& e : Journal())
        if (e.what == what) out.push_back(e);
    return out;
}

inline int CountOf(std::string_view what) { return int(EntriesOf(what).size()); }

// The journal's lines in order, keeping those for which keep(line) holds.
inline std::vector<std::string> Lines(const std::function<bool(const std::string&)>& keep = {}) {
    std::vector<std::string> out;
    for (const Entry& e : Journal())
        if (!keep || keep(e.what)) out.push_back(e.what);
    return out;
}

// Lines whose hook part (after the dot) is one of `hooks`.
inline std::vector<std::string> HookLines(std::initializer_list<std::string_view> hooks) {
    return Lines([hooks](const std::string& s) {
        const auto dot = s.rfind('.');
        if (dot == std::string::npos) return false;
        const std::string_view h = std::string_view(s).substr(dot + 1);
        return std::find(hooks.begin(), hooks.end(), h) != hooks.end();
    });
}

// A behaviour that writes its lifecycle hooks into the journal as "<object>.<hook>". Per-frame
// and physics-step hooks are counted, and journaled only when asked (they would flood it).
class Recorder : public Behaviour {
public:
    bool journalUpdates = false;
    int updates = 0;
    int fixedSteps = 0;
    std::function<void(Recorder&)> onCreate, onEnable, onStart, onUpdate, onDisable;

    std::string Tag(std::string_view hook) const { return gameObject()->name() + "." + std::string(hook); }

    void OnCreate() override {
        Note(Tag("create"));
        if (onCreate) onCreate(*this);
    }
    void OnEnable() override {
        Note(Tag("enable"));
        if (onEnable) onEnable(*this);
    }
    void OnStart() override {
        Note(Tag("start"));
        if (onStart) onStart(*this);
    }
    void OnUpdate() override {
        ++updates;
        if (journalUpdates) Note(Tag("update"));
        if (onUpdate) onUpdate(*this);
    }
    void OnFixedStep() override {
        ++fixedSteps;
        if (journalUpdates) Note(Tag("fixed"));
    }
    void OnDisable() override {
        Note(Tag("disable"));
        if (onDisable) onDisable(*this);
    }
};

// Registered once for the whole test program (an inline variable is initialised once).
inline const bool kRecorderRegistered = (Registry::Get().Define<Recorder>(
                                             "CoreRecorder", +[](ClassBuilder<Recorder>&) {}),
                                         true);

inline TemplateRef InlineTemplate(const Json& desc) {
    return TemplateRef{desc.value("name", std::string("inline")), std::make_shared<const Json>(desc)};
}

inline std::string TestDataDir() { return std::string(RINGFIRE_TEST_DIR) + "/data"; }

// A fresh world made current, an empty journal and a quiet, captured log.
class CoreWorld : public ::testing::Test {
protected:
    World w;

    CoreWorld() {
        w.MakeCurrent();
        w.SetDataDir(TestDataDir());
        Journal().clear();
        SetLogQuiet(true);
        SetLogCapture(true);
        ClearCapturedLog();
    }
    ~CoreWorld() override {
        Journal().clear();
        SetLogCapture(false);
        ClearCapturedLog();
        SetLogQuiet(false);
    }

    void Frames(int n, double dt = kFrame) {
        for (int i = 0; i < n; ++i) w.Frame(dt);
    }
    // Frames of dt until the game clock reaches t (at least one frame if it already has not).
    void RunUntilGame(double t, double dt = kFrame) {
        while (w.time().gameTime < t - 1e-9) w.Frame(dt);
    }
    void RunUntilReal(double t, double dt = kFrame) {
        while (w.time().realTime < t - 1e-9) w.Frame(dt);
    }

    template <class T> T* Add(GameObject* o) {
        T* b = w.AddComponent<T>(o);
        EXPECT_NE(b, nullptr) << "class not registered";
        return b;
    }
    // An object made inactive before its components are added: none of their hooks has run.
    GameObject* MakeInactive(std::string name, GameObject* parent = nullptr) {
        GameObject* o = w.CreateObject(std::move(name), parent);
        o->SetActive(false);
        return o;
    }

    bool LoadScene(const Json& scene, std::string* errOut = nullptr, const std::string& file = "test.json") {
        std::string err;
        const bool ok = w.LoadSceneFromJson(scene, "Test", 0, file, err);
        if (errOut) *errOut = err;
        EXPECT_TRUE(ok || errOut) << err;
        return ok;
    }

    static bool LogContains(std::string_view needle) {
        for (const std::string& l : CapturedLog())
            if (l.find(needle) != std::string::npos) return true;
        return false;
    }
};

} // namespace rf::coretest
