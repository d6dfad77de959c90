// Scene objects: the lifecycle hooks and when they run, activation, lookup by name, tag and path,
// delayed destroys, reparenting and copies of templates. Pools, effects and the stage flow are
// built on exactly these rules.
#include "core_fixture.hpp"
#include "platform/mathx.hpp"
#include "platform/random.hpp"

namespace rf::coretest {
namespace {

// A behaviour with fields of each kind a template's copy must carry over, and references that
// must point into the copy (or stay outside it).
class Linker : public Recorder {
public:
    ObjRef target;
    ObjRef outside;
    Ref<Linker> peer;
    std::vector<ObjRef> list;
    int count = 1;
    float speed = 2;
    std::string label = "x";
    Vec3 offset{0};
    bool flag = false;
    int shots = 0;
    void Shoot() {
        ++shots;
        Note(Tag("Shoot"));
    }
};
RF_CLASS_NAMED(Linker, "CoreLinker") {
    c.Field("target", &Linker::target)
        .Field("outside", &Linker::outside)
        .Field("peer", &Linker::peer)
        .Field("list", &Linker::list)
        .Field("count", &Linker::count)
        .Field("speed", &Linker::speed)
        .Field("label", &Linker::label)
        .Field("offset", &Linker::offset)
        .Field("flag", &Linker::flag)
        .Op("Shoot", &Linker::Shoot);
}

// What one behaviour needs of another, without naming the other's class; a behaviour that holds
// one through a field the data sets; and one that implements it beside Behaviour.
class Pinger {
public:
    virtual ~Pinger() = default;
    virtual int Ping() = 0;
};
class PingHolder : public Recorder {
public:
    Ref<Pinger> pinger;
};
RF_CLASS_NAMED(PingHolder, "CorePingHolder") { c.Field("pinger", &PingHolder::pinger); }
class PingAnswer : public Recorder, public Pinger {
public:
    int Ping() override { return 42; }
};
RF_CLASS_NAMED(PingAnswer, "CorePingAnswer") {}
// the same interface as its first base: its pointer lies before the behaviour's, not after
class PingFirst : public Pinger, public Recorder {
public:
    int Ping() override { return 7; }
};
RF_CLASS_NAMED(PingFirst, "CorePingFirst") {}

class CoreObjects : public CoreWorld {};

// ---- when the lifecycle hooks run ----

// Each row brings an object "A" (with a child "Kid") into play its own way; the hooks must come
// in the same counts and order: creation and enable at once, first-frame in the next frame.
struct HookCase {
    const char* name;
    // Builds the world; returns the object to activate, or nullptr when it starts active.
    std::function<GameObject*(CoreWorld&, World&)> build;
};

const Json kPair = Json::parse(R"({
    "name": "A", "components": [{"type": "CoreRecorder"}],
    "children": [{"name": "Kid", "components": [{"type": "CoreRecorder"}]}]
})");

class CoreObjectsHooks : public CoreObjects, public ::testing::WithParamInterface<HookCase> {};

TEST_P(CoreObjectsHooks, CreationEnableAndFirstFrameCountsAndOrder) {
    GameObject* toActivate = GetParam().build(*this, w);
    const std::vector<std::string> atOnce{"A.create", "A.enable", "Kid.create", "Kid.enable"};
    auto hooks = [] { return HookLines({"create", "enable", "start", "disable"}); };
    if (toActivate) {
        Frames(2);
        EXPECT_TRUE(hooks().empty()) << "hooks ran before the object was ever active";
        toActivate->SetActive(true);
    }
    EXPECT_EQ(hooks(), atOnce) << "creation and enable run inside the call that brings it in";
    Frames(1);
    auto all = atOnce;
    all.insert(all.end(), {"A.start", "Kid.start"});
    EXPECT_EQ(hooks(), all);
    // later frames: no hook again, and a hide and show gives one disable and one enable each
    GameObject* a = w.Find("A");
    ASSERT_NE(a, nullptr);
    Frames(2);
    a->SetActive(false);
    a->SetActive(true);
    Frames(2);
    all.insert(all.end(), {"A.disable", "Kid.disable", "A.enable", "Kid.enable"});
    EXPECT_EQ(hooks(), all);
    EXPECT_EQ(a->Get<Recorder>()->updates, 5);
}

INSTANTIATE_TEST_SUITE_P(
    CoreHowItComesIn, CoreObjectsHooks,
    ::testing::Values(
        HookCase{"ActiveAtSceneStart",
                 [](CoreWorld&, World& w) -> GameObject* {
                     std::string err;
                     EXPECT_TRUE(w.LoadSceneFromJson(Json{{"objects", {kPair}}}, "Test", 0, "test.json", err)) << err;
                     return nullptr;
                 }},
        HookCase{"InactiveAtSceneStartThenActivated",
                 [](CoreWorld&, World& w) -> GameObject* {
                     Json a = kPair;
                     a["active"] = false;
                     std::string err;
                     EXPECT_TRUE(w.LoadSceneFromJson(Json{{"objects", {a}}}, "Test", 0, "test.json", err)) << err;
                     return w.FindPath("A");
                 }},
        HookCase{"ActiveCopy",
                 [](CoreWorld&, World& w) -> GameObject* {
                     w.Instantiate(InlineTemplate(kPair), nullptr);
                     return nullptr;
                 }},
        HookCase{"InactiveCopyThenActivated",
                 [](CoreWorld&, World& w) -> GameObject* {
                     Json a = kPair;
                     a["active"] = false;
                     return w.Instantiate(InlineTemplate(a), w.CreateObject("Pool"));
                 }},
        HookCase{"CopyUnderAnInactiveParentThenParentActivated",
                 [](CoreWorld&, World& w) -> GameObject* {
                     GameObject* pool = w.CreateObject("Pool");
                     pool->SetActive(false);
                     w.Instantiate(InlineTemplate(kPair), pool);
                     return pool;
                 }},
        HookCase{"BuiltByHandWhileHidden",
                 [](CoreWorld& f, World& w) -> GameObject* {
                     GameObject* a = w.CreateObject("A");
                     a->SetActive(false);
                     w.AddComponent<Recorder>(a);
                     w.AddComponent<Recorder>(w.CreateObject("Kid", a));
                     return a;
                 }}),
    [](const ::testing::TestParamInfo<HookCase>& i) { return std::string(i.param.name); });

TEST_F(CoreObjects, SceneStartRunsEveryCreationAndEnableBeforeAnyFirstFrame) {
    // The save record is loaded on creation and read by the menu before its first frame.
    ASSERT_TRUE(LoadScene(Json::parse(R"({"objects": [
        {"name": "Menu", "components": [{"type": "CoreRecorder"}]},
        {"name": "Save", "components": [{"type": "CoreRecorder"}, {"type": "CoreRecorder", "enabled": false}],
         "children": [{"name": "Hidden", "active": false, "components": [{"type": "CoreRecorder"}]}]}
    ]})")));
    Frames(1);
    EXPECT_EQ(HookLines({"create", "enable", "start"}),
              (std::vector<std::string>{"Menu.create", "Menu.enable", "Save.create", "Save.enable", "Save.create",
                                        "Menu.start", "Save.start"}));
    // the disabled one gets its enable and first frame when it is enabled
    auto comps = w.FindPath("Save")->GetAll<Recorder>();
    ASSERT_EQ(comps.size(), 2u);
    Journal().clear();
    comps[1]->SetEnabled(true);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Save.enable"}));
    Frames(1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Save.enable", "Save.start"}));
    EXPECT_EQ(comps[1]->updates, 1);
}

TEST_F(CoreObjects, EnableAndDisableHooksRunOncePerTransition) {
    GameObject* holder = w.CreateObject("Holder");
    auto* h = Add<Recorder>(holder);
    auto* b = Add<Recorder>(w.CreateObject("Bullet", holder));
    Journal().clear();

    h->SetEnabled(false);
    h->SetEnabled(false); // already disabled: nothing
    h->SetEnabled(true);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Holder.disable", "Holder.enable"}));

    // "deactivate the holder and the bullet": the bullet's disable hook runs once
    Journal().clear();
    holder->SetActive(false);
    b->gameObject()->SetActive(false);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Holder.disable", "Bullet.disable"}));

    // a behaviour disabled while its object is hidden gets no hook, now or when shown
    Journal().clear();
    h->SetEnabled(false);
    holder->SetActive(true);
    EXPECT_TRUE(Lines().empty());
    b->gameObject()->SetActive(true);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Bullet.enable"}));
}

TEST_F(CoreObjects, EnableHookSeesWhatWasSetJustBeforeActivation) {
    // "put it at p, then activate it": the effect's enable hook reads its new place
    GameObject* fx = MakeInactive("Effect");
    auto* r = Add<Recorder>(fx);
    Vec3 seen{-1};
    r->onEnable = [&](Recorder& self) { seen = self.gameObject()->position(); };
    fx->SetPosition(Vec3(3, 4, 5));
    fx->SetActive(true);
    EXPECT_EQ(seen, Vec3(3, 4, 5));
}

TEST_F(CoreObjects, ACreationHookThatHidesItsObjectStopsTheRest) {
    GameObject* a = MakeInactive("A");
    auto* first = Add<Recorder>(a);
    Add<Recorder>(a);
    Add<Recorder>(w.CreateObject("Kid", a));
    first->onCreate = [](Recorder& self) { self.gameObject()->SetActive(false); };
    a->SetActive(true);
    EXPECT_EQ(HookLines({"create", "enable", "disable"}), (std::vector<std::string>{"A.create"}));
    EXPECT_FALSE(a->activeInHierarchy());
    Frames(1);
    EXPECT_EQ(CountOf("A.start"), 0);
}

// ---- lookup ----

TEST_F(CoreObjects, FindByNameAndTagSeeOnlyActiveObjectsInSceneOrder) {
    ASSERT_TRUE(LoadScene(Json::parse(R"({"objects": [
        {"name": "Canvas", "children": [
            {"name": "ControlUI", "active": false, "children": [{"name": "ButHealth", "tag": "Button"}]},
            {"name": "GameManager", "tag": "Manager"}]},
        {"name": "GameManager", "tag": "Manager"},
        {"name": "Drone", "active": false, "tag": "Player"}
    ]})")));
    GameObject* first = w.FindPath("Canvas/GameManager");
    EXPECT_EQ(w.Find("GameManager"), first);
    EXPECT_EQ(w.FindWithTag("Manager"), first);
    EXPECT_EQ(w.FindAllWithTag("Manager").size(), 2u);
    EXPECT_EQ(w.Find("Drone"), nullptr);
    EXPECT_EQ(w.FindWithTag("Player"), nullptr);
    EXPECT_EQ(w.Find("ButHealth"), nullptr); // active itself, but under a hidden parent

    // path lookup finds hidden ones, from the roots and from an object
    GameObject* control = w.FindPath("Canvas/ControlUI");
    ASSERT_NE(control, nullptr);
    EXPECT_NE(w.FindPath("Canvas/ControlUI/ButHealth"), nullptr);
    EXPECT_EQ(w.FindPath("Canvas")->FindPath("ControlUI/ButHealth"), control->child(0));
    EXPECT_EQ(w.FindPath("Canvas/Nope/ButHealth"), nullptr);

    w.FindPath("Drone")->SetActive(true);
    control->SetActive(true);
    EXPECT_EQ(w.Find("Drone"), w.FindPath("Drone"));
    EXPECT_EQ(w.FindWithTag("Player"), w.FindPath("Drone"));
    EXPECT_EQ(w.Find("ButHealth"), control->child(0));
}

// ---- destroy after a delay ----

TEST_F(CoreObjects, DestroyAfterOneSecondGoesAtTheEndOfTheFrameThatPassesIt) {
    GameObject* o = w.CreateObject("Shot");
    auto* l = Add<Linker>(o);
    GameObject* kid = w.CreateObject("Trail", o);
    ObjRef ref = o, kidRef = kid;
    l->Schedule("Shoot", 1.5f);
    bool sawItInItsLastFrame = false;
    l->onUpdate = [&](Recorder&) { sawItInItsLastFrame = CurrentWorld().time().gameTime >= 1.0 - 1e-9; };
    w.Destroy(o, 1);

    while (w.time().gameTime < 1.0 - 1e-6) {
        EXPECT_TRUE(ref) << "gone early, at " << w.time().gameTime;
        w.Frame(kFrame);
    }
    // this frame passed 1 s: its hooks still ran, and at its end the object went with its subtree
    EXPECT_TRUE(sawItInItsLastFrame);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(kidRef);
    EXPECT_EQ(w.roots().size(), 0u);
    RunUntilGame(2);
    EXPECT_EQ(CountOf("Shot.Shoot"), 0);
}

TEST_F(CoreObjects, ReferencesToADestroyedObjectReadAsNotSetAndTheSlotIsReused) {
    GameObject* a = w.CreateObject("A");
    auto* l = Add<Linker>(a);
    Ref<Linker> lr = l;
    ObjRef ar = a;
    w.Destroy(a);
    Frames(1);
    EXPECT_FALSE(ar);
    EXPECT_FALSE(lr);
    GameObject* b = w.CreateObject("B"); // may take the freed slot: old handles must not see it
    Add<Linker>(b);
    EXPECT_FALSE(ar);
    EXPECT_FALSE(lr);
    EXPECT_EQ(ar.get(), nullptr);
}

TEST_F(CoreObjects, AReferenceThroughAnInterfaceFindsTheComponentThatImplementsIt) {
    // the implementer sits behind another component, and Recorder comes before Pinger in its bases
    const Json scene = Json::parse(R"({"objects": [
        {"name": "Hud", "components": [{"type": "CoreRecorder"}, {"type": "CorePingAnswer"}]},
        {"name": "Ship", "components": [{"type": "CorePingHolder", "pinger": {"ref": "Hud"}}]}]})");
    ASSERT_TRUE(LoadScene(scene));
    auto* holder = w.FindPath("Ship")->Get<PingHolder>();
    auto* answer = w.FindPath("Hud")->Get<PingAnswer>();
    ASSERT_TRUE(holder && answer);
    ASSERT_TRUE(holder->pinger);
    EXPECT_EQ(holder->pinger.get(), static_cast<Pinger*>(answer));
    EXPECT_EQ(holder->pinger->Ping(), 42);
    Ref<Pinger> fromCode = static_cast<Pinger*>(answer);
    EXPECT_EQ(fromCode.get(), holder->pinger.get());
    EXPECT_EQ(fromCode.gameObject(), answer->gameObject());
    w.Destroy(answer->gameObject());
    Frames(1);
    EXPECT_FALSE(holder->pinger);
    EXPECT_FALSE(fromCode);

    // an object that carries nothing implementing it is a data fault, named at load
    std::string err;
    EXPECT_FALSE(LoadScene(Json::parse(R"({"objects": [{"name": "Bare", "components": [{"type": "CoreRecorder"}]},
        {"name": "Ship", "components": [{"type": "CorePingHolder", "pinger": {"ref": "Bare"}}]}]})"),
                           &err, "Wired.json"));
    EXPECT_NE(err.find("Wired.json"), std::string::npos) << err;
    EXPECT_NE(err.find("pinger"), std::string::npos) << err;
    EXPECT_NE(err.find("no component of the referenced kind"), std::string::npos) << err;
}

// Component lookups learn per class whether it is the kind asked for: each answer, asked first
// and asked again, must be what a cast of each component says, for a base class, a class, and an
// interface that sits behind another base (its pointer adjusted).
TEST_F(CoreObjects, ComponentLookupsByKindAgreeWithTheCastEveryTime) {
    GameObject* plain = w.CreateObject("Plain");
    Add<Recorder>(plain);
    GameObject* linked = w.CreateObject("Linked");
    Add<Recorder>(linked);
    Add<Linker>(linked);
    GameObject* pinging = w.CreateObject("Pinging");
    Add<PingAnswer>(pinging);
    Add<Linker>(pinging);
    GameObject* pingingFirst = w.CreateObject("PingingFirst");
    Add<Linker>(pingingFirst);
    Add<PingFirst>(pingingFirst);
    auto expect = [](GameObject* o, auto* want, const char* what) {
        using T = std::remove_pointer_t<decltype(want)>;
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(o->Get<T>(), want) << o->name() << " " << what << " round " << round;
            std::vector<T*> all;
            for (auto& c : o->components())
                if (auto* t = dynamic_cast<T*>(c.get())) all.push_back(t);
            EXPECT_EQ(o->GetAll<T>(), all) << o->name() << " " << what << " round " << round;
        }
    };
    for (GameObject* o : {plain, linked, pinging, pingingFirst, pinging, pingingFirst}) {
        auto first = [&]<class T>(T*) -> T* {
            for (auto& c : o->components())
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
            return nullptr;
        };
        expect(o, first(static_cast<Linker*>(nullptr)), "Linker");
        expect(o, first(static_cast<Pinger*>(nullptr)), "Pinger");
        expect(o, first(static_cast<Recorder*>(nullptr)), "Recorder");
        expect(o, first(static_cast<PingAnswer*>(nullptr)), "PingAnswer");
    }
    ASSERT_NE(pinging->Get<Pinger>(), nullptr);
    EXPECT_EQ(pinging->Get<Pinger>()->Ping(), 42);
    EXPECT_EQ(pingingFirst->Get<Pinger>()->Ping(), 7);
    EXPECT_EQ(pinging->Get<Pinger>()->Ping(), 42) << "each class keeps its own place of the interface";
    EXPECT_EQ(linked->Get<Pinger>(), nullptr);
}

// Angles read back are remembered for the rotation they came from: asked in turn for the local
// and the world rotation, and again after every kind of turn, they are always the fresh answer.
TEST_F(CoreObjects, EulerAnglesReadBackFollowEveryTurn) {
    GameObject* parent = w.CreateObject("Parent");
    GameObject* o = w.CreateObject("Child", parent);
    parent->SetLocalEulerAngles(Vec3(0, 40, 0));
    o->SetLocalEulerAngles(Vec3(10, 0, 0));
    auto near = [](Vec3 a, Vec3 b) { return glm::distance(a, b) < 1e-3f; };
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(near(o->localEulerAngles(), Vec3(10, 0, 0))) << i;
        EXPECT_TRUE(near(o->eulerAngles(), QuatToEuler(o->rotation()))) << i;
    }
    o->Rotate(Vec3(0, 0, 25));
    EXPECT_TRUE(near(o->localEulerAngles(), QuatToEuler(o->localRotation())));
    parent->SetLocalEulerAngles(Vec3(0, -70, 0)); // the child's world turn changes, its local one not
    EXPECT_TRUE(near(o->eulerAngles(), QuatToEuler(o->rotation())));
    EXPECT_TRUE(near(o->eulerAngles(), QuatToEuler(parent->rotation() * o->localRotation())));
    o->SetRotation(Quat(1, 0, 0, 0));
    EXPECT_TRUE(near(o->eulerAngles(), Vec3(0)));
}

// ---- reparenting ----

struct ReparentCase {
    const char* name;
    Vec3 fromPos, fromEuler;
    float fromScale;
    Vec3 toPos, toEuler;
    float toScale;
    float tolerance = 1e-5f; // out along the stage, floats themselves are 1.5e-5 apart
};
class CoreObjectsReparent : public CoreObjects, public ::testing::WithParamInterface<ReparentCase> {};

void ExpectSamePlacement(const GameObject* o, Vec3 pos, Quat rot, float tol, const char* when) {
    SCOPED_TRACE(when);
    const Vec3 p = o->position();
    EXPECT_NEAR(p.x, pos.x, tol);
    EXPECT_NEAR(p.y, pos.y, tol);
    EXPECT_NEAR(p.z, pos.z, tol);
    for (const Vec3 axis : {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)}) {
        const Vec3 a = o->rotation() * axis, b = rot * axis;
        EXPECT_NEAR(glm::length(a - b), 0, 1e-5);
    }
}

TEST_P(CoreObjectsReparent, KeepsWorldPositionAndRotation) {
    // The ground drones move under the boss's sound object "keeping world positions", and back.
    const ReparentCase& c = GetParam();
    GameObject* from = w.CreateObject("From");
    from->SetPosition(c.fromPos);
    from->SetEulerAngles(c.fromEuler);
    from->SetLocalScale(Vec3(c.fromScale));
    GameObject* grand = w.CreateObject("Grand");
    grand->SetPosition(Vec3(1, -2, 3));
    grand->SetEulerAngles(Vec3(0, 90, 0));
    GameObject* to = w.CreateObject("To", grand);
    to->SetPosition(c.toPos);
    to->SetEulerAngles(c.toEuler);
    to->SetLocalScale(Vec3(c.toScale));

    GameObject* drone = w.CreateObject("Drone", from);
    drone->SetLocalPosition(Vec3(2, 0.5f, -4));
    drone->SetLocalEulerAngles(Vec3(10, 20, 30));
    GameObject* gun = w.CreateObject("Gun", drone);
    gun->SetLocalPosition(Vec3(0, 1, 2));
    const Vec3 pos = drone->position(), gunPos = gun->position();
    const Quat rot = drone->rotation(), gunRot = gun->rotation();

    drone->SetParent(to);
    EXPECT_EQ(drone->parent(), to);
    EXPECT_EQ(to->child(to->childCount() - 1), drone);
    ExpectSamePlacement(drone, pos, rot, c.tolerance, "under the new parent");
    ExpectSamePlacement(gun, gunPos, gunRot, c.tolerance, "its child follows");
    drone->SetParent(from);
    ExpectSamePlacement(drone, pos, rot, c.tolerance, "moved back");
    drone->SetParent(nullptr);
    ExpectSamePlacement(drone, pos, rot, c.tolerance, "as a root");
    ExpectSamePlacement(gun, gunPos, gunRot, c.tolerance, "its child, after all three moves");
}

INSTANTIATE_TEST_SUITE_P(
    CoreParents, CoreObjectsReparent,
    ::testing::Values(ReparentCase{"Translated", Vec3(5, 0, 0), Vec3(0), 1, Vec3(0, 0, 10), Vec3(0), 1},
                      ReparentCase{"Rotated", Vec3(0), Vec3(30, 45, 60), 1, Vec3(0), Vec3(-20, 170, 5), 1},
                      ReparentCase{"RotatedAndMoved", Vec3(3, -1, 7), Vec3(0, 0, 90), 1, Vec3(-4, 2, 13.5f),
                                   Vec3(80, 10, 0), 1},
                      ReparentCase{"FarAlongTheStage", Vec3(3, -1, 175), Vec3(0, 0, 90), 1, Vec3(-4, 2, 135),
                                   Vec3(80, 10, 0), 1, 2e-4f},
                      ReparentCase{"Scaled", Vec3(1, 2, 3), Vec3(0, 45, 0), 2, Vec3(-1, 0, 4), Vec3(15, 0, 0), 0.5f}),
    [](const ::testing::TestParamInfo<ReparentCase>& i) { return std::string(i.param.name); });

TEST_F(CoreObjects, ReparentUnderAHiddenParentHidesAndBackShows) {
    GameObject* hidden = MakeInactive("Hidden");
    auto* r = Add<Recorder>(w.CreateObject("Drone"));
    r->gameObject()->SetParent(hidden);
    r->gameObject()->SetParent(nullptr);
    EXPECT_EQ(HookLines({"disable", "enable"}),
              (std::vector<std::string>{"Drone.enable", "Drone.disable", "Drone.enable"}));
}

// ---- copies of templates ----

const Json kBullet = Json::parse(R"({
    "name": "Bullet", "tag": "Bullet_Boss_1", "active": false,
    "position": [0, 0, 2], "rotation": [0, 90, 0], "scale": 0.5,
    "components": [
        {"type": "SphereCollider", "radius": 0.25},
        {"type": "CoreLinker", "target": {"ref": "Model/Tip"}, "peer": {"ref": "Model"},
         "list": [{"ref": ""}, {"ref": "Model"}], "outside": {"ref": "/Stage"},
         "count": 7, "speed": 1.5, "label": "slow", "offset": [1, 2, 3], "flag": true}],
    "children": [
        {"name": "Model", "components": [{"type": "CoreLinker", "enabled": false}],
         "children": [{"name": "Tip", "active": false}]}]
})");

TEST_F(CoreObjects, CopiesOfAnInactiveTemplateAreInactiveAndFree) {
    GameObject* pool = w.CreateObject("Pool");
    w.CreateObject("Stage");
    for (int i = 0; i < 3; ++i) {
        GameObject* c = w.Instantiate(InlineTemplate(kBullet), pool);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(pool->child(i), c) << "each copy is the last child";
        EXPECT_FALSE(c->activeSelf());
        EXPECT_FALSE(c->activeInHierarchy());
        EXPECT_EQ(c->name(), "Bullet");
        EXPECT_EQ(c->tag(), "Bullet_Boss_1");
    }
    EXPECT_TRUE(Lines().empty()) << "an inactive copy runs no hook";
    // "free": the first inactive child of the pool
    GameObject* firstFree = nullptr;
    for (GameObject* c : pool->children())
        if (!c->activeSelf()) {
            firstFree = c;
            break;
        }
    EXPECT_EQ(firstFree, pool->child(0));
    EXPECT_EQ(w.Find("Bullet"), nullptr);
}

TEST_F(CoreObjects, ACopyKeepsTheTemplatesStateAndPointsIntoItself) {
    GameObject* stage = w.CreateObject("Stage");
    GameObject* pool = w.CreateObject("Pool");
    pool->SetPosition(Vec3(10, 0, 0));
    GameObject* a = w.Instantiate(InlineTemplate(kBullet), pool);
    GameObject* b = w.Instantiate(InlineTemplate(kBullet), pool);
    ASSERT_TRUE(a && b);
    for (GameObject* c : {a, b}) {
        SCOPED_TRACE(c == a ? "first copy" : "second copy");
        // local placement of the template
        EXPECT_EQ(c->localPosition(), Vec3(0, 0, 2));
        EXPECT_NEAR(c->localEulerAngles().y, 90, 1e-3);
        EXPECT_EQ(c->localScale(), Vec3(0.5f));
        EXPECT_NEAR(glm::length(c->position() - Vec3(10, 0, 2)), 0, 1e-5);
        // fields and flags
        auto* l = c->Get<Linker>();
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->count, 7);
        EXPECT_EQ(l->speed, 1.5f);
        EXPECT_EQ(l->label, "slow");
        EXPECT_EQ(l->offset, Vec3(1, 2, 3));
        EXPECT_TRUE(l->flag);
        ASSERT_NE(c->Get<SphereCollider>(), nullptr);
        EXPECT_EQ(c->Get<SphereCollider>()->radius, 0.25f);
        GameObject* model = c->FindPath("Model");
        ASSERT_NE(model, nullptr);
        EXPECT_FALSE(model->Get<Linker>()->enabled());
        EXPECT_FALSE(c->FindPath("Model/Tip")->activeSelf());
        // references inside the copy point into it; the one outside stays
        EXPECT_EQ(l->target.get(), c->FindPath("Model/Tip"));
        EXPECT_EQ(l->peer.get(), model->Get<Linker>());
        ASSERT_EQ(l->list.size(), 2u);
        EXPECT_EQ(l->list[0].get(), c);
        EXPECT_EQ(l->list[1].get(), model);
        EXPECT_EQ(l->outside.get(), stage);
    }
    // shown, a copy runs its hooks; the other stays as it was
    a->SetActive(true);
    EXPECT_EQ(HookLines({"create", "enable"}),
              (std::vector<std::string>{"Bullet.create", "Bullet.enable", "Model.create"}));
}

TEST_F(CoreObjects, ACopyWithABadReferenceGivesNothingAndLeavesNoObject) {
    w.CreateObject("Stage");
    GameObject* pool = w.CreateObject("Pool");
    Json bad = kBullet;
    bad["components"][1]["target"] = Json{{"ref", "Model/Nope"}};
    EXPECT_EQ(w.Instantiate(InlineTemplate(bad), pool), nullptr);
    EXPECT_EQ(pool->childCount(), 0);
    EXPECT_TRUE(LogContains("Model/Nope"));
    EXPECT_EQ(w.Instantiate(TemplateRef{}, pool), nullptr);
}

// The log prints info and up unless asked for more; a debug line is kept back, even once-only
// lines, which print once the level is widened.
TEST_F(CoreObjects, TheLogKeepsBackLinesBelowTheLevelShown) {
    ASSERT_EQ(ShownLogLevel(), LogLevel::Info);
    Log(LogLevel::Debug, "a debug line");
    LogOnce(LogLevel::Debug, "a once-only debug line");
    Log(LogLevel::Info, "an info line");
    Log("a line without a level");
    Log(LogLevel::Error, "an error line");
    EXPECT_EQ(CapturedLog(), (std::vector<std::string>{"an info line", "a line without a level", "an error line"}));
    ClearCapturedLog();
    SetLogLevel(LogLevel::Debug);
    LogOnce(LogLevel::Debug, "a once-only debug line");
    LogOnce(LogLevel::Debug, "a once-only debug line");
    SetLogLevel(LogLevel::Error);
    Log("a line without a level");
    Log(LogLevel::Error, "an error line");
    SetLogLevel(LogLevel::Info);
    EXPECT_EQ(CapturedLog(), (std::vector<std::string>{"a once-only debug line", "an error line"}));

    LogLevel level = LogLevel::Info;
    for (auto [name, want] : {std::pair{"error", LogLevel::Error}, std::pair{"warning", LogLevel::Warning},
                              std::pair{"info", LogLevel::Info}, std::pair{"debug", LogLevel::Debug}}) {
        EXPECT_TRUE(ParseLogLevel(name, level)) << name;
        EXPECT_EQ(level, want) << name;
    }
    for (const char* bad : {"", "DEBUG", "verbose", "debug "}) EXPECT_FALSE(ParseLogLevel(bad, level)) << bad;
}

// A renderer's bounds are looked up once per mesh: they follow a change of mesh and of the source
// of model bounds, never a stale answer.
TEST_F(CoreObjects, MeshBoundsFollowTheMeshAndTheirSource) {
    GameObject* o = w.CreateObject("Piece");
    o->SetPosition(Vec3(0, 0, 10));
    auto* r = Add<MeshRenderer>(o);
    EXPECT_EQ(r->WorldBounds().max.z, 10.5f);
    r->mesh.name = "capsule";
    EXPECT_EQ(r->LocalBounds().max.y, 1.f);
    r->mesh.name = "road_long";
    SetMeshBoundsProvider(+[](const std::string& mesh, Bounds& out) {
        if (mesh != "road_long") return false;
        out = {Vec3(-4, 0, 0), Vec3(4, 1, 30)};
        return true;
    });
    EXPECT_EQ(r->WorldBounds().max.z, 40.f);
    SetMeshBoundsProvider(nullptr);
    EXPECT_EQ(r->WorldBounds().max.z, 10.5f) << "unknown to the primitives: a unit cube";
    o->SetPosition(Vec3(0, 0, 20));
    EXPECT_EQ(r->WorldBounds().max.z, 20.5f);
    // The far end alone, moved only and turned or scaled, agrees with the corners to the bit.
    for (Vec3 euler : {Vec3(0), Vec3(0, 30, 0), Vec3(10, 0, 5)})
        for (float scale : {1.f, 0.3f})
            for (float z : {0.1f, -7.77f, 1234.567f}) {
                o->SetPosition(Vec3(0.3f, -1, z));
                o->SetLocalEulerAngles(euler);
                o->SetLocalScale(Vec3(scale));
                EXPECT_EQ(r->WorldMaxZ(), r->WorldBounds().max.z) << z << " " << scale;
            }
}

// The far end keeps what it can between calls while the piece is only moved; a turn or scale of
// a parent, a new mesh, or new bounds from the source must still give the corners' answer.
TEST_F(CoreObjects, TheFarEndFollowsEveryChangeThatMovesTheCorners) {
    GameObject* road = w.CreateObject("Road");
    GameObject* piece = w.CreateObject("Piece", road);
    GameObject* part = w.CreateObject("Surface", piece);
    part->SetLocalEulerAngles(Vec3(0, 90, 0));
    part->SetLocalScale(Vec3(2, 1, 3));
    auto* r = Add<MeshRenderer>(part);
    Random rng(7);
    auto check = [&](const char* what) {
        for (int i = 0; i < 20; ++i) {
            piece->SetLocalPosition(Vec3(rng.Range(-5.f, 5.f), 0, rng.Range(-500.f, 500.f)));
            ASSERT_EQ(r->WorldMaxZ(), r->WorldBounds().max.z) << what << " " << i;
        }
    };
    check("moved only");
    road->SetLocalEulerAngles(Vec3(0, 0, 15));
    check("the road turned about its length");
    road->SetLocalEulerAngles(Vec3(0, 20, 0));
    check("the road turned across");
    road->SetLocalScale(Vec3(1, 1, 0.5f));
    check("the road scaled");
    r->mesh.name = "capsule";
    check("another mesh");
    r->mesh.name = "road_long";
    SetMeshBoundsProvider(+[](const std::string& mesh, Bounds& out) {
        if (mesh != "road_long") return false;
        out = {Vec3(-4, 0, -2), Vec3(4, 1, 30)};
        return true;
    });
    check("bounds from the model source");
    SetMeshBoundsProvider(nullptr);
    check("the source gone");
}

// A reader that keeps what it worked out from an object (a road piece's reach) trusts an unmoved
// change count to mean an untouched object: every write of the placement, every change of activity
// and of a component's enabled flag must move it, down every path the engine has for the write.
TEST_F(CoreObjects, ChangeCountsMoveWithEveryWriteThatCanMoveOrShowAPart) {
    struct Case {
        const char* what;
        std::function<void(GameObject* piece, GameObject* part)> write;
        bool ofList = false; // the piece's list of children rather than the part
    };
    const std::vector<Case> cases = {
        {"local position", [](GameObject*, GameObject* o) { o->SetLocalPosition(Vec3(0, 0, 3)); }},
        {"local rotation", [](GameObject*, GameObject* o) { o->SetLocalEulerAngles(Vec3(0, 30, 0)); }},
        {"local scale", [](GameObject*, GameObject* o) { o->SetLocalScale(Vec3(1, 1, 2)); }},
        {"world position", [](GameObject*, GameObject* o) { o->SetPosition(Vec3(0, 0, 3)); }},
        {"world rotation", [](GameObject*, GameObject* o) { o->SetEulerAngles(Vec3(0, 0, 30)); }},
        {"turned about an axis", [](GameObject*, GameObject* o) { o->RotateAxis(Vec3(0, 0, 1), 20, Space::World); }},
        {"moved while placed (a projectile's step)",
         [](GameObject*, GameObject* o) {
             o->position();
             o->Translate(Vec3(0, 0, 1));
         }},
        {"moved while placed, with a child",
         [](GameObject*, GameObject* o) {
             o->world().CreateObject("Kid", o);
             o->position();
             o->Translate(Vec3(0, 0, 1));
         }},
        {"moved unplaced", [](GameObject*, GameObject* o) { o->Translate(Vec3(0, 0, 1)); }},
        {"moved along world axes", [](GameObject*, GameObject* o) { o->Translate(Vec3(0, 0, 1), Space::World); }},
        {"moved when turned",
         [](GameObject*, GameObject* o) {
             o->SetLocalEulerAngles(Vec3(0, 90, 0));
             const uint32_t before = o->changes();
             o->Translate(Vec3(0, 0, 1));
             EXPECT_NE(o->changes(), before) << "the turned part's move itself";
         }},
        {"switched off", [](GameObject*, GameObject* o) { o->SetActive(false); }},
        {"its piece switched off", [](GameObject* p, GameObject*) { p->SetActive(false); }},
        {"its renderer off", [](GameObject*, GameObject* o) { o->Get<MeshRenderer>()->SetEnabled(false); }},
        {"moved to another parent", [](GameObject*, GameObject* o) { o->SetParent(nullptr); }},
        {"a child added", [](GameObject* p, GameObject*) { p->world().CreateObject("Ramp", p); }, true},
        {"a child taken away", [](GameObject*, GameObject* o) { o->SetParent(nullptr); }, true},
        {"a child brought in", [](GameObject* p, GameObject*) { p->world().CreateObject("Ramp")->SetParent(p); }, true},
        {"the children reordered", [](GameObject* p, GameObject*) { p->child(0)->SetAsLastSibling(); }, true},
        {"a child destroyed",
         [](GameObject*, GameObject* o) {
             o->world().Destroy(o);
             o->world().Frame(kFrame);
         },
         true},
    };
    for (const Case& c : cases) {
        w.ClearScene();
        GameObject* road = w.CreateObject("Road");
        GameObject* piece = w.CreateObject("Piece", road);
        GameObject* part = w.CreateObject("Surface", piece);
        w.CreateObject("Kerb", piece);
        Add<MeshRenderer>(part);
        Frames(1);
        const uint32_t before = c.ofList ? piece->childListChanges() : part->changes();
        c.write(piece, part);
        EXPECT_NE(c.ofList ? piece->childListChanges() : part->changes(), before) << c.what;
    }
    const uint32_t made = Behaviour::madeCount();
    Add<MeshRenderer>(w.CreateObject("Other"));
    EXPECT_NE(Behaviour::madeCount(), made) << "a component added anywhere";
}

// Each test runs in its own process under ctest, so here no world has been made yet: the engine's
// classes must come with the registry itself, whatever the linker kept.
TEST(CoreRegistry, EngineClassesAreThereBeforeAnyWorld) {
    for (const char* name : {"BoxCollider", "SphereCollider", "Camera", "Light", "MeshRenderer", "Animator", "Canvas",
                             "Image", "RichText", "Slider", "OnScreenStick", "OnScreenButton"})
        EXPECT_NE(Registry::Get().Find(name), nullptr) << name;
    const ClassInfo* rich = Registry::Get().Find("RichText");
    ASSERT_NE(rich, nullptr);
    EXPECT_NE(rich->FindField("text"), nullptr) << "fields of the base class it inherits";
    EXPECT_EQ(Registry::Get().FindByType(typeid(OnScreenButton)), Registry::Get().Find("OnScreenButton"));
}

} // namespace
} // namespace rf::coretest
