// The stage flow of a phase: the phase timer, the score handed to the save data, and the hand-over
// to the next scene; and the global state that carries a run from scene to scene.
#include "flow_fixture.hpp"

#include "hud/Ingame_UI.hpp"
#include "state/SaveDataScript.hpp"
#include "state/_GameManager.hpp"

namespace rf::flowtest {
namespace {

TEST(FlowStage, TimerCountsFromTheEndOfTheOpeningAndStopsAtTheScore) {
    FlowWorld f;
    f.Load(RingScene(8, true, true, 3), "Boss_1_Phase_2");
    auto* gm = f.Find<_GameManager>("GameManager");
    f.Until(3.0);
    EXPECT_EQ(gm->CurrentScore, 0);
    // Halfway between two counts, so a frame of rounding at either end cannot change the expected
    // score.
    f.Until(10.5);
    EXPECT_EQ(gm->CurrentScore, 8) << "counts at 3, 4, ..., 10 s";
    gm->SubmitPhaseScore();
    auto* save = f.Find<SaveDataScript>("Save");
    ASSERT_EQ(save->submitted.size(), 1u);
    EXPECT_EQ(save->submitted[0].score, 8);
    // Left running, the timer would have added counts at 11, 12 and 13 s by now.
    f.Until(14);
    EXPECT_EQ(gm->CurrentScore, 8) << "the timer stops with the submission";
}

TEST(FlowStage, PausedTimeAddsNothing) {
    FlowWorld f;
    f.Load(RingScene(8, true, true, 3), "Boss_1_Phase_2");
    auto* gm = f.Find<_GameManager>("GameManager");
    // Also between counts: those at 3, 4 and 5 s are in, and the next is due at 6 s.
    f.Until(5.5);
    const int before = gm->CurrentScore;
    f.w.SetTimeScale(0);
    // The wait is given in frames because the game clock stands still at time scale 0.
    f.Frames(60 * 10);
    EXPECT_EQ(gm->CurrentScore, before);
    f.w.SetTimeScale(1);
    // One second of game time from 5.5 s crosses a single count, the one at 6 s. Time credited for
    // the pause would show up as a larger score.
    f.Until(f.w.time().gameTime + 1.0);
    EXPECT_EQ(gm->CurrentScore, before + 1);
}

// Finishing boss 1 stores page 2 and finishing boss 2 stores page 3. Boss 3 has no further page to
// move on to, so it stores 3 again. A phase that is not a boss's third leaves the preference
// alone.
TEST(FlowStage, FinishingABossStoresTheMenuPage) {
    struct Case {
        const char* scene;
        int expect; // -1: the preference stays as it was
    };
    for (Case c : {Case{"Boss_1_Phase_3", 2}, Case{"Boss_2_Phase_3", 3}, Case{"Boss_3_Phase_3", 3},
                   Case{"Boss_1_Phase_2", -1}}) {
        FlowWorld f;
        // The starting page, 1, differs from each page a finished boss stores, so an untouched
        // preference can be told from a written one.
        GlobalPrefs().SetInt("levelSelection", 1);
        // Set again for each case, since the case before leaves it false and the last check would
        // then prove nothing.
        StaticVal::firstLaunch = true;
        f.Load(RingScene(8, true, true, 3), c.scene);
        f.Frames(2);
        f.Find<_GameManager>("GameManager")->StartLoadSceneEndBoss();
        EXPECT_EQ(GlobalPrefs().GetInt("levelSelection"), c.expect < 0 ? 1 : c.expect) << c.scene;
        EXPECT_FALSE(StaticVal::firstLaunch);
    }
}

TEST(FlowStage, WithoutStatUpTheNextSceneComesTwoSecondsAfterTheCurtain) {
    FlowWorld f;
    f.Load(RingScene(8, true, true, 3), "Boss_1_Phase_1");
    auto* gm = f.Find<_GameManager>("GameManager");
    auto* hud = f.Find<Ingame_UI>("Canvas");
    f.Until(5);
    const double start = f.w.time().gameTime;
    gm->StartLoadScene();
    // Each moment is checked 0.05 s before and after it is due. With the start near 5 s, the
    // curtain falls at about 8.5 s and the switch at about 10.5 s.
    f.Until(start + 3.5 - 0.05);
    EXPECT_EQ(hud->closeRequests, 0);
    f.Until(start + 3.5 + 0.05);
    EXPECT_EQ(hud->closeRequests, 1);
    f.Until(start + 3.5 + 2 - 0.05);
    EXPECT_EQ(f.w.activeSceneName(), "Boss_1_Phase_1");
    f.Until(start + 3.5 + 2 + 0.05);
    EXPECT_EQ(f.w.activeSceneName(), "Boss_1_Phase_2");
}

TEST(FlowStage, WithStatUpTheSceneWaitsForTheChoicePlusFiveSeconds) {
    FlowWorld f;
    f.Load(RingScene(8, true, true, 3, /*withStatUp=*/true), "Boss_1_Phase_1");
    auto* gm = f.Find<_GameManager>("GameManager");
    auto* hud = f.Find<Ingame_UI>("Canvas");
    f.Until(5);
    GameObject* cam = f.w.FindWithTag("MainCamera");
    EXPECT_FALSE(f.w.FindPath("CamEnd")->activeSelf()) << "the end camera is hidden before the first frame";
    const double start = f.w.time().gameTime;
    gm->StartLoadScene();
    f.Until(start + 3.6);
    EXPECT_EQ(hud->statUpOpened, 1);
    EXPECT_FALSE(cam->Get<Camera>()->enabled());
    EXPECT_TRUE(f.w.FindPath("CamEnd")->activeSelf());
    // Far beyond the 5.5 s at which a scene without the stat-up choice would have switched.
    f.Until(start + 30);
    EXPECT_EQ(f.w.activeSceneName(), "Boss_1_Phase_1") << "no switch before the choice is made";
    // the choice is confirmed; its own 3 s wait is the stat-up panel's, then the flow's 2 s
    const double chosen = f.w.time().gameTime;
    // Called directly, this skips the panel's 3 s, so 2 of the 5 seconds in the test's name are
    // measured here.
    gm->ActivateSceneStatUp();
    EXPECT_EQ(hud->closeRequests, 1);
    f.Until(chosen + 2 - 0.05);
    EXPECT_EQ(f.w.activeSceneName(), "Boss_1_Phase_1");
    f.Until(chosen + 2 + 0.05);
    EXPECT_EQ(f.w.activeSceneName(), "Boss_1_Phase_2");
}

TEST(FlowStage, LastPhaseHandsOverAtOnce) {
    FlowWorld f;
    f.Load(RingScene(8, true, true, 3), "Boss_2_Phase_3");
    auto* gm = f.Find<_GameManager>("GameManager");
    auto* hud = f.Find<Ingame_UI>("Canvas");
    f.Until(4);
    gm->StartLoadScene();
    // Two frames are far too short for the 3.5 s delay of the earlier phases, so a request by now
    // means that delay was skipped.
    f.Frames(2);
    EXPECT_EQ(hud->closeRequests, 1) << "a third phase closes the curtain on the next frame";
}

TEST(FlowStage, GlobalStateResetsForANewRunOnly) {
    // These statics outlive a test, so they are reset here and again at the end to keep the values
    // below from reaching other tests.
    StaticVal::ResetProcessState();
    // The run's values are all moved off their defaults first, otherwise a reset that missed one
    // would go unnoticed.
    StaticVal::playerhealth = 2.5f;
    StaticVal::healthStatUp = 2;
    StaticVal::attackStatUp = 1;
    StaticVal::attackStatUpActive = true;
    StaticVal::cpd = 4;
    StaticVal::RoadSpeed = 80;
    StaticVal::spawnBuilding = true;
    StaticVal::dash = true;
    StaticVal::firstLaunch = false;
    StaticVal::sHeight = 720;
    StaticVal::sWidht = 1280;
    StaticVal::resetStaticVal();
    EXPECT_EQ(StaticVal::playerhealth, 10);
    EXPECT_EQ(StaticVal::healthStatUp, 0);
    EXPECT_EQ(StaticVal::attackStatUp, 0);
    EXPECT_FALSE(StaticVal::attackStatUpActive);
    EXPECT_EQ(StaticVal::cpd, 0);
    EXPECT_EQ(StaticVal::RoadSpeed, 45);
    EXPECT_FALSE(StaticVal::spawnBuilding);
    EXPECT_FALSE(StaticVal::dash);
    // what belongs to the process stays
    EXPECT_FALSE(StaticVal::firstLaunch);
    EXPECT_EQ(StaticVal::sHeight, 720);
    EXPECT_EQ(StaticVal::sWidht, 1280);
    EXPECT_EQ(StaticVal::InitialRoadSpeed, 45);
    StaticVal::ResetProcessState();
}

TEST(FlowStage, HealthCarriesIntoTheNextPhase) {
    FlowWorld f;
    f.Load(RingScene(8, true, true, 3), "Boss_1_Phase_1");
    // Not the 10 that a new run starts with, so a reset during the hand-over would show.
    StaticVal::playerhealth = 6;
    f.Until(4);
    f.Find<_GameManager>("GameManager")->StartLoadScene();
    // Just past the 3.5 + 2 s that the hand-over takes.
    f.Until(f.w.time().gameTime + 6);
    EXPECT_EQ(f.w.activeSceneName(), "Boss_1_Phase_2");
    EXPECT_EQ(StaticVal::playerhealth, 6);
}

} // namespace
} // namespace rf::flowtest
