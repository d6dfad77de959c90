// The three phase scenes as shipped: the wiring that boss 1's code finds by position, name and
// index, checked on the real data, and a few seconds of each phase without a data fault.
#include "test_boss1_fixture.hpp"

#include "bosses/boss1/Boss1_Audio.hpp"
#include "bosses/boss1/Boss1_Phase3_Additional_Behav.hpp"
#include "bosses/boss1/Boss1_Shoot_Behav.hpp"
#include "bosses/boss1/Boss1_Throw_Behav.hpp"
#include "bosses/boss1/Boss_1_Alpha_Behav.hpp"
#include "bosses/boss1/Boss_1_Alpha_Damage_Detector.hpp"
#include "bosses/boss1/Boss_1_Phase_2_Additional_Behav.hpp"
#include "platform/contacts.hpp"
#include "platform/project.hpp"
#include "player/Player_Skill.hpp"
#include "player/Player_Stats.hpp"
#include "stage/RoadParentScript.hpp"
#include "stage/RoadScript.hpp"
#include "state/_GameManager.hpp"

namespace rf::boss1test {
namespace {

class Boss1SceneData : public Boss1World {
protected:
    Boss_1_Alpha_Behav* boss = nullptr;
    GameObject* bossObj = nullptr;

    void Open(int phase) {
        std::string err;
        ASSERT_TRUE(LoadProject(w, RINGFIRE_DATA_DIR, err)) << err;
        ASSERT_TRUE(w.LoadSceneNow(w.BuildIndexOf("Boss_1_Phase_" + std::to_string(phase)), err)) << err;
        // The first phase opens behind its loading cover: lift it as a player would.
        if (w.Find("LoadingCover")) {
            w.Frame(1.0 / 60);
            ASSERT_TRUE(ClickObjectNamed(w, "Play"));
            for (int i = 0; i < 120 && w.time().timeScale < 1; ++i) w.Frame(1.0 / 60);
            ASSERT_EQ(w.time().timeScale, 1.f);
        }
        bossObj = O("Boss1/BossPhase" + std::to_string(phase));
        boss = bossObj ? bossObj->Get<Boss_1_Alpha_Behav>() : nullptr;
        ASSERT_NE(boss, nullptr);
    }
};

class Boss1Scenes : public Boss1SceneData, public ::testing::WithParamInterface<int> {};

TEST_P(Boss1Scenes, BossIsWiredAndThePhasePlaysWithoutDataFaults) {
    const int phase = GetParam();
    Open(phase);
    EXPECT_TRUE(boss->healthBar) << "the bar is the boss's health";
    EXPECT_TRUE(boss->gamemanager && boss->roadParentScript && boss->bossaudio && boss->SelfAnimate);
    EXPECT_TRUE(boss->ExplosionDead);
    EXPECT_FALSE(boss->BulletParent.empty());
    for (const ObjRef& p : boss->BulletParent) EXPECT_TRUE(p);
    // every road piece has its entrance and body
    for (GameObject* piece : O("Road")->children()) {
        auto* r = piece->Get<RoadScript>();
        ASSERT_NE(r, nullptr);
        ASSERT_TRUE(r->TunnelSpawn);
        EXPECT_EQ(r->TunnelSpawn->childCount(), 2);
    }
    SetLogCapture(true);
    ClearCapturedLog();
    RunUntil(Now() + 12);
    for (const std::string& line : CapturedLog()) EXPECT_EQ(line.find("no receiver"), std::string::npos) << line;
    SetLogCapture(false);
}

INSTANTIATE_TEST_SUITE_P(Boss1Phases, Boss1Scenes, ::testing::Values(1, 2, 3));

TEST_F(Boss1SceneData, Phase2ShieldsCoverTheRingAndAReturnedThrowEndsInTheBody) {
    Open(2);
    auto* thrower = bossObj->Get<Boss1_Throw_Behav>();
    ASSERT_NE(thrower, nullptr);
    RunUntil(Now() + 3); // the entrance is over: the boss and its shields are in place
    GameObject* mouth = thrower->Mouth();
    ASSERT_NE(mouth, nullptr);
    // the throw mouth lies inside the body's volume, so a returned throw always lands a hit
    auto* body = O("Boss1/BossPhase2/Hitbox")->Get<BoxCollider>();
    ASSERT_NE(body, nullptr);
    ColliderShape dot;
    dot.kind = ShapeKind::Sphere;
    dot.center = mouth->position();
    dot.radius = 0.4f;
    EXPECT_TRUE(ShapesOverlap(dot, body->WorldShape()));
    // shields "1" to "4"; from every waypoint of the ring a bullet meets exactly one of them
    std::vector<GameObject*> shields;
    for (int n = 1; n <= 4; ++n) {
        GameObject* s = O("Boss1/BossPhase2/Shields/" + std::to_string(n));
        ASSERT_NE(s, nullptr);
        auto* d = s->Get<Boss_1_Alpha_Damage_Detector>();
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->ShieldDamage);
        shields.push_back(s);
    }
    for (GameObject* wp : O("Ring")->children()) {
        ColliderShape shot;
        shot.kind = ShapeKind::Sphere;
        shot.radius = 0.35f;
        shot.center = Vec3(wp->position().x, wp->position().y, shields[0]->position().z);
        int hit = 0;
        for (GameObject* s : shields) hit += ShapesOverlap(shot, s->Get<BoxCollider>()->WorldShape());
        EXPECT_EQ(hit, 1) << wp->name();
    }
    // what shield "1" uncovers: the boss's child 1, its child 0, that one's child 1
    GameObject* part = bossObj->child(1)->child(0)->child(1);
    ASSERT_NE(part, nullptr);
    EXPECT_FALSE(part->activeSelf());
    auto* group = C<Boss_1_Phase_2_Additional_Behav>("CecungukPhase2");
    EXPECT_EQ(group->MovePosition.size(), 5u);
    EXPECT_EQ(group->EndPosition.size(), 2u);
}

// Phase 1's lasers hurt the ship for as long as it stays in a beam: a touch costs a point and
// leaves the laser burning, whatever the laser objects are called.
TEST_F(Boss1SceneData, Phase1LasersStayOnWhenTheyHitTheShip) {
    Open(1);
    auto* gun = bossObj->Get<Boss1_Shoot_Behav>();
    auto* stats = C<Player_Stats>("Player");
    ASSERT_TRUE(gun && stats);
    ASSERT_EQ(gun->BulletSpecialLaser.size(), 4u);
    RunUntil(Now() + 1);
    GameObject* ship = O("Player");
    for (const ObjRef& laser : gun->BulletSpecialLaser) {
        ASSERT_TRUE(laser);
        ClearTrace();
        stats->Attackable = true;
        laser->SetPosition(Vec3(ship->position().x, ship->position().y, laser->position().z));
        laser->SetActive(true);
        laser->child(0)->SetActive(true);
        laser->Get<BoxCollider>()->SetEnabled(true);
        Frames(3);
        EXPECT_EQ(Count("player_hit"), 1) << laser->name();
        EXPECT_TRUE(laser->activeSelf()) << laser->name() << " was switched off by the ship";
        laser->Get<BoxCollider>()->SetEnabled(false);
        laser->SetActive(false);
        Frames(1);
    }
}

// One attack, one pattern: the attack clips call the gun's entry points only, so each pick of the
// loop fires one pattern and the next pick comes once, 3 s after it ends.
TEST_F(Boss1SceneData, Phase1EachPickFiresOnePattern) {
    Open(1);
    RunUntil(Now() + 60);
    std::vector<std::string> seen;
    for (const Json& e : Events("boss_attack")) seen.push_back(e["kind"]);
    ASSERT_GE(seen.size(), 6u);
    // the kinds between one pick and the next: exactly one pattern (the last pick may still run)
    std::vector<int> patterns;
    for (const std::string& k : seen) {
        if (k.rfind("pick_", 0) == 0) patterns.push_back(0);
        else if (!patterns.empty()) ++patterns.back();
    }
    const int picks = int(patterns.size());
    for (int i = 0; i + 1 < picks; ++i) EXPECT_EQ(patterns[size_t(i)], 1) << "pick " << i;
    EXPECT_GE(picks, 4);
}

// A returned throw breaks the shield of the ring's quarter that the ship threw from: two
// waypoints to a shield, "1" upper right round to "4" lower right, and only that one.
class Boss1ShieldFromWaypoint : public Boss1SceneData, public ::testing::WithParamInterface<int> {};

TEST_P(Boss1ShieldFromWaypoint, ReturnedThrowBreaksTheShieldOfItsQuarter) {
    const int wp = GetParam();
    //                              WP0  WP1  WP2  WP3  WP4  WP5  WP6  WP7
    const char* const expected[] = {"3", "4", "4", "1", "1", "2", "2", "3"};
    Open(2);
    auto* thrower = bossObj->Get<Boss1_Throw_Behav>();
    auto* skill = C<Player_Skill>("Player");
    auto* stats = C<Player_Stats>("Player");
    ASSERT_TRUE(thrower && skill && stats);
    Frames(1);          // the thrower has picked its mouth
    thrower->StopCor(); // and throws nothing of its own in the way
    // at several moments of the boss's sway
    for (double wait : {3.0, 0.7, 1.1}) {
        RunUntil(Now() + wait);
        ClearTrace();
        GameObject* point = O("Ring")->child(wp);
        GameObject* stone = thrower->ObjToThrow.get();
        ASSERT_TRUE(point && stone);
        stone->SetPosition(point->position());
        stone->SetTag("Bullet_Boss_Special_1");
        stone->SetActive(true);
        stats->StartSequence(skill->ParryThrowObj(stone, thrower->Mouth()));
        RunUntil(Now() + 1.6);
        const auto broken = Events("boss_shield_broken");
        ASSERT_EQ(broken.size(), 1u) << "from WP" << wp << " after " << wait << " s";
        EXPECT_EQ(broken[0]["shield"], expected[wp]) << "from WP" << wp;
        // put the shield back for the next throw
        RunUntil(Now() + 1);
        GameObject* shield = O(std::string("Boss1/BossPhase2/Shields/") + expected[wp]);
        shield->SetActive(true);
        shield->SetLocalScale(Vec3(1));
    }
}

INSTANTIATE_TEST_SUITE_P(Boss1Ring, Boss1ShieldFromWaypoint, ::testing::Range(0, 8));

// The stone the ship threw back is whole on the boss's next throw.
TEST_F(Boss1SceneData, Phase2StoneIsWholeOnTheThrowAfterAReturn) {
    Open(2);
    auto* thrower = bossObj->Get<Boss1_Throw_Behav>();
    auto* skill = C<Player_Skill>("Player");
    auto* stats = C<Player_Stats>("Player");
    ASSERT_TRUE(thrower && skill && stats);
    GameObject* stone = thrower->ObjToThrow.get();
    auto throws = [] { return Count("boss_throw"); };
    for (int i = 0; i < 1200 && throws() == 0; ++i) Frames(1);
    ASSERT_EQ(throws(), 1);
    Frames(20);
    // caught in the air and thrown back, as the ship's shield does
    thrower->StopLaunch();
    stats->StartSequence(skill->ParryThrowObj(stone, thrower->Mouth()));
    for (int i = 0; i < 1200 && throws() == 1; ++i) Frames(1);
    ASSERT_EQ(throws(), 2);
    Frames(10);
    ASSERT_TRUE(stone->activeInHierarchy());
    std::vector<GameObject*> todo{stone};
    int renderers = 0;
    while (!todo.empty()) {
        GameObject* o = todo.back();
        todo.pop_back();
        for (MeshRenderer* r : o->GetAll<MeshRenderer>()) {
            ++renderers;
            EXPECT_TRUE(r->enabled()) << o->name() << " is hidden on the second throw";
        }
        for (GameObject* c : o->children()) todo.push_back(c);
    }
    EXPECT_GE(renderers, 2);
}

// The escort dies with the phase-2 boss: from the death to the next scene, nobody fires.
TEST_F(Boss1SceneData, Phase2GroupStopsShootingAtTheBossDeath) {
    Open(2);
    RunUntil(Now() + 14); // the group's first spin attack has come
    ASSERT_GT(C<Boss1_Shoot_Behav>("CecungukPhase2")->bulletsFired, 0);
    boss->UpdateHealth(100000);
    ASSERT_FALSE(boss->DoSpawnTunnel);
    const double end = Now();
    RunUntil(end + 30);
    for (const Json& e : Events("boss_attack")) EXPECT_LE(e["t"].get<double>(), end) << e.dump();
}

// Phase 3 with the ship unhurt, to the boss's death and beyond: the attack cycle never stalls,
// every special attack with time to throw throws, every request of the thrower is answered by a
// throw before the next one, and nothing of the boss attacks, throws or plans after its death.
TEST_F(Boss1SceneData, Phase3ThrowsComeAndNothingAttacksAfterTheDeath) {
    int specials = 0;
    for (uint64_t seed : {1u, 4u, 7u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        GlobalRandom().Seed(seed);
        Open(3);
        auto* stats = C<Player_Stats>("Player");
        ASSERT_NE(stats, nullptr);
        ClearTrace();
        double end = -1;
        for (int i = 0; i < 60 * 170; ++i) {
            stats->Attackable = false;
            Frames(1);
            if (end < 0 && !boss->DoSpawnTunnel) end = Now();
        }
        ASSERT_GT(end, 0) << "the boss should fall to the ship's fire";
        std::vector<double> throws;
        for (const Json& e : Events("boss_throw")) throws.push_back(e["t"]);
        auto thrownIn = [&](double from, double to) {
            return std::any_of(throws.begin(), throws.end(), [&](double t) { return t > from && t <= to; });
        };
        std::vector<Json> attacks, requests;
        for (const Json& e : Events("boss_attack")) {
            if (e["kind"] == "formation" || e["kind"] == "special_throw") attacks.push_back(e);
            if (e["kind"] == "throw_request") requests.push_back(e);
        }
        // the cycle never stalls: the longest attack (the columns, 14 s) and its 4 s rest, and a bit
        for (size_t i = 1; i < attacks.size(); ++i)
            EXPECT_LT(attacks[i]["t"].get<double>() - attacks[i - 1]["t"].get<double>(), 22.0) << attacks[i].dump();
        EXPECT_LT(end - attacks.back()["t"].get<double>(), 22.0) << "the attacks stopped";
        for (size_t i = 0; i < attacks.size(); ++i) {
            const double t = attacks[i]["t"];
            if (attacks[i]["kind"] != "special_throw" || t > end - 3) continue;
            ++specials;
            const double next = i + 1 < attacks.size() ? attacks[i + 1]["t"].get<double>() : end;
            EXPECT_TRUE(thrownIn(t, next)) << "special attack at " << t << " s threw nothing";
        }
        for (size_t i = 0; i < requests.size(); ++i) {
            const double t = requests[i]["t"];
            if (t > end - 3) continue;
            const double next = i + 1 < requests.size() ? requests[i + 1]["t"].get<double>() : end;
            EXPECT_TRUE(thrownIn(t, next)) << "throw request at " << t << " s was lost";
        }
        for (const char* name : {"boss_attack", "boss_attack_done", "boss_throw", "throw_missed"})
            for (const Json& e : Events(name)) EXPECT_LE(e["t"].get<double>(), end) << name << " after the death";
        for (const Json& e : Events("sound")) {
            const bool launch = e["clip"].get<std::string>().find("launch") != std::string::npos;
            EXPECT_FALSE(launch && e["t"].get<double>() > end) << "a launch sound after the death";
        }
        w.ClearScene();
        ClearTrace();
    }
    EXPECT_GE(specials, 2);
}

TEST_F(Boss1SceneData, Phase3MinionsAndColumnsMatchTheGun) {
    Open(3);
    EXPECT_FALSE(bossObj->child(0)->activeSelf()) << "the first child is the last blast";
    auto* extra = bossObj->Get<Boss1_Phase3_Additional_Behav>();
    auto* gun = bossObj->Get<Boss1_Shoot_Behav>();
    ASSERT_TRUE(extra && gun);
    ASSERT_EQ(extra->wormIdleController.size(), 6u);
    for (const auto& m : extra->wormIdleController) {
        ASSERT_TRUE(m);
        EXPECT_FALSE(m.gameObject()->child(0)->activeSelf()) << "each minion's explosion waits";
    }
    ASSERT_TRUE(gun->Bullet2Parent);
    EXPECT_LE(gun->Bullet2Parent->childCount(), int(gun->BulletSpawnLocation.size())) << "a column per muzzle";
    EXPECT_EQ(gun->BulletSpecialLaser.size(), 4u);
}

} // namespace
} // namespace rf::boss1test
