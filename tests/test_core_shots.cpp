// Pattern bullets: the volleys of Ring, Fan and Scatter controllers, their routine (delay, interval,
// count, stop, hide, restart), the pool's store (capacity, range, lifetime, a hidden pool), what the
// bullets meet (walls, erasers, receivers once per touch, collision layers), replays with one seed,
// the scene data a controller needs, and the ship as a receiver.
#include "core_fixture.hpp"
#include "platform/random.hpp"
#include "platform/shots.hpp"
#include "test_player_fixture.hpp"
#include "test_support.hpp"

#include <cmath>

namespace rf::coretest {
namespace {

// Counts the bullets that reach its object and answers with `useUp`.
class ShotCatcher : public Behaviour, public ShotReceiver {
public:
    bool useUp = true;
    int calls = 0;
    // Holds the interned tag id of the last contact and stays 0 until one comes, so it means
    // something only when calls is above 0.
    TagId lastTag = 0;
    // Runs inside the contact call, before the answer is returned, so a test can change the pool
    // while the pool is still waiting for that answer.
    std::function<void()> onCall;
    bool OnShotContact(const ShotInfo& shot) override {
        ++calls;
        lastTag = shot.tag;
        if (onCall) onCall();
        return useUp;
    }
};
RF_CLASS_NAMED(ShotCatcher, "CoreShotCatcher") {}

// Degrees about the controller's forward (+z) from its right toward its up, and off the forward.
float TurnOf(const Vec3& v) { return glm::degrees(std::atan2(v.y, v.x)); }
// Rounding can leave the normalised z a hair above 1, where acos gives NaN, hence the clamp. A
// zero vector has no direction and must not be passed.
float TiltOf(const Vec3& v) { return glm::degrees(std::acos(std::clamp(glm::normalize(v).z, -1.f, 1.f))); }
// Brings a difference of angles to the nearest equivalent in -180 to 180. A turn from 175 to -175
// gives -350, which becomes 10.
float Wrap(float deg) { return std::remainder(deg, 360.f); }

class CoreShots : public CoreWorld {
protected:
    // Tracer and random generator are global, so each test sets both here. The fixed seed makes
    // the scatter counts checked below the same on every run.
    CoreShots() {
        // the game's collision layers: pattern bullets count as "BossBullet"
        w.SetLayers({"Default", "Player", "PlayerBullet", "Boss", "BossBullet", "Effect"},
                    {{"BossBullet", "BossBullet"}, {"BossBullet", "Boss"}});
        GlobalTracer().CaptureToMemory(true);
        GlobalRandom().Seed(1);
    }
    // The tracer outlives the fixture, so capturing is switched off again for whatever test runs
    // next.
    ~CoreShots() override { GlobalTracer().CaptureToMemory(false); }

    // Each call makes another object named "Pool". Tests that loop over cases take a new one per
    // case and hide the old one or clear its bullets.
    ShotPool* Pool(int capacity = 1000, GameObject* parent = nullptr) {
        GameObject* o = w.CreateObject("Pool", parent);
        ShotPool* p = Add<ShotPool>(o);
        p->capacity = capacity;
        return p;
    }
    // A null parent puts the gun at the top of the scene. Only pool and kind are set here; a test
    // sets the other fields it depends on before the first volley.
    ShotController* Controller(ShotPool* p, std::string kind, GameObject* parent = nullptr) {
        GameObject* o = w.CreateObject("Gun", parent);
        ShotController* c = Add<ShotController>(o);
        c->pool = p;
        c->kind = std::move(kind);
        return c;
    }
    // A trigger box with a tag (and a catcher when asked).
    GameObject* Volume(std::string name, std::string tag, Vec3 pos, Vec3 size, std::string layer = "Default") {
        // The object stays inactive until the caller activates it, so its tag, size and layer, and
        // any catcher added later, are in place before a bullet can meet it.
        GameObject* o = MakeInactive(std::move(name));
        o->SetTag(tag);
        o->SetPosition(pos);
        auto* box = Add<BoxCollider>(o);
        box->size = size;
        box->layer = std::move(layer);
        return o;
    }
    // Copies the live rows 0 to Live() - 1 in the pool's order. Later moves or a Clear do not
    // change the copy.
    static std::vector<Vec3> Velocities(const ShotPool* p) {
        std::vector<Vec3> out;
        for (int i = 0; i < p->Live(); ++i) out.push_back(p->VelocityOf(i));
        return out;
    }
    // Gives the volley events captured so far, oldest first. It needs the capturing that the
    // constructor switches on.
    static std::vector<nlohmann::json> Volleys() { return testsupport::CapturedEvents("shot_volley"); }
};

TEST_F(CoreShots, OneVolleyOfEachKind) {
    struct Case {
        const char* label;
        std::function<void(ShotController&)> setup;
        int bullets;
        std::function<void(const std::vector<Vec3>&)> check;
    };
    const Case cases[] = {
        {"ring of 8 with a gap of 2: 6 bullets 45 degrees apart, each tilted by the cone",
         [](ShotController& c) {
             // Eight slots lie 360 / 8 = 45 degrees apart, and a gap of 2 leaves 8 - 2 = 6
             // bullets.
             c.count = 8;
             c.gap = 2;
             c.cone = 35;
         },
         6,
         [](const std::vector<Vec3>& v) {
             // six neighbouring slots of eight, the other two left out together
             std::vector<float> turns;
             for (const Vec3& d : v) {
                 EXPECT_NEAR(TiltOf(d), 35, 1e-3);
                 // Turns are measured from the first bullet. A difference can be as low as -360
                 // and fmod keeps the sign, so 720 is added first: -90 becomes 630 and then 270.
                 turns.push_back(std::fmod(TurnOf(d) - TurnOf(v[0]) + 720.f, 360.f));
             }
             std::sort(turns.begin(), turns.end());
             // The sorted turns must be 0, 45, 90, 135, 180 and 225. A gap split in two would show
             // as a 90 degree jump among them, and so would a first bullet that does not border
             // the gap.
             for (size_t i = 0; i < turns.size(); ++i) EXPECT_NEAR(turns[i], 45 * float(i), 1e-3);
         }},
        {"ring with a gap as wide as the ring: nothing",
         [](ShotController& c) {
             c.count = 4;
             c.gap = 4;
         },
         0, [](const std::vector<Vec3>&) {}},
        {"fan of 5 over 60 degrees, rolled 90: from -30 to 30 in the up-down plane",
         [](ShotController& c) {
             // Five bullets over 60 degrees have four steps between them, 60 / 4 = 15 degrees
             // each.
             c.count = 5;
             c.spread = 60;
             c.roll = 90;
         },
         5,
         [](const std::vector<Vec3>& v) {
             std::vector<float> ups;
             for (const Vec3& d : v) {
                 // A roll of 90 turns the fan from the left-right plane into the up-down one, so
                 // no sideways part may remain. The angle is then taken from forward toward up.
                 EXPECT_NEAR(d.x, 0, 1e-5);
                 ups.push_back(glm::degrees(std::atan2(d.y, d.z)));
             }
             std::sort(ups.begin(), ups.end());
             const float want[] = {-30, -15, 0, 15, 30};
             for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(ups[i], want[i], 1e-3);
         }},
        {"fan of one: straight ahead", [](ShotController& c) { c.count = 1; }, 1,
         [](const std::vector<Vec3>& v) { EXPECT_NEAR(TiltOf(v[0]), 0, 1e-3); }},
        {"scatter of 200 within 20 degrees, spread over the cap",
         [](ShotController& c) {
             c.count = 200;
             c.cone = 20;
         },
         200,
         [](const std::vector<Vec3>& v) {
             float widest = 0;
             int right = 0;
             for (const Vec3& d : v) {
                 widest = std::max(widest, TiltOf(d));
                 // Adds 1 for each bullet that flies to the right. An even spread of 200 gives
                 // about 100, and the limits of 60 and 140 leave room for chance.
                 right += d.x > 0;
             }
             // The extra 0.01 degree allows for float rounding at the edge of the cone.
             EXPECT_LE(widest, 20.01f);
             EXPECT_GT(widest, 15); // not all bunched at the centre
             EXPECT_GT(right, 60);  // nor all to one side
             EXPECT_LT(right, 140);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ShotPool* p = Pool();
        // The label's first word picks the kind: "ring of 8..." gives "ring". A word other than
        // ring or fan ends up as Scatter, so a new case must start its label accordingly.
        const std::string kind = std::string(c.label).substr(0, std::string(c.label).find(' '));
        ShotController* gun = Controller(p, kind == "ring" ? "Ring" : kind == "fan" ? "Fan" : "Scatter");
        gun->speed = 12;
        c.setup(*gun);
        EXPECT_EQ(gun->FireVolley(), c.bullets);
        const auto v = Velocities(p);
        // Stops the test on a wrong count, because some checks read v[0] and would otherwise go
        // past the end of an empty list.
        ASSERT_EQ(int(v.size()), c.bullets);
        // Tilt, spread and scatter may change only the direction; the length of each velocity
        // stays the controller's speed.
        for (const Vec3& d : v) EXPECT_NEAR(glm::length(d), 12, 1e-3);
        // No frame has run since the volley, so the bullets still sit exactly where the controller
        // is and can be compared without a tolerance.
        for (int i = 0; i < p->Live(); ++i) EXPECT_EQ(p->PositionOf(i), gun->gameObject()->position());
        c.check(v);
        p->Clear();
    }
}

TEST_F(CoreShots, RingsSpinAndFansSweepFromVolleyToVolley) {
    ShotPool* p = Pool();
    ShotController* ring = Controller(p, "Ring");
    ring->count = 4;
    ring->spin = 10;
    // The tilt gives the bullets a sideways part. Flying straight ahead they would have x and y
    // near 0 and no usable turn to compare.
    ring->cone = 60;
    ring->FireVolley();
    const float first = TurnOf(p->VelocityOf(0));
    // Empties the pool so that row 0 is the first bullet of the second volley, the counterpart of
    // the one measured before.
    p->Clear();
    ring->FireVolley();
    EXPECT_NEAR(Wrap(TurnOf(p->VelocityOf(0)) - first), 10, 1e-3);
    p->Clear();

    ShotController* fan = Controller(p, "Fan");
    // Three bullets are two outer ones and one along the forward. Only the outer two show how the
    // fan is rolled.
    fan->count = 3;
    fan->roll = 20;
    fan->sweep = 15;
    // Both volleys stay in the pool, the first in rows 0 to 2 and the second in rows 3 to 5, so
    // the turns below come in volley order.
    fan->FireVolley();
    fan->FireVolley();
    // the outer bullets of each fan lie in its rolled plane: turns of roll and roll + 180
    std::vector<float> turns;
    for (int i = 0; i < p->Live(); ++i)
        if (TiltOf(p->VelocityOf(i)) > 1) turns.push_back(TurnOf(p->VelocityOf(i)));
    // Dropping each fan's middle bullet, whose turn is meaningless, leaves two per volley.
    ASSERT_EQ(turns.size(), 4u);
    // The two outer bullets point opposite ways, so the remainder is taken over 180: a turn of
    // -160 minus 20 is -180, which gives 0 just as 20 does.
    EXPECT_NEAR(std::remainder(turns[0] - 20, 180.f), 0, 1e-3);
    EXPECT_NEAR(std::remainder(turns[1] - 20, 180.f), 0, 1e-3);
    // The second volley is rolled by one sweep more, 20 + 15 = 35 degrees.
    EXPECT_NEAR(std::remainder(turns[2] - 35, 180.f), 0, 1e-3);
    EXPECT_NEAR(std::remainder(turns[3] - 35, 180.f), 0, 1e-3);
}

TEST_F(CoreShots, AimedVolleysCentreOnTheShipAtEachVolley) {
    ShotPool* p = Pool();
    GameObject* ship = w.CreateObject("Ship");
    ship->SetTag("Player");
    ship->SetPosition(Vec3(0, 0, -20));
    ShotController* gun = Controller(p, "Fan");
    gun->gameObject()->SetPosition(Vec3(0, 0, 10));
    // A fan of one has its only bullet on the centre line, so its velocity shows the aim itself.
    gun->count = 1;
    gun->aimAtPlayer = true;
    gun->FireVolley();
    EXPECT_NEAR(glm::distance(glm::normalize(p->VelocityOf(0)), Vec3(0, 0, -1)), 0, 1e-5);
    // The ship now has the gun's z of 10 and lies to its right, so the aim must be +x. No frame
    // runs in between, which shows that the position is read at the volley.
    ship->SetPosition(Vec3(30, 0, 10));
    gun->FireVolley();
    EXPECT_NEAR(glm::distance(glm::normalize(p->VelocityOf(1)), Vec3(1, 0, 0)), 0, 1e-5);
    ship->SetActive(false); // no ship: the controller's forward
    gun->FireVolley();
    EXPECT_NEAR(glm::distance(glm::normalize(p->VelocityOf(2)), Vec3(0, 0, 1)), 0, 1e-5);
}

// When the volleys of a routine come and what ends them.
TEST_F(CoreShots, TheRoutine) {
    struct Case {
        const char* label;
        float startDelay, interval;
        // A count of 0 means that the routine goes on until something stops it.
        int volleys;
        // May be null for a case that leaves the routine alone, and is tested before it is called.
        std::function<void(ShotController&, CoreShots&)> at1s; // done at game time 1 s
        std::vector<double> times;                             // of the volleys in the first 2.9 s
    };
    const Case cases[] = {
        {"delay, interval, three volleys", 0.3f, 0.5f, 3, nullptr, {0.3, 0.8, 1.3}},
        {"until stopped", 0, 0.5f, 0, nullptr, {0, 0.5, 1, 1.5, 2, 2.5}},
        {"stopped mid-routine", 0, 0.4f, 0, [](ShotController& c, CoreShots&) { c.StopShoot(); }, {0, 0.4, 0.8}},
        {"hidden mid-routine",
         0,
         0.4f,
         0,
         [](ShotController& c, CoreShots&) { c.gameObject()->SetActive(false); },
         {0, 0.4, 0.8}},
        {"restarted: from the first volley after the delay",
         0.25f,
         0.5f,
         2,
         [](ShotController& c, CoreShots&) { c.StartShoot(); },
         {0.25, 0.75, 1.25, 1.75}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Starts capturing anew, since the size check below must count this case's volleys alone.
        GlobalTracer().CaptureToMemory(true);
        ShotPool* p = Pool();
        ShotController* gun = Controller(p, "Ring");
        gun->count = 3;
        // At this speed a bullet covers less than 3 units in the 2.9 s, so none leaves by range
        // before the check that they fly on.
        gun->speed = 1;
        gun->startDelay = c.startDelay;
        gun->interval = c.interval;
        gun->volleys = c.volleys;
        // The game clock runs on from case to case, so all times are taken relative to the start
        // of this one.
        const double t0 = w.time().gameTime;
        gun->StartShoot();
        EXPECT_TRUE(gun->Firing());
        RunUntilGame(t0 + 1);
        // For the restarted case both volleys of the first run, at 0.25 and 0.75, are already out.
        // The new run begins at 1 s, waits its delay and adds 1.25 and 1.75.
        if (c.at1s) c.at1s(*gun, *this);
        // Ends short of 3 s, so the routine with a 0.5 s interval shows its volley at 2.5 but not
        // the next one.
        RunUntilGame(t0 + 2.9);
        const auto v = Volleys();
        ASSERT_EQ(v.size(), c.times.size());
        // Volleys can come only when a frame runs, so each may miss its exact time by up to one
        // and a half frames.
        for (size_t i = 0; i < v.size(); ++i) EXPECT_NEAR(v[i]["t"].get<double>() - t0, c.times[i], 1.5 * kFrame);
        EXPECT_EQ(v.back()["name"], "Gun");
        EXPECT_EQ(v.back()["kind"], "Ring");
        EXPECT_EQ(v.back()["fired"], 3);
        EXPECT_EQ(gun->Firing(), c.volleys == 0 && !c.at1s); // a counted routine ends by itself
        // bullets already fired fly on whatever became of their controller
        ASSERT_GT(p->Live(), 0);
        const Vec3 before = p->PositionOf(0);
        Frames(1);
        EXPECT_NE(p->PositionOf(0), before);
        // Ends a routine that is still running, as in the "until stopped" case; its volleys would
        // otherwise be captured among those of the next case.
        gun->gameObject()->SetActive(false);
        p->gameObject()->SetActive(false);
    }
}

TEST_F(CoreShots, AHiddenControllerFiresNothing) {
    ShotPool* p = Pool();
    GameObject* boss = MakeInactive("Boss");
    // The gun itself is active but its parent is not. Being hidden through the hierarchy must be
    // enough to keep both the routine and a direct volley from firing.
    ShotController* gun = Controller(p, "Ring", boss);
    gun->StartShoot();
    Frames(30);
    EXPECT_FALSE(gun->Firing());
    EXPECT_EQ(gun->FireVolley(), 0);
    EXPECT_EQ(p->Live(), 0);
    EXPECT_TRUE(Volleys().empty());
}

TEST_F(CoreShots, AFullPoolFiresWhatIsFree) {
    ShotPool* p = Pool(5);
    ShotController* gun = Controller(p, "Ring");
    gun->count = 8;
    EXPECT_EQ(gun->FireVolley(), 5);
    EXPECT_EQ(gun->FireVolley(), 0);
    EXPECT_EQ(p->Live(), 5);
    // A volley that found no room is still reported, with 0 bullets fired.
    EXPECT_EQ(Volleys().back()["fired"], 0);
    EXPECT_FALSE(p->Fire(Vec3(0), Vec3(1), 1));
    // The limit is read when a bullet is fired, not fixed when the pool is made. Raising it from 5
    // to 6 lets exactly one more bullet in.
    p->capacity = 6;
    EXPECT_TRUE(p->Fire(Vec3(0), Vec3(1), 1));
    EXPECT_FALSE(p->Fire(Vec3(0), Vec3(1), 1));
}

TEST_F(CoreShots, AVolleyPlaysItsSoundOnce) {
    // Room for two volleys of 4, so that the third one finds the pool full.
    ShotPool* p = Pool(8);
    ShotController* gun = Controller(p, "Ring");
    gun->count = 4;
    AudioSource* src = Add<AudioSource>(gun->gameObject());
    src->clip.name = "pew";
    gun->source = src;
    gun->FireVolley();
    // Once the controller has a clip of its own, that one is heard instead of the source's clip,
    // and it is played as an overlay.
    gun->shotClip.name = "zap";
    gun->FireVolley();
    gun->FireVolley(); // the pool is full: nothing fired, nothing heard
    ASSERT_EQ(src->history().size(), 2u);
    EXPECT_EQ(src->history()[0].clip, "pew");
    EXPECT_EQ(src->history()[1].clip, "zap");
    EXPECT_TRUE(src->history()[1].overlay);
}

// A boss's death hides the pool's parent: its bullets stop and vanish, later volleys are stored
// hidden, and all of them fly on if it is shown again.
TEST_F(CoreShots, AHiddenPoolFreezesItsBullets) {
    GameObject* boss = w.CreateObject("Boss");
    // Only the pool hangs under the boss. The gun stays outside, so it is still active and can
    // fire into the hidden pool.
    ShotPool* p = Pool(100, boss);
    // The wall's near face is at z 4.5. At 6 units per second a bullet from the origin needs about
    // 0.75 s, or 45 frames, to get there.
    GameObject* wall = Volume("Wall", "Wall", Vec3(0, 0, 5), Vec3(4, 4, 1));
    wall->SetActive(true);
    ShotController* gun = Controller(p, "Fan");
    gun->count = 1;
    gun->speed = 6;
    gun->FireVolley();
    Frames(10);
    const Vec3 at = p->PositionOf(0);
    boss->SetActive(false);
    gun->FireVolley();
    EXPECT_EQ(p->Live(), 2);
    Frames(120); // long enough to reach the wall
    EXPECT_EQ(p->Live(), 2);
    // Exact equality is meant: a hidden pool must not move its bullets even by a rounding error.
    EXPECT_EQ(p->PositionOf(0), at);
    boss->SetActive(true);
    // Two seconds are enough for both bullets to reach the wall, the one that had a head start and
    // the one stored while the pool was hidden.
    Frames(120);
    EXPECT_EQ(p->Live(), 0);
}

TEST_F(CoreShots, BulletsLeaveByRangeAndLifetime) {
    struct Case {
        const char* label;
        Vec3 velocity;
        float lifetime;
        double gone; // seconds until removed
    };
    // The removal times follow from distance over speed: 15 / 10 = 1.5 s toward the camera and 100
    // / 50 = 2 s away. With a lifetime of 0.5 s the bullet has only come to z -5, well inside the
    // range.
    const Case cases[] = {
        {"toward the camera: gone at z -15", Vec3(0, 0, -10), 10, 1.5},
        {"away: gone at z 100", Vec3(0, 0, 50), 10, 2.0},
        {"lifetime first", Vec3(0, 0, -10), 0.5f, 0.5},
        {"no lifetime: the range decides", Vec3(0, 0, -10), 0, 1.5},
        {"sideways for ever until its lifetime", Vec3(10, 0, 0), 2, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ShotPool* p = Pool();
        ASSERT_TRUE(p->Fire(Vec3(0), c.velocity, c.lifetime));
        const double t0 = w.time().gameTime;
        // Looks two frames before and two frames after the expected moment, so that removal too
        // early fails as well as removal too late.
        RunUntilGame(t0 + c.gone - 2 * kFrame);
        EXPECT_EQ(p->Live(), 1);
        RunUntilGame(t0 + c.gone + 2 * kFrame);
        EXPECT_EQ(p->Live(), 0);
        p->gameObject()->SetActive(false);
    }
    ShotPool* p = Pool();
    // A position or velocity that is not finite is refused at the door and takes up no row.
    EXPECT_FALSE(p->Fire(Vec3(0, std::nanf(""), 0), Vec3(0), 1));
    EXPECT_FALSE(p->Fire(Vec3(0), Vec3(INFINITY, 0, 0), 1));
    EXPECT_EQ(p->Live(), 0);
}

TEST_F(CoreShots, NothingMovesWhilePaused) {
    ShotPool* p = Pool();
    // The lifetime is only 6 frames, so a bullet still there after 60 paused frames has not aged
    // either.
    p->Fire(Vec3(0), Vec3(0, 0, -10), 0.1f);
    w.SetTimeScale(0);
    Frames(60);
    EXPECT_EQ(p->Live(), 1);
    EXPECT_EQ(p->PositionOf(0), Vec3(0));
    w.SetTimeScale(1);
    Frames(1);
    EXPECT_LT(p->PositionOf(0).z, 0);
}

// What a bullet flying down -z through a volume at z 0 meets.
TEST_F(CoreShots, WhatTheBulletsMeet) {
    struct Case {
        const char* label;
        const char* tag;
        const char* layer;
        bool catcher, useUp;
        std::vector<std::string> eraserTags;
        bool removed;
        int calls;
    };
    const Case cases[] = {
        {"a wall removes it", "Wall", "Default", false, false, {}, true, 0},
        {"so does Boss 3's wall", "Wall_Boss3", "Default", false, false, {}, true, 0},
        {"an eraser the pool names",
         "PlayerBulletSuccessParry",
         "Default",
         false,
         false,
         {"PlayerBulletSuccessParry"},
         true,
         0},
        {"one it does not name: nothing", "PlayerBulletSuccessParry", "Default", false, false, {}, false, 0},
        {"a receiver that uses it up", "Player", "Player", true, true, {}, true, 1},
        {"a receiver that lets it fly: one call while it passes", "Player", "Player", true, false, {}, false, 1},
        {"a wall on a layer boss bullets ignore", "Wall", "Boss", false, false, {}, false, 0},
        {"a receiver on such a layer", "Player", "BossBullet", true, true, {}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ShotPool* p = Pool();
        p->eraserTags = c.eraserTags;
        GameObject* v = Volume("Volume", c.tag, Vec3(0), Vec3(3, 3, 2), c.layer);
        ShotCatcher* catcher = c.catcher ? Add<ShotCatcher>(v) : nullptr;
        if (catcher) catcher->useUp = c.useUp;
        v->SetActive(true);
        // The near face at z 1 is reached after 1 s. After the 2 s run below the bullet is at z
        // -3, behind the volume but far from the range limit, so only the volume can have removed
        // it.
        p->Fire(Vec3(0.5f, 0, 5), Vec3(0, 0, -4), 0); // passes the volume in 0.6 s
        Frames(120);
        EXPECT_EQ(p->Live(), c.removed ? 0 : 1);
        if (catcher) {
            EXPECT_EQ(catcher->calls, c.calls);
            // An uncalled catcher has no tag to compare. The pool was given no bullet tag here, so
            // this is the one its bullets carry by default.
            if (c.calls) {
                EXPECT_EQ(catcher->lastTag, InternTag("Bullet_Boss_1"));
            }
        }
        p->Clear();
        p->gameObject()->SetActive(false);
        v->SetActive(false);
    }
}

TEST_F(CoreShots, AReceiverIsCalledOncePerTouch) {
    ShotPool* p = Pool();
    GameObject* ship = Volume("Ship", "Player", Vec3(0), Vec3(2), "Player");
    Add<SphereCollider>(ship)->layer = "Player"; // two volumes of one object: still one call
    ShotCatcher* catcher = Add<ShotCatcher>(ship);
    catcher->useUp = false;
    ship->SetActive(true);
    // Both bullets stand still and have no lifetime, so they stay in the pool throughout and new
    // calls can come only from what happens to the ship or the pool.
    p->Fire(Vec3(0), Vec3(0), 0);
    p->Fire(Vec3(0.2f, 0, 0), Vec3(0), 0);
    Frames(30);
    EXPECT_EQ(catcher->calls, 2); // each bullet once, though both sit on it
    // Moving the ship away ends both touches, and bringing it back begins two new ones: 2 + 2 = 4.
    ship->SetPosition(Vec3(20, 0, 0));
    Frames(3);
    ship->SetPosition(Vec3(0));
    Frames(3);
    EXPECT_EQ(catcher->calls, 4); // touching again is a new touch
    ship->SetActive(false);
    Frames(3);
    ship->SetActive(true);
    Frames(3);
    EXPECT_EQ(catcher->calls, 6);
    // No frame runs between hiding and showing, so the hiding itself must end the touches, not a
    // step that notices it.
    p->gameObject()->SetActive(false);
    p->gameObject()->SetActive(true);
    Frames(3);
    EXPECT_EQ(catcher->calls, 8); // a hidden pool's touches end too
    ship->Get<BoxCollider>()->SetEnabled(false);
    ship->Get<SphereCollider>()->SetEnabled(false);
    Frames(3);
    EXPECT_EQ(catcher->calls, 8); // switched-off volumes are not met
    EXPECT_EQ(p->Live(), 2);
}

// Receivers may do anything to the pool while it asks them.
TEST_F(CoreShots, AReceiverThatClearsHidesOrFillsThePool) {
    for (const char* what : {"clears", "hides", "fills"}) {
        SCOPED_TRACE(what);
        // Room for the largest case: 20 bullets at the start plus 20 calls that add 50 each, 1020
        // in all.
        ShotPool* p = Pool(5000);
        GameObject* ship = Volume("Ship", "Player", Vec3(0), Vec3(2), "Player");
        ShotCatcher* catcher = Add<ShotCatcher>(ship);
        ship->SetActive(true);
        for (int i = 0; i < 20; ++i) p->Fire(Vec3(0), Vec3(0), 0);
        // This string hides the fixture's world of the same name for the rest of the loop body.
        // The lambda copies it because the catcher keeps the lambda beyond this iteration.
        const std::string w = what;
        catcher->onCall = [p, w] {
            if (w == "clears") p->Clear();
            if (w == "hides") p->gameObject()->SetActive(false);
            for (int i = 0; i < 50; ++i) p->Fire(Vec3(30, 0, 0), Vec3(0), 0); // grows the rows under the step
        };
        Frames(1);
        // Clearing takes the other 19 bullets away and hiding ends the step, so in both cases only
        // the first bullet asks. While the pool is merely filled, all 20 do.
        const int expectCalls = w == "fills" ? 20 : 1;
        EXPECT_EQ(catcher->calls, expectCalls);
        // After a clear only the 50 new bullets are left. After hiding, the one that asked is used
        // up and 19 + 50 = 69 remain. When filling, all 20 are used up and 50 * 20 = 1000 remain.
        const int expectLive = w == "clears" ? 50 : w == "hides" ? 19 + 50 : 50 * 20;
        EXPECT_EQ(p->Live(), expectLive);
        p->gameObject()->SetActive(false);
        ship->SetActive(false);
    }
}

TEST_F(CoreShots, TheSameSeedScattersTheSameWay) {
    auto run = [this](uint64_t seed) {
        // Seeding inside the run makes each one independent of the random numbers drawn before it.
        GlobalRandom().Seed(seed);
        ShotPool* p = Pool();
        ShotController* gun = Controller(p, "Scatter");
        gun->count = 16;
        gun->cone = 40;
        gun->FireVolley();
        std::vector<Vec3> v = Velocities(p);
        p->gameObject()->SetActive(false);
        return v;
    };
    const auto a = run(5), b = run(5), c = run(6);
    // The velocities are compared exactly: a replay needs the same values, not merely close ones.
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST_F(CoreShots, AControllerNeedsAKnownKindAndAPool) {
    struct Case {
        const char* label;
        Json controller;
        // Pieces the error must contain, so that whoever edits the scene learns the file, the
        // object's path and what is wrong with it.
        std::vector<const char*> mentions;
    };
    const Case cases[] = {
        {"unknown kind",
         {{"type", "ShotController"}, {"kind", "Spiral"}, {"pool", {{"ref", "Pool"}}}},
         {"test.json", "Boss/Gun", "'Spiral'"}},
        {"no pool", {{"type", "ShotController"}, {"kind", "Ring"}}, {"test.json", "Boss/Gun", "pool"}},
        {"a pool without a ShotPool",
         {{"type", "ShotController"}, {"pool", {{"ref", "Boss"}}}},
         {"test.json", "Boss/Gun", "pool"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The case's controller goes on Boss/Gun. Json::array keeps the single component in a
        // list, as plain braces around one Json value may be taken for a copy of that value.
        const Json scene = {
            {"objects",
             {{{"name", "Pool"}, {"components", {{{"type", "ShotPool"}}}}},
              {{"name", "Boss"}, {"children", {{{"name", "Gun"}, {"components", Json::array({c.controller})}}}}}}}};
        std::string err;
        EXPECT_FALSE(LoadScene(scene, &err));
        for (const char* m : c.mentions) EXPECT_NE(err.find(m), std::string::npos) << m << " in: " << err;
    }
    // The same kind of scene with correct data must load, which shows that the failures above come
    // from the controller and not from the layout of the scene.
    const Json good = {
        {"objects",
         {{{"name", "Pool"}, {"components", {{{"type", "ShotPool"}}}}},
          {{"name", "Gun"},
           {"components", {{{"type", "ShotController"}, {"kind", "Fan"}, {"pool", {{"ref", "Pool"}}}}}}}}}};
    EXPECT_TRUE(LoadScene(good));
}

} // namespace
} // namespace rf::coretest

// ---------------------------------------------------------------------------------------------
// the ship

namespace rf::playertest {
namespace {

// Puts the real ship of the player scene in front of a pool, so its own contact code answers the
// bullets where the tests above use a catcher.
class ShipAndShots : public PlayerWorld {
protected:
    ShotPool* pool = nullptr;
    void SetUp() override {
        Json scene = PlayerScene();
        scene.push_back({{"name", "Pattern"}, {"components", {{{"type", "ShotPool"}}}}});
        Build(scene);
        // The pool exists only once the scene is built, so the pointer is fetched last.
        pool = At("Pattern")->Get<ShotPool>();
    }
    // A bullet placed on the ship, still, and the frames for the contact.
    void OnShip() {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(pool->Fire(Ship()->position(), Vec3(0), 0));
        Frames(2);
    }
};

TEST_F(ShipAndShots, APatternBulletMeetsTheShipAsABulletObjectWould) {
    struct Case {
        const char* label;
        std::function<void(Player_Stats&)> state;
        // Health after the contact, counted from 10; a hit costs 1.
        float health;
        bool usedUp;
        // Null when the contact must leave no event at all.
        const char* event;
    };
    const Case cases[] = {
        {"hit", [](Player_Stats&) {}, 9, true, "player_hit"},
        {"invulnerable or dashing", [](Player_Stats& s) { s.Attackable = false; }, 10, true, "player_blocked"},
        {"shielded",
         [](Player_Stats& s) {
             s.Attackable = false;
             s.shieldActivate = true;
         },
         10, true, "player_blocked"},
        {"catch window open: it flies through", [](Player_Stats& s) { s.ParryActivate = true; }, 10, false, nullptr},
        {"wrecked: it flies through", [](Player_Stats& s) { s.deathFlag = true; }, 10, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Health is static and survives from case to case, so it is refilled along with the flags
        // below before the case sets its own state.
        StaticVal::playerhealth = 10;
        Player_Stats* s = Stats();
        s->Attackable = true;
        s->ParryActivate = s->shieldActivate = s->deathFlag = false;
        GlobalTracer().CaptureToMemory(true);
        c.state(*s);
        OnShip();
        EXPECT_FLOAT_EQ(StaticVal::playerhealth, c.health);
        EXPECT_EQ(pool->Live(), c.usedUp ? 0 : 1);
        // Both kinds are added up, so a contact that reports the wrong event, or both, fails too.
        const size_t events = Events("player_hit").size() + Events("player_blocked").size();
        EXPECT_EQ(events, c.event ? 1u : 0u);
        if (c.event) {
            EXPECT_EQ(Events(c.event)[0]["tag"], "Bullet_Boss_1");
            if (std::string_view(c.event) == "player_blocked") {
                // A blocked bullet has no object of its own, so the event names the object that
                // carries the pool.
                EXPECT_EQ(Events(c.event)[0]["name"], "Pattern");
            }
        }
        pool->Clear();
        // A hit makes the ship unhurtable for a while. Pending calls are cancelled so that none of
        // them changes the flags in the middle of the next case.
        s->CancelAllScheduled();
    }
}

TEST_F(ShipAndShots, AHitMakesTheShipUnhurtableAndTheNextBulletsVanish) {
    OnShip();
    EXPECT_FLOAT_EQ(StaticVal::playerhealth, 9);
    EXPECT_FALSE(Stats()->Attackable);
    // These arrive while the ship is still unhurtable: each is used up and reported as blocked,
    // and none costs health.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(pool->Fire(Ship()->position(), Vec3(0), 0));
    Frames(2);
    EXPECT_FLOAT_EQ(StaticVal::playerhealth, 9);
    EXPECT_EQ(pool->Live(), 0);
    EXPECT_EQ(Events("player_blocked").size(), 3u);
    // By now the unhurtable time is over, so the next bullet counts again and takes health from 9
    // to 8.
    RunFor(2.1);
    EXPECT_TRUE(Stats()->Attackable);
    OnShip();
    EXPECT_FLOAT_EQ(StaticVal::playerhealth, 8);
}

} // namespace
} // namespace rf::playertest
