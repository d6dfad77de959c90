// Scenes: switching (direct and held background loads), what survives a switch and what does not,
// and the messages bad scene data gives. Also the interface pieces (buttons behind panel groups,
// sliders, rich text, fill amounts) and animation events reaching behaviours, as scenes wire them.
#include "core_fixture.hpp"
#include "platform/mathx.hpp"

namespace rf::coretest {
namespace {

// A behaviour the test scenes are made of.
class SceneProbe : public Recorder {
public:
    std::string label;
    float amount = 0;
    ObjRef target;
    std::vector<ObjRef> targets;
    std::vector<std::pair<std::string, Value>> calls;
    void Tick() { Note(Tag("Tick")); }
    void Changed() { calls.emplace_back("Changed", Value{}); }
    void UseHealth(GameObject* o) { calls.emplace_back("UseHealth", ObjectArg{o ? o->id().Bits() : 0}); }
    void Hit(int n) {
        Note(Tag("Hit"));
        calls.emplace_back("Hit", n);
    }
    void Volley() { Note(Tag("Volley")); }
    Sequence Burst() {
        Note(Tag("burst1"));
        co_await NextFrame();
        Note(Tag("burst2"));
    }
};
RF_CLASS_NAMED(SceneProbe, "CoreSceneProbe") {
    c.Field("label", &SceneProbe::label)
        .Field("amount", &SceneProbe::amount)
        .Field("target", &SceneProbe::target)
        .Field("targets", &SceneProbe::targets)
        .Op("Tick", &SceneProbe::Tick)
        .Op("Changed", &SceneProbe::Changed)
        .Op("UseHealth", &SceneProbe::UseHealth)
        .Op("Hit", &SceneProbe::Hit)
        .Seq("Burst", &SceneProbe::Burst);
}
// A second receiver class for animation events, with the same operation.
class Gunner : public SceneProbe {};
RF_CLASS_NAMED(Gunner, "CoreGunner") { c.Inherit("CoreSceneProbe").Op("Volley", &Gunner::Volley); }

class CoreScenes : public CoreWorld {
protected:
    CoreScenes() {
        w.SetBuildList({"CoreFirst", "CoreSecond", "CoreThird"}, TestDataDir());
        std::string err;
        EXPECT_TRUE(w.LoadSceneNow(0, err)) << err;
        Journal().clear();
    }
    SceneProbe* Probe(const char* name) const {
        GameObject* o = w.FindPath(name);
        return o ? o->Get<SceneProbe>() : nullptr;
    }
    static std::vector<std::string> Of(std::string_view prefix) {
        return Lines([prefix](const std::string& s) { return s.starts_with(prefix); });
    }
};

// ---- switching ----

TEST_F(CoreScenes, CodeAfterALoadCallRunsAndTheSwitchComesNextFrame) {
    // The menu stores the chosen level after asking for the load.
    SceneProbe* old = Probe("Old");
    ASSERT_NE(old, nullptr);
    bool ranAfter = false;
    old->onUpdate = [&](Recorder& self) {
        if (self.updates != 1) return;
        CurrentWorld().LoadScene("CoreSecond");
        ranAfter = self.gameObject()->activeInHierarchy() && CurrentWorld().activeSceneName() == "CoreFirst";
    };
    Frames(1);
    EXPECT_TRUE(ranAfter);
    EXPECT_EQ(w.activeSceneName(), "CoreFirst");
    EXPECT_EQ(CountOf("New.create"), 0);
    Frames(1);
    EXPECT_EQ(w.activeSceneName(), "CoreSecond");
    EXPECT_EQ(w.activeSceneIndex(), 1);
    EXPECT_EQ(EntriesOf("New.start").at(0).frame, 2u);
}

TEST_F(CoreScenes, TheOldScenesCallsSequencesAndReferencesEndWithIt) {
    SceneProbe* old = Probe("Old");
    ObjRef oldRef = old->gameObject();
    old->Schedule("Tick", 0.5f);
    old->StartSequence("Burst");
    w.LoadScene(1);
    Frames(60);
    EXPECT_EQ(CountOf("Old.Tick"), 0);
    EXPECT_EQ(CountOf("Old.burst2"), 0);
    EXPECT_FALSE(oldRef);
    EXPECT_EQ(w.RunningSequenceCount(), 0u);
    // and no hook ran during the teardown
    EXPECT_EQ(CountOf("Old.disable"), 0);
}

TEST_F(CoreScenes, AHeldBackgroundLoadRunsNothingOfTheNewSceneUntilAllowed) {
    // The tunnel: the next phase loads while the road runs, and comes in when allowed.
    SceneProbe* old = Probe("Old");
    std::shared_ptr<LoadOp> op = w.LoadSceneAsync(1);
    ASSERT_TRUE(op);
    EXPECT_FALSE(op->allowSceneActivation);
    auto waitForIt = [](std::shared_ptr<LoadOp> load) -> Sequence {
        co_await WaitLoad(load);
        Note("load waited");
    };
    old->StartSequence(waitForIt(op));
    RunUntilReal(10);
    EXPECT_TRUE(Of("New").empty());
    EXPECT_TRUE(Of("Other").empty());
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(w.activeSceneName(), "CoreFirst");
    EXPECT_GT(old->updates, 590);

    op->allowSceneActivation = true;
    const uint64_t allowedAfter = w.time().frame;
    Frames(1);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(w.activeSceneName(), "CoreSecond");
    const auto lines = Lines([](const std::string& s) { return s.starts_with("New") || s.starts_with("Other"); });
    EXPECT_EQ(lines,
              (std::vector<std::string>{"New.create", "New.enable", "NewKid.create", "NewKid.enable", "Other.create",
                                        "Other.enable", "New.start", "NewKid.start", "Other.start"}));
    for (const Entry& e : Journal())
        if (e.what.starts_with("New")) {
            EXPECT_EQ(e.frame, allowedAfter + 1) << e.what;
        }
    Frames(2);
    EXPECT_EQ(CountOf("load waited"), 0) << "a wait on a held load dies with its scene";
}

TEST_F(CoreScenes, TimeScaleSurvivesASwitch) {
    w.SetTimeScale(0.001f);
    w.LoadScene(1);
    Frames(1);
    EXPECT_EQ(w.activeSceneName(), "CoreSecond");
    EXPECT_FLOAT_EQ(w.time().timeScale, 0.001f);
    EXPECT_FLOAT_EQ(w.time().deltaTime, float(kFrame * 0.001f));
}

struct RaceCase {
    const char* name;
    bool directFirst; // the direct load asked for before the background one, in the same frame
};
class CoreScenesRace : public CoreScenes, public ::testing::WithParamInterface<RaceCase> {};

TEST_P(CoreScenesRace, ADirectLoadWhileALoadIsHeldWins) {
    // The HUD's menu button pressed during the tunnel.
    std::shared_ptr<LoadOp> op;
    if (GetParam().directFirst) {
        w.LoadScene(2);
        op = w.LoadSceneAsync(1);
    } else {
        op = w.LoadSceneAsync(1);
        Frames(3);
        w.LoadScene(2);
    }
    Frames(1);
    EXPECT_EQ(w.activeSceneName(), "CoreThird");
    op->allowSceneActivation = true;
    Frames(3);
    EXPECT_EQ(w.activeSceneName(), "CoreThird");
    EXPECT_TRUE(Of("New").empty());
    EXPECT_EQ(CountOf("Third.create"), 1);
}
INSTANTIATE_TEST_SUITE_P(CoreOrders, CoreScenesRace,
                         ::testing::Values(RaceCase{"HeldThenDirect", false},
                                           RaceCase{"DirectThenHeldSameFrame", true}),
                         [](const ::testing::TestParamInfo<RaceCase>& i) { return std::string(i.param.name); });

TEST_F(CoreScenes, ABuildIndexOutOfRangeLoadsNothing) {
    w.LoadScene(11);
    w.LoadScene(-1);
    w.LoadScene("NoSuchScene");
    Frames(2);
    EXPECT_EQ(w.activeSceneName(), "CoreFirst");
    EXPECT_NE(Probe("Old"), nullptr);
    EXPECT_TRUE(LogContains("11"));
}

// ---- scene data ----

struct BadDataCase {
    const char* name;
    const char* gun; // the description of the object "Gun" under "Boss"
    const char* mentions;
};
class CoreSceneData : public CoreWorld, public ::testing::WithParamInterface<BadDataCase> {};

TEST_P(CoreSceneData, OneMessageNamingTheFileAndTheObject) {
    const BadDataCase& c = GetParam();
    const Json scene = {{"objects",
                         {{{"name", "Boss"},
                           {"components", Json::array({{{"type", "CoreSceneProbe"}}})},
                           {"children", Json::array({Json::parse(c.gun)})}}}}};
    std::string err;
    EXPECT_FALSE(LoadScene(scene, &err, "Boss_1_Phase_1.json"));
    EXPECT_NE(err.find("Boss_1_Phase_1.json"), std::string::npos) << err;
    EXPECT_NE(err.find("Boss/Gun"), std::string::npos) << err;
    EXPECT_NE(err.find(c.mentions), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), std::string::npos) << err;
    EXPECT_TRUE(Lines().empty()) << "no hook runs for a scene that fails to load";
    EXPECT_TRUE(w.roots().empty());
}
INSTANTIATE_TEST_SUITE_P(
    CoreFaults, CoreSceneData,
    ::testing::Values(
        BadDataCase{"UnknownClass", R"({"name": "Gun", "components": [{"type": "NoSuchGun"}]})", "NoSuchGun"},
        BadDataCase{"UnknownField", R"({"name": "Gun", "components": [{"type": "CoreSceneProbe", "speeed": 1}]})",
                    "speeed"},
        BadDataCase{"WrongKindOfValue",
                    R"({"name": "Gun", "components": [{"type": "CoreSceneProbe", "amount": "fast"}]})", "amount"},
        BadDataCase{"WrongKindInAList",
                    R"({"name": "Gun", "components": [{"type": "CoreSceneProbe", "targets": [{"ref": "Boss"}, 3]}]})",
                    "targets"},
        BadDataCase{"BadReferencePath",
                    R"({"name": "Gun", "components": [{"type": "CoreSceneProbe", "target": {"ref": "Boss/Muzle"}}]})",
                    "Boss/Muzle"},
        BadDataCase{"BindingToAnUnknownOperation",
                    R"({"name": "Gun", "components": [{"type": "CoreSceneProbe"}, {"type": "Button",
                        "onClick": [{"target": {"ref": "Boss"}, "component": "CoreSceneProbe", "op": "Fire"}]}]})",
                    "Fire"},
        BadDataCase{"EnabledNotABool", R"({"name": "Gun", "components": [{"type": "CoreSceneProbe", "enabled": 1}]})",
                    "enabled"},
        BadDataCase{"UnknownKeyOfAnObject", R"({"name": "Gun", "colour": [1, 0, 0]})", "colour"}),
    [](const ::testing::TestParamInfo<BadDataCase>& i) { return std::string(i.param.name); });

// Values of the wrong JSON kind where the builder expects a name, and nesting deep enough to run a
// recursive walk off the stack: each is refused with a message, never thrown or crashed on.
TEST_F(CoreWorld, MisshapenNamesAndDeepTemplatesAreRefusedNamingTheFile) {
    // 100,000 levels: far past the limit, and past what a recursive copy survives
    Json deep = Json::array();
    for (int i = 0; i < 100000; ++i) {
        Json outer = Json::array();
        outer.push_back(std::move(deep));
        deep = std::move(outer);
    }
    Json deepTemplate = Json::object();
    deepTemplate["name"] = "Tower";
    deepTemplate["children"] = std::move(deep);
    Json deepScene = Json::object();
    deepScene["objects"] = Json::array();
    deepScene["objects"].push_back(Json::object());
    deepScene["objects"][0]["template"] = std::move(deepTemplate);

    struct Case {
        const char* label;
        Json scene;
        const char* mentions;
    };
    const Case cases[] = {
        {"instance name a number", Json::parse(R"({"objects":[{"template":{},"name":7}]})"), "'name'"},
        {"inline template name an array", Json::parse(R"({"objects":[{"template":{"name":[]}}]})"), "'name'"},
        {"binding component a number", Json::parse(R"({"objects":[{"name":"B","components":[{"type":"Button",
             "onClick":[{"target":{"ref":"."},"component":3,"op":"X"}]}]}]})"),
         "component"},
        {"inline template nested too deep", std::move(deepScene), "deeper than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string err;
        EXPECT_FALSE(LoadScene(c.scene, &err, "Arena.json"));
        EXPECT_NE(err.find("Arena.json"), std::string::npos) << err;
        EXPECT_NE(err.find(c.mentions), std::string::npos) << err;
        EXPECT_TRUE(w.roots().empty());
    }
}

TEST(DataJson, TextNestedTooDeepIsRefusedBeforeParsing) {
    for (const int levels : {kMaxJsonDepth + 1, 100000}) {
        SCOPED_TRACE(levels);
        const std::string text = "{\"objects\": [\n" + std::string(size_t(levels - 1), '[') + "]";
        std::string err;
        EXPECT_FALSE(ParseDataJson(text, "data/scenes/Deep.json", err));
        EXPECT_NE(err.find("data/scenes/Deep.json"), std::string::npos) << err;
        EXPECT_NE(err.find("deeper than"), std::string::npos) << err;
        EXPECT_NE(err.find("line 2"), std::string::npos) << err;
    }
    // as deep as allowed, with brackets in strings and comments not counted
    const std::string ok = std::string(size_t(kMaxJsonDepth - 1), '[') + "\"[[[[\", /* {{{{ */ // [[[[\n[" +
                           std::string(size_t(kMaxJsonDepth), ']');
    std::string err;
    EXPECT_TRUE(ParseDataJson(ok, "ok.json", err)) << err;
}

class CoreSceneTemplates : public CoreWorld {};

TEST_F(CoreSceneTemplates, AnInstanceCanReplaceTheTemplatesReferences) {
    // The scene's "set" replaces a template's reference fields: a list with more entries, a
    // reference made null. The template's own references must not land on top afterwards.
    ASSERT_TRUE(LoadScene(Json::parse(R"({"objects": [
        {"name": "Stage"},
        {"template": "CoreTurret", "name": "Left", "set": {"CoreSceneProbe": {
            "targets": [{"ref": "Stage"}, {"ref": "Stage"}, {"ref": "Stage"}, {"ref": "Stage"}], "target": null}}},
        {"template": "CoreTurret", "name": "Right"}
    ]})")));
    GameObject* stage = w.FindPath("Stage");
    auto* left = w.FindPath("Left")->Get<SceneProbe>();
    auto* right = w.FindPath("Right")->Get<SceneProbe>();
    EXPECT_EQ(left->label, "turret");
    ASSERT_EQ(left->targets.size(), 4u);
    for (const ObjRef& r : left->targets) EXPECT_EQ(r.get(), stage);
    EXPECT_FALSE(left->target);
    ASSERT_EQ(right->targets.size(), 1u);
    EXPECT_EQ(right->targets[0].get(), w.FindPath("Right/Barrel"));
    EXPECT_EQ(right->target.get(), w.FindPath("Right/Barrel"));
}

TEST_F(CoreSceneTemplates, TemplatesHoldInstancesOfOtherTemplates) {
    // CoreGunDeck holds a CoreTurret and overrides it; CoreLongTurret's root is itself a CoreTurret.
    // Each level's "set" wins over the one inside it, and references in a template's own "set"
    // stay within that template's copy.
    ASSERT_TRUE(LoadScene(Json::parse(R"({"objects": [
        {"template": "CoreGunDeck", "name": "Bow", "set": {"Turret:CoreSceneProbe": {"amount": 2}}},
        {"template": "CoreGunDeck", "name": "Stern"},
        {"template": "CoreLongTurret", "set": {"CoreSceneProbe": {"label": "long"}}},
        {"template": "CoreTurret", "name": "Mother", "children": [{"template": "CoreTurret", "name": "Daughter"}]}
    ]})")));
    for (const char* deck : {"Bow", "Stern"}) {
        SCOPED_TRACE(deck);
        const std::string at = std::string(deck) + "/Turret";
        GameObject* turret = w.FindPath(at);
        ASSERT_TRUE(turret);
        EXPECT_EQ(turret->localPosition(), Vec3(1, 2, 3));
        auto* p = turret->Get<SceneProbe>();
        EXPECT_EQ(p->label, "deck turret");
        EXPECT_EQ(p->target.get(), w.FindPath(at + "/Muzzle"));
        ASSERT_EQ(p->targets.size(), 1u);
        EXPECT_EQ(p->targets[0].get(), w.FindPath(at + "/Barrel"));
        EXPECT_EQ(w.FindPath(deck)->Get<SceneProbe>()->target.get(), w.FindPath(at + "/Barrel"));
    }
    EXPECT_EQ(w.FindPath("Bow/Turret")->Get<SceneProbe>()->amount, 2);
    EXPECT_EQ(w.FindPath("Stern/Turret")->Get<SceneProbe>()->amount, 0);

    GameObject* longTurret = w.FindPath("LongTurret");
    ASSERT_TRUE(longTurret);
    auto* lp = longTurret->Get<SceneProbe>();
    EXPECT_EQ(lp->label, "long");
    EXPECT_EQ(lp->amount, 5);
    EXPECT_EQ(lp->target.get(), w.FindPath("LongTurret/Barrel"));
    std::vector<std::string> kids;
    for (GameObject* c : longTurret->children()) kids.push_back(c->name());
    EXPECT_EQ(kids, (std::vector<std::string>{"Barrel", "Muzzle", "Extension"}));

    // the same template again below an instance of it is no loop
    EXPECT_EQ(w.FindPath("Mother/Daughter")->Get<SceneProbe>()->target.get(), w.FindPath("Mother/Daughter/Barrel"));
}

TEST_F(CoreSceneTemplates, ATemplateThatIncludesItselfIsRefusedNamingTheLoop) {
    for (const char* start : {"CoreLoopA", "CoreLoopB"}) {
        SCOPED_TRACE(start);
        std::string err;
        const Json scene = {{"objects", Json::array({{{"name", "Stage"}}, {{"template", start}}})}};
        EXPECT_FALSE(LoadScene(scene, &err));
        const std::string other = std::string(start) == "CoreLoopA" ? "CoreLoopB" : "CoreLoopA";
        // the file that holds the instance closing the loop, and the loop itself
        EXPECT_NE(err.find("templates/" + other + ".json"), std::string::npos) << err;
        EXPECT_NE(err.find("includes itself (" + std::string(start) + " > " + other + " > " + start + ")"),
                  std::string::npos)
            << err;
        EXPECT_EQ(err.find('\n'), std::string::npos) << err;
        EXPECT_TRUE(w.roots().empty());
    }
}

// A field set again (a template instance's "set", an outer template's, the command line) drops
// the references made for its old value at every level below, so only the last value's land.
TEST_F(CoreSceneTemplates, AFieldSetAgainKeepsOnlyTheLastValuesReferences) {
    struct Case {
        const char* label;
        const char* scene;
        std::vector<FieldOverride> overrides;
        const char* probe;                // the object whose CoreSceneProbe is checked
        const char* target;               // where its target lands ("" none)
        std::vector<const char*> targets; // and its list
    };
    const Case cases[] = {
        {"the command line over a component's own list",
         R"([{"name": "Stage"}, {"name": "Gun", "components": [{"type": "CoreSceneProbe",
              "targets": [{"ref": "Gun"}, {"ref": "Gun"}, {"ref": "Gun"}]}]}])",
         {{"", "CoreSceneProbe", "targets", R"([{"ref": "Stage"}])"}},
         "Gun",
         "",
         {"Stage"}},
        {"the command line over an instance's set over its template",
         R"([{"name": "Stage"}, {"template": "CoreTurret", "name": "Left",
              "set": {"CoreSceneProbe": {"targets": [{"ref": "Stage"}, {"ref": "Stage"}]}}}])",
         {{"", "CoreSceneProbe", "targets", R"([{"ref": "Left/Muzzle"}])"}},
         "Left",
         "Left/Barrel",
         {"Left/Muzzle"}},
        {"a scene's set over a template's set over the template inside it",
         R"([{"name": "Stage"}, {"template": "CoreGunDeck", "name": "Bow",
              "set": {"Turret:CoreSceneProbe": {"target": {"ref": "Stage"}, "targets": []}}}])",
         {},
         "Bow/Turret",
         "Stage",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        w.overrides() = c.overrides;
        ASSERT_TRUE(LoadScene({{"objects", Json::parse(c.scene)}}));
        auto* p = w.FindPath(c.probe)->Get<SceneProbe>();
        EXPECT_EQ(p->target.get(), *c.target ? w.FindPath(c.target) : nullptr);
        ASSERT_EQ(p->targets.size(), c.targets.size());
        for (size_t i = 0; i < c.targets.size(); ++i) EXPECT_EQ(p->targets[i].get(), w.FindPath(c.targets[i])) << i;
    }
    w.overrides().clear();
}

// The whole message, as the builder words it: the file the fault is written in (a template's own
// file inside it), the path of names down to the object, and the field or the key at fault.
TEST_F(CoreSceneTemplates, MessagesSpellOutTheFileAndThePathOfTheFault) {
    const std::string tdir = TestDataDir() + "/templates/";
    struct Case {
        const char* label;
        const char* scene;
        std::vector<FieldOverride> overrides;
        std::string message;
    };
    const Case cases[] = {
        {"a reference in a nested object",
         R"([{"name": "Boss", "children": [{"name": "Gun", "components": [
              {"type": "CoreSceneProbe", "target": {"ref": "Boss/Muzle"}}]}]}])",
         {},
         "F.json: Boss/Gun (CoreSceneProbe.target): no object at path 'Boss/Muzle'"},
        {"a list's reference in an instance's set, below a parent",
         R"([{"name": "Stage", "children": [{"template": "CoreTurret", "name": "Left",
              "set": {"CoreSceneProbe": {"targets": [{"ref": "Stage"}, {"ref": "Nowhere"}]}}}]}])",
         {},
         "F.json: Stage/Left (CoreSceneProbe.targets): no object at path 'Nowhere'"},
        {"a reference inside an unnamed inline template",
         R"([{"name": "Stage", "children": [{"template": {"name": "Pod", "children": [{"name": "Hatch",
              "components": [{"type": "CoreSceneProbe", "target": {"ref": "Lid"}}]}]}}]}])",
         {},
         tdir + "Pod.json: Pod/Pod/Hatch (CoreSceneProbe.target): no object at path 'Lid'"},
        {"a set naming a missing child of a nested template",
         R"([{"template": "CoreGunDeck", "name": "Bow", "set": {"Turret/Nope:CoreSceneProbe": {"amount": 1}}}])",
         {},
         "F.json: Bow: 'set' names a missing child 'Turret/Nope'"},
        {"a set naming a component the child lacks",
         R"([{"name": "Fleet", "children": [{"template": "CoreGunDeck", "name": "Bow",
              "set": {"Turret:Button": {}}}]}])",
         {},
         "F.json: Fleet/Bow: 'set' names a component 'Button' that 'Turret' does not have"},
        {"a bad value in a set of an unnamed instance whose template renames its root",
         R"([{"template": "CoreLongTurret", "set": {"CoreSceneProbe": {"amount": "x"}}}])",
         {},
         "F.json: LongTurret: field CoreSceneProbe.amount (float): expected a number, got a string"},
        {"an unknown field below a root named \"\"",
         R"([{"name": "", "children": [{"name": "Kid", "components": [{"type": "CoreSceneProbe", "nope": 1}]}]}])",
         {},
         "F.json: Kid: CoreSceneProbe has no field 'nope'"},
        {"a command-line reference that lands nowhere",
         R"([{"name": "Boss", "components": [{"type": "CoreSceneProbe"}]}])",
         {{"", "CoreSceneProbe", "target", R"({"ref": "Nowhere"})"}},
         "F.json: --set CoreSceneProbe.target: no object at path 'Nowhere'"},
        {"a command-line value of the wrong kind, in a template",
         R"([{"name": "Deck", "children": [{"template": "CoreTurret"}]}])",
         {{"", "CoreSceneProbe", "amount", "[1]"}},
         "--set CoreSceneProbe.amount on CoreTurret/Turret: expected a number, got a list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        w.overrides() = c.overrides;
        std::string err;
        EXPECT_FALSE(LoadScene({{"objects", Json::parse(c.scene)}}, &err, "F.json"));
        EXPECT_EQ(err, c.message);
        EXPECT_TRUE(w.roots().empty());
    }
    w.overrides().clear();
}

// References land where the world's and the objects' own path walks find, whether the scene is
// small or long enough for the builder to look names up by index: two roots of one name (only
// the second has the child asked for), a long list of children with a name twice (the first
// wins), "..", a root written after the reference, and a template's references inside its copy.
TEST_F(CoreSceneTemplates, ReferencesLandWhereThePathWalksFindInShortAndLongScenes) {
    for (const int pad : {0, 40}) {
        SCOPED_TRACE(pad);
        Json objects = Json::array();
        for (int i = 0; i < pad; ++i) objects.push_back({{"name", "Pad" + std::to_string(i)}});
        objects.push_back({{"name", "Twin"}, {"children", Json::array({{{"name", "A"}}})}});
        objects.push_back({{"name", "Twin"}, {"children", Json::array({{{"name", "Gun"}}})}});
        Json slots = Json::array();
        for (int i = 0; i < 40; ++i)
            slots.push_back({{"name", "Slot" + std::to_string(i)}, {"children", Json::array({{{"name", "Deep"}}})}});
        slots.push_back({{"name", "Slot3"}, {"children", Json::array({{{"name", "Deep"}}})}});
        objects.push_back({{"name", "Rack"},
                           {"components", Json::array({{{"type", "CoreSceneProbe"},
                                                        {"target", {{"ref", "Later"}}},
                                                        {"targets", Json::array({{{"ref", "Twin/Gun"}},
                                                                                 {{"ref", "/Rack/Slot3/Deep"}},
                                                                                 {{"ref", "Rack/Slot39"}},
                                                                                 {{"ref", "./Slot7/.."}},
                                                                                 {{"ref", "./Slot7/../Slot8"}}})}}})},
                           {"children", slots}});
        objects.push_back({{"template", "CoreTurret"}, {"name", "Later"}});
        ASSERT_TRUE(LoadScene({{"objects", objects}}));

        GameObject* rack = w.FindPath("Rack");
        ASSERT_TRUE(rack);
        auto* p = rack->Get<SceneProbe>();
        ASSERT_EQ(p->targets.size(), 5u);
        GameObject* secondTwin = w.roots()[size_t(pad) + 1];
        EXPECT_EQ(p->targets[0].get(), secondTwin->child(0));
        EXPECT_EQ(p->targets[1].get(), rack->child(3)->child(0)) << "the first Slot3";
        EXPECT_EQ(p->targets[2].get(), rack->child(39));
        EXPECT_EQ(p->targets[3].get(), rack);
        EXPECT_EQ(p->targets[4].get(), rack->child(8));
        EXPECT_EQ(p->target.get(), w.FindPath("Later"));
        EXPECT_EQ(w.FindPath("Later")->Get<SceneProbe>()->target.get(), w.FindPath("Later/Barrel"));
    }
}

// ---- interface ----

const Json kHud = Json::parse(R"({"objects": [
    {"name": "Manager", "components": [{"type": "CoreSceneProbe"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "ControlLayer", "components": [{"type": "CanvasGroup", "alpha": 0, "interactable": false}],
         "children": [
            {"name": "ButHealth", "components": [{"type": "Button", "onClick": [
                {"target": {"ref": "Manager"}, "component": "CoreSceneProbe", "op": "UseHealth", "arg": {"ref": "."}}]}]}]},
        {"name": "Music", "components": [{"type": "Slider", "value": 0.8, "onValueChanged": [
            {"target": {"ref": "Manager"}, "component": "CoreSceneProbe", "op": "Changed"}]}]},
        {"name": "Bar", "components": [{"type": "Image", "fillAmount": 1.5}]},
        {"name": "Tutor", "components": [{"type": "RichText", "text": "<b>Hi</b> you"}]}]}
]})");

class CoreUI : public CoreWorld {
protected:
    SceneProbe* manager = nullptr;
    void SetUp() override {
        ASSERT_TRUE(LoadScene(kHud));
        manager = w.FindPath("Manager")->Get<SceneProbe>();
    }
};

TEST_F(CoreUI, AButtonBehindAPanelGroupThatIsNotInteractableDoesNothing) {
    GameObject* button = w.FindPath("Canvas/ControlLayer/ButHealth");
    auto* group = w.FindPath("Canvas/ControlLayer")->Get<CanvasGroup>();
    w.QueueClick("ButHealth");
    Frames(1);
    EXPECT_FALSE(button->Get<Button>()->Click());
    EXPECT_TRUE(manager->calls.empty());

    group->interactable = true;
    w.QueueClick("ButHealth");
    w.SetTimeScale(0); // the pause panel's buttons work while paused
    Frames(1);
    ASSERT_EQ(manager->calls.size(), 1u);
    EXPECT_EQ(manager->calls[0].first, "UseHealth");
    EXPECT_EQ(std::get<ObjectArg>(manager->calls[0].second).bits, button->id().Bits()) << "passes its own object";

    // a button that is not interactable itself, or hidden, does nothing either
    button->Get<Button>()->interactable = false;
    EXPECT_FALSE(button->Get<Button>()->Click());
    button->Get<Button>()->interactable = true;
    button->SetActive(false);
    EXPECT_FALSE(button->Get<Button>()->Click());
    w.QueueClick("ButHealth");
    Frames(1);
    EXPECT_EQ(manager->calls.size(), 1u);
}

TEST_F(CoreUI, ASliderSetByCodeFiresItsBindingOncePerChange) {
    auto* slider = w.FindPath("Canvas/Music")->Get<Slider>();
    EXPECT_FLOAT_EQ(slider->value(), 0.8f);
    const struct {
        float set;
        float value;
        size_t calls;
    } steps[] = {{0.5f, 0.5f, 1}, {0.5f, 0.5f, 1}, {3, 1, 2}, {1, 1, 2}, {-2, 0, 3}, {0.25f, 0.25f, 4}};
    for (const auto& s : steps) {
        slider->SetValue(s.set);
        EXPECT_FLOAT_EQ(slider->value(), s.value) << s.set;
        EXPECT_EQ(manager->calls.size(), s.calls) << s.set;
    }
    slider->SetValueWithoutNotify(0.9f);
    EXPECT_EQ(manager->calls.size(), 4u);
}

TEST_F(CoreUI, RichTextCountsCharactersWithoutMarkup) {
    auto* t = w.FindPath("Canvas/Tutor")->Get<RichText>();
    EXPECT_EQ(t->CharacterCount(), 6);
    const struct {
        int visible;
        const char* shows;
    } rows[] = {{2, "Hi"}, {0, ""}, {3, "Hi "}, {6, "Hi you"}, {40, "Hi you"}, {-1, "Hi you"}};
    for (const auto& r : rows) {
        t->maxVisibleCharacters = r.visible;
        EXPECT_EQ(t->VisibleText(), r.shows) << r.visible;
    }
}

TEST_F(CoreUI, AnImagesFillStaysWithinZeroAndOne) {
    auto* bar = w.FindPath("Canvas/Bar")->Get<Image>();
    EXPECT_LE(bar->fillAmount(), 1.f) << "even as the scene gave it";
    const struct { float start, add, expect; } rows[] = {{0.3f, -0.5f, 0}, {0.8f, 0.5f, 1}, {0.25f, 0.5f, 0.75f}};
    for (const auto& r : rows) {
        bar->SetFillAmount(r.start);
        bar->SetFillAmount(bar->fillAmount() + r.add);
        EXPECT_FLOAT_EQ(bar->fillAmount(), r.expect);
    }
}

// ---- animation events ----

class CoreAnimator : public CoreWorld {
protected:
    Animator* anim = nullptr;
    SceneProbe *a = nullptr, *b = nullptr, *child = nullptr;
    void SetUp() override {
        ASSERT_TRUE(LoadScene(Json::parse(R"({"objects": [
            {"name": "Boss", "components": [
                {"type": "Animator", "controller": "core_boss.controller.json"},
                {"type": "CoreSceneProbe"}, {"type": "CoreGunner"}],
             "children": [{"name": "Arm", "components": [{"type": "CoreSceneProbe"}]}]}
        ]})")));
        GameObject* boss = w.FindPath("Boss");
        anim = boss->Get<Animator>();
        a = boss->GetByClass("CoreSceneProbe") ? static_cast<SceneProbe*>(boss->GetByClass("CoreSceneProbe")) : nullptr;
        b = static_cast<SceneProbe*>(boss->GetByClass("CoreGunner"));
        child = w.FindPath("Boss/Arm")->Get<SceneProbe>();
        ASSERT_TRUE(anim && a && b && child);
        ASSERT_EQ(anim->CurrentState(), "Idle");
    }
};

TEST_F(CoreAnimator, AnEventReachesEveryBehaviourOnItsObjectAndNoneOnAChild) {
    RunUntilGame(0.3); // the looping clip's event at 0.1
    ASSERT_EQ(a->calls.size(), 1u);
    ASSERT_EQ(b->calls.size(), 1u);
    EXPECT_EQ(a->calls[0], (std::pair<std::string, Value>{"Hit", 3}));
    EXPECT_EQ(b->calls[0], (std::pair<std::string, Value>{"Hit", 3}));
    EXPECT_TRUE(child->calls.empty());
    RunUntilGame(1.05); // once per loop: 0.1, 0.6
    EXPECT_EQ(a->calls.size(), 2u);
}

TEST_F(CoreAnimator, NoEventsWhilePausedOrHidden) {
    w.SetTimeScale(0);
    RunUntilReal(1);
    EXPECT_TRUE(a->calls.empty());
    w.SetTimeScale(1);
    anim->gameObject()->SetActive(false);
    RunUntilGame(1);
    EXPECT_TRUE(a->calls.empty());
    EXPECT_EQ(CountOf("Boss.Hit"), 0);
}

TEST_F(CoreAnimator, AnEventOnEntryReachesOnlyTheBehavioursThatHaveIt) {
    // the int "attack" 1 clip calls Volley at time 0, which only the gunner has
    anim->SetInteger("attack", 1);
    Frames(2);
    EXPECT_EQ(anim->CurrentState(), "Attack");
    EXPECT_EQ(Lines([](const std::string& s) { return s.ends_with(".Volley"); }),
              (std::vector<std::string>{"Boss.Volley"}));
    EXPECT_EQ(CountOf("Arm.Volley"), 0);
}

// A held pose is written every frame; when code turns or moves the object between frames, the
// next frame puts the pose back, even though the pose's own values did not change.
TEST_F(CoreWorld, AHeldPoseComesBackAfterCodeMovesTheObject) {
    ASSERT_TRUE(LoadScene(Json::parse(R"({"objects": [
        {"name": "Boss", "components": [{"type": "Animator", "controller": "core_pose.controller.json"}],
         "children": [{"name": "Arm"}]}]})")));
    GameObject* arm = w.FindPath("Boss/Arm");
    Frames(2);
    const Quat pose = arm->localRotation();
    const Vec3 at = arm->localPosition();
    EXPECT_NEAR(glm::dot(pose, EulerToQuat(Vec3(0, 90, 0))), 1.f, 1e-6f);
    EXPECT_NEAR(glm::distance(at, Vec3(1, 2, 3)), 0.f, 1e-5f);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        arm->SetLocalEulerAngles(Vec3(0, 0, 30));
        arm->SetLocalPosition(Vec3(0));
        Frames(1);
        EXPECT_NEAR(glm::dot(arm->localRotation(), pose), 1.f, 1e-6f);
        EXPECT_NEAR(glm::distance(arm->localPosition(), at), 0.f, 1e-5f);
        EXPECT_NEAR(glm::dot(arm->rotation(), pose), 1.f, 1e-6f) << "the world placement follows";
    }
}

// The animator keeps what it found for each track; an object that goes away and another of the
// same name that comes takes the pose, to the bit (single keys: the same values every frame), and
// the one gone is never written.
TEST_F(CoreWorld, AHeldPoseFindsTheObjectThatReplacesItsTarget) {
    ASSERT_TRUE(LoadScene(Json::parse(R"({"objects": [
        {"name": "Boss", "components": [{"type": "Animator", "controller": "core_hold.controller.json"}],
         "children": [{"name": "Arm"}]}]})")));
    GameObject* boss = w.FindPath("Boss");
    const Quat pose = glm::normalize(EulerToQuat(Vec3(0, 90, 0)));
    Frames(2);
    EXPECT_TRUE(w.FindPath("Boss/Arm")->localRotation() == pose);
    w.Destroy(w.FindPath("Boss/Arm"));
    Frames(2); // no target: nothing written
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        GameObject* arm = w.CreateObject("Arm", boss);
        arm->SetLocalEulerAngles(Vec3(0, 0, 30));
        Frames(1);
        EXPECT_TRUE(arm->localRotation() == pose);
        EXPECT_TRUE(arm->localPosition() == Vec3(1, 2, 3));
        arm->SetLocalEulerAngles(Vec3(0, 0, 30)); // turned by code: the pose comes back as it was
        Frames(1);
        EXPECT_TRUE(arm->localRotation() == pose);
        w.Destroy(arm);
        Frames(1);
    }
}

// What a colour or alpha track paints is kept per target, and must follow the target: a component
// added after the first write takes over as it would have from the start (an image before a mesh,
// a canvas group before an image), and an object that replaces the target is painted by what it has.
TEST_F(CoreWorld, AnimatedColourFollowsTheTargetsComponents) {
    ASSERT_TRUE(LoadScene(Json::parse(R"({"objects": [
        {"name": "Rig", "components": [{"type": "Animator", "controller": "core_paint.controller.json"}],
         "children": [{"name": "Body", "components": [{"type": "MeshRenderer"}]},
                      {"name": "Shade", "components": [{"type": "Image"}]}]}]})")));
    GameObject* rig = w.FindPath("Rig");
    GameObject* body = w.FindPath("Rig/Body");
    GameObject* shade = w.FindPath("Rig/Shade");
    const Color a{0.1f, 0.2f, 0.3f, 0.4f};
    const Color white{1, 1, 1, 1};
    Frames(1);
    EXPECT_EQ(body->Get<MeshRenderer>()->color, a);
    EXPECT_EQ(shade->Get<Image>()->color.a, 0.25f);

    auto* image = Add<Image>(body);
    body->Get<MeshRenderer>()->color = white;
    auto* group = Add<CanvasGroup>(shade);
    shade->Get<Image>()->color.a = 1;
    Frames(1);
    EXPECT_EQ(image->color, a) << "the image added later comes before the mesh";
    EXPECT_EQ(body->Get<MeshRenderer>()->color, white);
    EXPECT_EQ(group->alpha, 0.25f) << "the group added later comes before the image";
    EXPECT_EQ(shade->Get<Image>()->color.a, 1.f);

    w.Destroy(body);
    Frames(1);
    GameObject* again = w.CreateObject("Body", rig);
    auto* text = Add<Text>(again);
    Add<CanvasGroup>(again); // as many components as the one gone had
    Frames(1);
    EXPECT_EQ(text->color, a) << "the new object is painted by what it has";
    EXPECT_TRUE(again->localPosition() == Vec3(1, 2, 3));
}

// Two states whose clips share paths (in another order) keep to their own values as they take
// turns, a path that names nothing yet is picked up once something comes there, and a target
// replaced while the other clip plays is found by both.
TEST_F(CoreWorld, ClipsThatShareTargetsTakeTurns) {
    ASSERT_TRUE(LoadScene(Json::parse(R"({"objects": [
        {"name": "Rig", "components": [{"type": "Animator", "controller": "core_paint.controller.json"}],
         "children": [{"name": "Body", "components": [{"type": "MeshRenderer"}]}]}]})")));
    GameObject* rig = w.FindPath("Rig");
    auto* anim = rig->Get<Animator>();
    GameObject* body = w.FindPath("Rig/Body");
    const Vec3 atA(1, 2, 3), atB(4, 5, 6), lampAt(7, 8, 9);
    const Color colourA{0.1f, 0.2f, 0.3f, 0.4f}, colourB{0.5f, 0.6f, 0.7f, 0.8f};
    Frames(1);
    EXPECT_TRUE(body->localPosition() == atA);
    anim->SetBool("other", true);
    Frames(1);
    EXPECT_TRUE(body->localPosition() == atB);
    EXPECT_EQ(body->Get<MeshRenderer>()->color, colourB);
    GameObject* lamp = w.CreateObject("Lamp", rig);
    Frames(1);
    EXPECT_TRUE(lamp->localPosition() == lampAt) << "a target that comes later is found";

    w.Destroy(body);
    Frames(1);
    body = w.CreateObject("Body", rig);
    Add<MeshRenderer>(body);
    Frames(1);
    EXPECT_TRUE(body->localPosition() == atB);
    EXPECT_EQ(body->Get<MeshRenderer>()->color, colourB);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        anim->SetBool("other", false);
        Frames(1);
        EXPECT_EQ(anim->CurrentState(), "A");
        EXPECT_TRUE(body->localPosition() == atA);
        EXPECT_EQ(body->Get<MeshRenderer>()->color, colourA);
        lamp->SetLocalPosition(Vec3(0));
        anim->SetBool("other", true);
        Frames(1);
        EXPECT_TRUE(body->localPosition() == atB);
        EXPECT_TRUE(lamp->localPosition() == lampAt);
    }
}

} // namespace
} // namespace rf::coretest
