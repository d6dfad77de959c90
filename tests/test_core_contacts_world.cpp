// Trigger contacts through colliders on scene objects: enter, stay and exit as the game's hit
// volumes, lasers and pickups see them, and what activation, collider switches and the handlers
// themselves do to the events of a step. Frames of 0.02 s make one physics step each.
#include "core_fixture.hpp"

namespace rf::coretest {
namespace {

constexpr double kStep = 0.02;

// Journals "<self>.<kind>:<other>" for every contact event and runs optional actions.
class Toucher : public Recorder {
public:
    std::function<void(Toucher&, GameObject*)> onEnter, onStay;
    void OnContactEnter(GameObject* o) override {
        Note(Tag("enter:" + o->name()));
        if (onEnter) onEnter(*this, o);
    }
    void OnContactStay(GameObject* o) override {
        Note(Tag("stay:" + o->name()));
        if (onStay) onStay(*this, o);
    }
    void OnContactExit(GameObject* o) override { Note(Tag("exit:" + o->name())); }
};
RF_CLASS_NAMED(Toucher, "CoreToucher") {}

// Moves its object along x each physics step or each frame.
class Mover : public Behaviour {
public:
    bool perFrame = false;
    float dx = 0.25f;
    void OnFixedStep() override {
        if (!perFrame) gameObject()->Translate(Vec3(dx, 0, 0), Space::World);
    }
    void OnUpdate() override {
        if (perFrame) gameObject()->Translate(Vec3(dx, 0, 0), Space::World);
    }
};
RF_CLASS_NAMED(Mover, "CoreMover") {}

class CoreContacts : public CoreWorld {
protected:
    GameObject* Box(std::string name, Vec3 pos, Vec3 size = Vec3(2), GameObject* parent = nullptr) {
        GameObject* o = w.CreateObject(std::move(name), parent);
        o->SetPosition(pos);
        Add<BoxCollider>(o)->size = size;
        Add<Toucher>(o);
        return o;
    }
    GameObject* Ball(std::string name, Vec3 pos, float radius = 0.5f) {
        GameObject* o = w.CreateObject(std::move(name));
        o->SetPosition(pos);
        Add<SphereCollider>(o)->radius = radius;
        Add<Toucher>(o);
        return o;
    }
    void Steps(int n) { Frames(n, kStep); }
    static std::vector<std::string> Contacts() {
        return Lines([](const std::string& s) {
            return s.find(".enter:") != std::string::npos || s.find(".stay:") != std::string::npos ||
                   s.find(".exit:") != std::string::npos;
        });
    }
};

// ---- enter, stay, exit ----

class CoreContactsCrossing : public CoreContacts, public ::testing::WithParamInterface<bool> {};

TEST_P(CoreContactsCrossing, SphereCrossingABox) {
    // A box with half size 1 at the origin, a ball of radius 0.5 from x = -3 in steps of 0.25:
    // it touches from x = -1.5 to x = 1.5, 13 steps, whoever moves it.
    GameObject* box = Box("Box", Vec3(0));
    Add<Toucher>(box); // a second behaviour on the box hears the same
    Add<Toucher>(w.CreateObject("BoxChild", box));
    GameObject* ball = Ball("Ball", Vec3(-3, 0, 0));
    Add<Mover>(ball)->perFrame = GetParam();
    Steps(40);
    EXPECT_EQ(CountOf("Ball.enter:Box"), 1);
    EXPECT_EQ(CountOf("Ball.stay:Box"), 13);
    EXPECT_EQ(CountOf("Ball.exit:Box"), 1);
    EXPECT_EQ(CountOf("Box.enter:Ball"), 2);
    EXPECT_EQ(CountOf("Box.stay:Ball"), 26);
    EXPECT_EQ(CountOf("Box.exit:Ball"), 2);
    EXPECT_EQ(CountOf("BoxChild.enter:Ball"), 0);
    // the entry step has its stay too, after the enter
    const auto enter = EntriesOf("Ball.enter:Box"), stays = EntriesOf("Ball.stay:Box"),
               exits = EntriesOf("Ball.exit:Box");
    EXPECT_EQ(stays.front().frame, enter.front().frame);
    EXPECT_EQ(exits.front().frame, stays.back().frame + 1);
}
INSTANTIATE_TEST_SUITE_P(CoreMovedBy, CoreContactsCrossing, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return std::string(i.param ? "PerFrameHook" : "PhysicsStepHook");
                         });

struct ScaleCase {
    const char* name;
    float scale;       // the box's own scale
    float parentScale; // its parent's
    float x;           // the ball's centre; radius 0.1, box size 1
    bool overlaps;
};
class CoreContactsScale : public CoreContacts, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(CoreContactsScale, ABoxTakesItsObjectsScale) {
    const ScaleCase& c = GetParam();
    GameObject* parent = w.CreateObject("Parent");
    parent->SetLocalScale(Vec3(c.parentScale));
    GameObject* box = Box("Box", Vec3(0), Vec3(1), parent);
    box->SetLocalScale(Vec3(c.scale));
    Ball("Ball", Vec3(c.x, 0, 0), 0.1f);
    Steps(1);
    EXPECT_EQ(CountOf("Ball.enter:Box"), c.overlaps ? 1 : 0);
}
INSTANTIATE_TEST_SUITE_P(CoreScales, CoreContactsScale,
                         ::testing::Values(ScaleCase{"UnitScaleOutside", 1, 1, 0.7f, false},
                                           ScaleCase{"ScaleTwoInside", 2, 1, 1.05f, true},
                                           ScaleCase{"ScaleTwoOutside", 2, 1, 1.2f, false},
                                           ScaleCase{"ParentScaleTwoInside", 1, 2, 1.05f, true}),
                         [](const ::testing::TestParamInfo<ScaleCase>& i) { return std::string(i.param.name); });

// ---- switching colliders and objects while overlapping ----

struct SwitchCase {
    const char* name;
    std::function<void(GameObject* laser, bool on)> set;
};
class CoreContactsSwitch : public CoreContacts, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(CoreContactsSwitch, OnInsideGivesOneEnterOffInsideGivesNoExit) {
    // The phase-1 lasers switched on over the ship must hurt it; hidden over it, no exit counts.
    Ball("Ship", Vec3(0));
    GameObject* laser = Box("Laser", Vec3(0.5f, 0, 0));
    GetParam().set(laser, false);
    Steps(3);
    EXPECT_TRUE(Contacts().empty());

    GetParam().set(laser, true);
    Steps(3);
    EXPECT_EQ(CountOf("Ship.enter:Laser"), 1);
    EXPECT_EQ(CountOf("Ship.stay:Laser"), 3);

    GetParam().set(laser, false);
    Steps(3);
    EXPECT_EQ(CountOf("Ship.exit:Laser"), 0);
    EXPECT_EQ(CountOf("Laser.exit:Ship"), 0);
    EXPECT_EQ(CountOf("Ship.stay:Laser"), 3);

    GetParam().set(laser, true);
    Steps(1);
    EXPECT_EQ(CountOf("Ship.enter:Laser"), 2);
}
INSTANTIATE_TEST_SUITE_P(
    CoreSwitches, CoreContactsSwitch,
    ::testing::Values(SwitchCase{"Collider", [](GameObject* o, bool on) { o->Get<BoxCollider>()->SetEnabled(on); }},
                      SwitchCase{"Object", [](GameObject* o, bool on) { o->SetActive(on); }},
                      SwitchCase{"Parent",
                                 [](GameObject* o, bool on) {
                                     if (!o->parent()) o->SetParent(CurrentWorld().CreateObject("Holder"));
                                     o->parent()->SetActive(on);
                                 }}),
    [](const ::testing::TestParamInfo<SwitchCase>& i) { return std::string(i.param.name); });

TEST_F(CoreContacts, ACopyMadeOverlappingEntersOnTheNextStep) {
    Ball("Ship", Vec3(0));
    const Json shot =
        Json::parse(R"({"name": "Shot", "components": [{"type": "BoxCollider"}, {"type": "CoreToucher"}]})");
    w.Instantiate(InlineTemplate(shot), nullptr);
    Steps(1);
    EXPECT_EQ(CountOf("Ship.enter:Shot"), 1);
    EXPECT_EQ(CountOf("Shot.enter:Ship"), 1);
}

// ---- what the handlers of a step do to its later events ----

struct HandlerCase {
    const char* name;
    bool bulletFirst; // the bullet's collider made before the volumes'
    // what happens on the first enter between the bullet and a volume
    enum class Act { BulletHidesItself, VolumeHidesBullet, VolumeSwitchesBulletsColliderOff } act;
};
class CoreContactsHandlers : public CoreContacts, public ::testing::WithParamInterface<HandlerCase> {};

TEST_P(CoreContactsHandlers, ABulletTouchingTwoVolumesHitsOnce) {
    const HandlerCase& c = GetParam();
    GameObject* bullet = nullptr;
    if (c.bulletFirst) bullet = Ball("Bullet", Vec3(0), 0.5f);
    GameObject* v1 = Box("Hit1", Vec3(-0.6f, 0, 0), Vec3(1)); // apart from each other,
    GameObject* v2 = Box("Hit2", Vec3(0.6f, 0, 0), Vec3(1));  // both within the bullet's reach
    if (!c.bulletFirst) bullet = Ball("Bullet", Vec3(0), 0.5f);
    using Act = HandlerCase::Act;
    if (c.act == Act::BulletHidesItself) {
        bullet->Get<Toucher>()->onEnter = [](Toucher& self, GameObject*) { self.gameObject()->SetActive(false); };
    } else {
        for (GameObject* v : {v1, v2})
            v->Get<Toucher>()->onEnter = [act = c.act](Toucher&, GameObject* other) {
                if (act == Act::VolumeHidesBullet) other->SetActive(false);
                else other->Get<SphereCollider>()->SetEnabled(false);
            };
    }
    Steps(3);
    // Whoever hides the bullet first, the later half and the later pair of that step are not
    // delivered: one hit, heard by the side whose handler ran.
    const int bulletHeard = CountOf("Bullet.enter:Hit1") + CountOf("Bullet.enter:Hit2");
    const int volumesHeard = CountOf("Hit1.enter:Bullet") + CountOf("Hit2.enter:Bullet");
    EXPECT_LE(bulletHeard, 1);
    EXPECT_LE(volumesHeard, 1);
    EXPECT_EQ(c.act == Act::BulletHidesItself ? bulletHeard : volumesHeard, 1);
    for (const std::string& l : Contacts()) EXPECT_EQ(l.find("stay"), std::string::npos) << l;
}
INSTANTIATE_TEST_SUITE_P(
    CoreActs, CoreContactsHandlers,
    ::testing::Values(
        HandlerCase{"BulletHidesItself", true, HandlerCase::Act::BulletHidesItself},
        HandlerCase{"BulletHidesItselfMadeLast", false, HandlerCase::Act::BulletHidesItself},
        HandlerCase{"VolumeHidesBullet", true, HandlerCase::Act::VolumeHidesBullet},
        HandlerCase{"VolumeHidesBulletMadeLast", false, HandlerCase::Act::VolumeHidesBullet},
        HandlerCase{"VolumeSwitchesColliderOff", true, HandlerCase::Act::VolumeSwitchesBulletsColliderOff},
        HandlerCase{"VolumeSwitchesColliderOffMadeLast", false, HandlerCase::Act::VolumeSwitchesBulletsColliderOff}),
    [](const ::testing::TestParamInfo<HandlerCase>& i) { return std::string(i.param.name); });

TEST_F(CoreContacts, AColliderSwitchedOffByAnEnterHandlerGetsNoExitThatStep) {
    // The dash laser: it leaves one volume and meets the ship in the same step, and the ship's
    // handler switches the laser's collider off. Switching off ends overlaps silently, so the
    // exit from the other volume, later in that step, is not delivered either.
    GameObject* laser = Ball("Laser", Vec3(0), 0.5f);
    Box("Wall", Vec3(0), Vec3(1));
    Steps(1);
    ASSERT_EQ(CountOf("Laser.enter:Wall"), 1);
    GameObject* ship = Box("Ship", Vec3(3, 0, 0), Vec3(1));
    ship->Get<Toucher>()->onEnter = [](Toucher&, GameObject* other) {
        other->Get<SphereCollider>()->SetEnabled(false);
    };
    laser->SetPosition(Vec3(3, 0, 0)); // off the wall and onto the ship in one step
    Steps(2);
    EXPECT_EQ(CountOf("Ship.enter:Laser"), 1);
    EXPECT_EQ(CountOf("Laser.exit:Wall"), 0);
    EXPECT_EQ(CountOf("Wall.exit:Laser"), 0);
}

TEST_F(CoreContacts, DisabledBehavioursStillHearContacts) {
    // The tutorial's detectors test their own enabled flag.
    GameObject* box = Box("Box", Vec3(0));
    box->Get<Toucher>()->SetEnabled(false);
    Ball("Ball", Vec3(0));
    Steps(1);
    EXPECT_EQ(CountOf("Box.enter:Ball"), 1);
}

TEST_F(CoreContacts, NothingAtTimeScaleZero) {
    Box("Box", Vec3(0));
    Ball("Ball", Vec3(0));
    w.SetTimeScale(0);
    Frames(30);
    EXPECT_TRUE(Contacts().empty());
    w.SetTimeScale(1);
    Steps(1);
    EXPECT_EQ(CountOf("Ball.enter:Box"), 1);
}

// ---- only the hooks a class has are called ----

// Listeners that journal "<object>.<label>.<kind>:<other>"; each class hears only what it overrides.
class HearsNothing : public Behaviour {
public:
    std::string label;
    void Heard(const char* kind, GameObject* o) const {
        Note(gameObject()->name() + "." + label + "." + kind + ":" + o->name());
    }
};
class HearsAll : public HearsNothing {
public:
    void OnContactEnter(GameObject* o) override { Heard("enter", o); }
    void OnContactStay(GameObject* o) override { Heard("stay", o); }
    void OnContactExit(GameObject* o) override { Heard("exit", o); }
};
class HearsEnter : public HearsNothing {
public:
    void OnContactEnter(GameObject* o) override { Heard("enter", o); }
};
class HearsExit : public HearsNothing {
public:
    void OnContactExit(GameObject* o) override { Heard("exit", o); }
};
class HearsStay : public HearsNothing {
public:
    void OnContactStay(GameObject* o) override { Heard("stay", o); }
};
// A class that adds the exit to an enter-only base.
class HearsEnterThenExit : public HearsEnter {
public:
    void OnContactExit(GameObject* o) override { Heard("exit", o); }
};
RF_CLASS_NAMED(HearsNothing, "CoreHearsNothing") {}
RF_CLASS_NAMED(HearsAll, "CoreHearsAll") {}
RF_CLASS_NAMED(HearsEnter, "CoreHearsEnter") {}
RF_CLASS_NAMED(HearsExit, "CoreHearsExit") {}
RF_CLASS_NAMED(HearsStay, "CoreHearsStay") {}
RF_CLASS_NAMED(HearsEnterThenExit, "CoreHearsEnterThenExit") {}

// Two balls pass through a box; each object holds listeners of several kinds. With `partial` each
// listener is of its label's class, else every one hears everything: the journal's lines in order.
std::vector<std::string> CrossingHeardBy(bool partial) {
    World world;
    world.MakeCurrent();
    Journal().clear();
    auto listener = [&](GameObject* o, const std::string& label) {
        HearsNothing* h = nullptr;
        if (!partial) h = world.AddComponent<HearsAll>(o);
        else if (label == "enter") h = world.AddComponent<HearsEnter>(o);
        else if (label == "exit") h = world.AddComponent<HearsExit>(o);
        else if (label == "stay") h = world.AddComponent<HearsStay>(o);
        else if (label == "enter+exit") h = world.AddComponent<HearsEnterThenExit>(o);
        else h = world.AddComponent<HearsNothing>(o);
        h->label = label;
    };
    auto ball = [&](const char* name, float x) {
        GameObject* o = world.CreateObject(name);
        o->SetPosition(Vec3(x, 0, 0));
        world.AddComponent<SphereCollider>(o)->radius = 0.5f;
        return o;
    };
    GameObject* a = ball("A", -5);
    listener(a, "exit");
    listener(a, "none");
    GameObject* box = world.CreateObject("Box");
    world.AddComponent<BoxCollider>(box)->size = Vec3(2);
    for (const char* l : {"enter", "stay", "none", "enter+exit", "exit"}) listener(box, l);
    GameObject* c = ball("C", 5);
    listener(c, "enter+exit");
    listener(c, "enter");
    world.Frame(kStep);
    a->SetPosition(Vec3(-0.5f, 0, 0));
    world.Frame(kStep);
    c->SetPosition(Vec3(0.5f, 0, 0));
    world.Frame(kStep);
    world.Frame(kStep);
    a->SetPosition(Vec3(-5, 0, 0));
    world.Frame(kStep);
    c->SetPosition(Vec3(5, 0, 0));
    world.Frame(kStep);
    std::vector<std::string> lines = Lines();
    Journal().clear();
    return lines;
}

TEST_F(CoreContacts, EachListenerHearsOnlyTheKindsItsClassHasInTheSameOrder) {
    const std::vector<std::string> all = CrossingHeardBy(false);
    w.MakeCurrent();
    std::vector<std::string> expected;
    for (const std::string& l : all) {
        const size_t dot = l.find('.'), kind = l.find('.', dot + 1);
        const std::string label = l.substr(dot + 1, kind - dot - 1);
        const std::string k = l.substr(kind + 1, l.find(':') - kind - 1);
        if (label == k || (label == "enter+exit" && k != "stay")) expected.push_back(l);
    }
    // the crossing itself: both balls enter, stay and leave, so every kind is there to be missed
    for (const char* l : {"Box.stay.stay:A", "A.exit.exit:Box", "C.enter+exit.exit:Box", "Box.enter.enter:C"})
        EXPECT_NE(std::find(expected.begin(), expected.end(), l), expected.end()) << l;
    EXPECT_EQ(CrossingHeardBy(true), expected);
    w.MakeCurrent();
}

} // namespace
} // namespace rf::coretest
