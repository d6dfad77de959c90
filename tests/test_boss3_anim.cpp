// Boss 3's effect events, its homing missiles and the rack that sends them.
#include "test_boss3_fixture.hpp"

#include "bosses/boss3/Boss_3_Anim.hpp"
#include "bosses/boss3/Boss_3_Missile_Launcher.hpp"
#include "bosses/boss3/Bull_Missile.hpp"

#include <cmath>

namespace rf::boss3test {
namespace {

// An effect's index is not its clip's place in this list: the tests expect effect 0 to play "boom"
// and effect 1 "boom_end", which stand at places 3 and 4 behind three fillers.
Json Sfx() {
    return Obj("Sfx",
               {{{"type", "AudioSource"}},
                {{"type", "Boss1_Audio"}, {"asource", Ref("Sfx")}, {"aclip", {"a0", "a1", "a2", "boom", "boom_end"}}}});
}

// The order of animObj matches the order of Fx's children, which lets a test fetch the object of
// effect i with child(i). All three start inactive, so an effect seen active was shown by the call
// under test. Without sound the bossaud key is left out altogether.
Json AnimScene(bool withSound, bool forceRotate) {
    Json anim = {{"type", "Boss_3_Anim"},
                 {"animObj", {Ref("Fx/explosion"), Ref("Fx/explosionEND"), Ref("Fx/smoke")}},
                 {"forceRotate", forceRotate},
                 {"forceRotateEuler", {0, 90, 0}}};
    if (withSound) anim["bossaud"] = Ref("Sfx");
    return Json::array(
        {Sfx(), Obj("Boss", {anim}),
         Obj("Fx", {}, {Inactive(Obj("explosion")), Inactive(Obj("explosionEND")), Inactive(Obj("smoke"))})});
}

struct EffectCase {
    int index;
    bool withSound;
    const char* clip; // nullptr: silent
};

class Boss3Effects : public Boss3World, public ::testing::WithParamInterface<EffectCase> {};

TEST_P(Boss3Effects, ShowsTheEffectAndPlaysOnlyTheExplosionSounds) {
    const EffectCase& c = GetParam();
    Load(AnimScene(c.withSound, false), "Boss_3_Phase_2");
    Frames(1);
    // Drops whatever the load and the first frame traced, so the count of one sound below belongs
    // to EnableAnimOBJ alone.
    ClearTrace();
    auto* anim = C<Boss_3_Anim>("Boss");
    GameObject* fx = O("Fx")->child(c.index);
    anim->EnableAnimOBJ(c.index);
    EXPECT_TRUE(fx->activeSelf());
    const auto sounds = Events("boss_sound");
    if (c.clip) {
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_EQ(sounds[0]["clip"], c.clip);
    } else {
        EXPECT_TRUE(sounds.empty());
    }
    anim->DisableAnimOBJ(c.index);
    EXPECT_FALSE(fx->activeSelf());
}

// Effect 2 stays silent even with a sound player, and effects 0 and 1 must still show and hide
// when there is none.
INSTANTIATE_TEST_SUITE_P(Boss3Table, Boss3Effects,
                         ::testing::Values(EffectCase{0, true, "boom"}, EffectCase{1, true, "boom_end"},
                                           EffectCase{2, true, nullptr}, EffectCase{0, false, nullptr},
                                           EffectCase{1, false, nullptr}));

// Three effects make 0 to 2 the valid range; -1 lies just below it and 3 just past its end. The
// final loop catches a wrong object being shown, while the hiding call with 7 only has to return
// without harm.
TEST_F(Boss3World, Boss3EffectIndexOutsideTheListDoesNothing) {
    Load(AnimScene(true, false), "Boss_3_Phase_2");
    Frames(1);
    auto* anim = C<Boss_3_Anim>("Boss");
    anim->EnableAnimOBJ(-1);
    anim->EnableAnimOBJ(3);
    anim->DisableAnimOBJ(7);
    for (GameObject* c : O("Fx")->children()) EXPECT_FALSE(c->activeSelf());
}

TEST_F(Boss3World, Boss3ForcedRotationOnShowAndHide) {
    Load(AnimScene(false, true), "Boss_3_Phase_2");
    Frames(1);
    auto* anim = C<Boss_3_Anim>("Boss");
    GameObject* smoke = O("Fx/smoke");
    anim->EnableAnimOBJ(2);
    EXPECT_NEAR(smoke->eulerAngles().y, 90, 1e-3);
    // Overwrites the angle left by the show call, so the last check passes only if hiding applies
    // the forced rotation again.
    smoke->SetRotation(Quat(1, 0, 0, 0));
    anim->DisableAnimOBJ(2);
    EXPECT_NEAR(smoke->eulerAngles().y, 90, 1e-3);
}

// A null target leaves the key out of the component, so the missile loads with no target set.
Json MissileAt(const Json& target, float rotationSpeed, float x, float z) {
    Json m = {{"type", "Bull_Missile"}, {"speed", 10}, {"rotationSpeed", rotationSpeed}};
    if (!target.is_null()) m["target"] = target;
    return At(Obj("Missile", {m}), x, 0, z);
}

TEST_F(Boss3World, MissileWithTargetStraightAheadFliesStraightAtItsSpeed) {
    Load(Json::array({MissileAt(Ref("Target"), 5, 0, 0), At(Obj("Target"), 0, 0, 100)}));
    Frames(60);
    const Vec3 p = O("Missile")->position();
    // The tolerance is one frame's travel, 10 / 60 or about 0.17 units, so it doesn't matter
    // whether the missile already moves in its first frame.
    EXPECT_NEAR(p.z, 10, 10 * kFrame + 1e-3) << "10 units in a second";
    EXPECT_NEAR(p.x, 0, 1e-4);
    EXPECT_NEAR(p.y, 0, 1e-4);
}

TEST_F(Boss3World, MissileWithoutTargetKeepsItsHeading) {
    Load(Json::array({MissileAt(nullptr, 5, 0, 0)}));
    O("Missile")->SetEulerAngles(Vec3(0, 90, 0)); // along +x
    Frames(30);
    EXPECT_NEAR(O("Missile")->position().x, 5, 10 * kFrame + 1e-3);
    EXPECT_NEAR(O("Missile")->position().z, 0, 1e-4);
}

// Each frame turns a share (rotationSpeed x frame time) of what is left of the turn: a target behind
// the missile gives a wide arc, not a turn on the spot, and the turn of one frame shrinks as the
// missile comes round.
TEST_F(Boss3World, MissileTargetBehindTurnsThroughAWideArc) {
    // The target stands 3 units aside because one exactly behind would give the turn no definite
    // side. The starting angle is about 174.3 degrees.
    Load(Json::array({MissileAt(Ref("Target"), 2, 0, 0), At(Obj("Target"), 3, 0, -30)}));
    auto angleToTarget = [&] {
        const Vec3 to = glm::normalize(O("Target")->position() - O("Missile")->position());
        // Rounding can push the dot product of two unit vectors slightly past 1 or -1, where acos
        // returns NaN; the clamp prevents that.
        return glm::degrees(std::acos(std::clamp(glm::dot(O("Missile")->forward(), to), -1.f, 1.f)));
    };
    const float before = angleToTarget();
    Frames(1);
    const float after = angleToTarget();
    // With rotationSpeed 2 the share is 2 / 60, so 174.3 degrees shrink to about 168.5. The 1
    // degree of slack covers the missile's own step, which also shifts the line to the target.
    EXPECT_NEAR(after, before * (1 - 2 * float(kFrame)), 1.0f) << "one frame turns 1/30 of the rest";
    float maxZ = 0, maxX = 0;
    for (int i = 0; i < 150; ++i) {
        Frames(1);
        maxZ = std::max(maxZ, O("Missile")->position().z);
        maxX = std::max(maxX, O("Missile")->position().x);
    }
    EXPECT_GT(maxZ, 1.5f) << "it carries on forward before it comes round";
    EXPECT_GT(maxX, 6.f) << "and swings wide of the line to a target only 3 units aside";
    EXPECT_LT(angleToTarget(), 10.f) << "and ends heading for the target";
}

// Two missiles serve two launch points. Their rotationSpeed of 0 and missing target keep them
// flying straight along x -2 or 2, beside the ship at x 6, so they pass it without meeting it. A
// period of 0 leaves launching to direct calls of LaunchMissile.
Json RackScene(float period) {
    Json missiles = Json::array();
    for (int i = 0; i < 2; ++i)
        missiles.push_back(Inactive(
            Tagged(Obj("M" + std::to_string(i), {{{"type", "Bull_Missile"}, {"speed", 20}, {"rotationSpeed", 0}}}),
                   "Bullet_Boss_1")));
    return Json::array({
        Obj("GameManager", {{{"type", "_GameManager"}, {"delayTime", 1}}}),
        At(Tagged(Obj("Player"), "Player"), 6, 0, 0),
        Obj("Boss",
            {{{"type", "Boss_3_Missile_Launcher"},
              {"gamemanager", Ref("GameManager")},
              {"missileParent", Ref("Missiles")},
              {"launchPoints", {Ref("Boss/Left"), Ref("Boss/Right")}},
              {"firstDelay", 0.5},
              {"period", period},
              {"lifetime", 3}}},
            {At(Obj("Left"), -2, 0, 30), At(Obj("Right"), 2, 0, 30)}),
        Obj("Missiles", {}, missiles),
    });
}

TEST_F(Boss3World, MissileRackSendsFromEachPointInTurnAfterTheOpening) {
    Load(RackScene(1));
    for (GameObject* p : {O("Boss/Left"), O("Boss/Right")}) p->SetEulerAngles(Vec3(0, 180, 0)); // toward the ship
    auto* rack = C<Boss_3_Missile_Launcher>("Boss");
    RunUntil(1.45);
    EXPECT_EQ(rack->launched, 0) << "delayTime 1 + firstDelay 0.5";
    RunUntil(1.55);
    ASSERT_EQ(rack->launched, 1);
    EXPECT_TRUE(O("Missiles/M0")->activeSelf());
    // The flight runs along z, so x still tells which point the missile left from.
    EXPECT_NEAR(O("Missiles/M0")->position().x, -2, 1e-3);
    RunUntil(2.55);
    EXPECT_EQ(rack->launched, 2);
    EXPECT_NEAR(O("Missiles/M1")->position().x, 2, 1e-3);
    RunUntil(3.1);
    EXPECT_EQ(rack->launched, 2) << "both missiles in flight: nothing free";
    // flying straight at 20 u/s from z 30, the first one passes z 0 - 3 after 1.65 s
    RunUntil(3.3);
    // Launched at about 1.5 s, the missile is past the ship at about 3.15 s. Its lifetime would
    // last until 4.5 s, so the passing is what hides it here.
    EXPECT_FALSE(O("Missiles/M0")->activeSelf()) << "gone once it has flown past the ship";
}

TEST_F(Boss3World, MissileRackLifetimeEndsAMissileThatNeverPasses) {
    Load(RackScene(0));
    auto* rack = C<Boss_3_Missile_Launcher>("Boss");
    Frames(1);
    // This comes one frame after loading, well before the opening delay of 1 s ends: a direct call
    // launches without waiting for it.
    rack->LaunchMissile(); // the points face +z: away from the ship
    ASSERT_TRUE(O("Missiles/M0")->activeSelf());
    RunUntil(Now() + 2.9);
    EXPECT_TRUE(O("Missiles/M0")->activeSelf());
    RunUntil(Now() + 0.2);
    EXPECT_FALSE(O("Missiles/M0")->activeSelf()) << "lifetime 3";
    // The clock now stands past 3 s, while timed launches would have begun at 1.5 s, so a count of
    // 1 shows that none were planned.
    EXPECT_EQ(rack->launched, 1) << "period 0: only events launch";
}

TEST_F(Boss3World, MissileRackHiddenSendsNothing) {
    Load(RackScene(0));
    Frames(1);
    // Hiding the parent leaves both missiles free by their own flags, so the launch has to be
    // refused because of the parent, and the counter must not move.
    O("Missiles")->SetActive(false);
    C<Boss_3_Missile_Launcher>("Boss")->LaunchMissile();
    EXPECT_EQ(C<Boss_3_Missile_Launcher>("Boss")->launched, 0);
}

} // namespace
} // namespace rf::boss3test
