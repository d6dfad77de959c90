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
