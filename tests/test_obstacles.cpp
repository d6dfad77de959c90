// Boss 3's obstacle rows and the minor craft: the rules a row keeps as it raises its blocks, its
// trip down the road, the rhythm of rows, the craft's single spawns, waves and hits.
#include "test_boss1_fixture.hpp"

#include "stage/EnemyParentController.hpp"
#include "stage/MinorCraft.hpp"
#include "stage/ObstacleManager.hpp"
#include "stage/ObstacleTest.hpp"

#include <cmath>

namespace rf::boss1test {
namespace {

// A manager "Obstacles" at z 60 with `rows` rows of `blocks` inactive blocks each.
Json ObstacleScene(int rows, int blocks, Json manager = Json::object()) {
    // The row scripts and blocks all start inactive, so nothing is raised until a test or the
    // manager switches a row on.
    Json rowObjs = Json::array();
    for (int r = 0; r < rows; ++r) {
        Json b = Json::array();
        // Blocks stand one unit apart at x = i - 5.5, so twelve of them span -5.5 to 5.5 and other
        // counts sit off centre. At y -7.5 they begin below the -6.5 that the rising test takes as
        // the floor.
        for (int i = 0; i < blocks; ++i)
            b.push_back(At(Inactive(Obj("B" + std::to_string(i))), float(i) - 5.5f, -7.5f, 0));
        rowObjs.push_back(Inactive(Obj("Row" + std::to_string(r), {{{"type", "ObstacleTest"}}}, b)));
    }
    // The caller's fields arrive by value and only gain the type, so a test names just the
    // settings it wants to override.
    manager["type"] = "ObstacleManager";
    return Json::array({At(Obj("Obstacles", {manager}, rowObjs), 0, -3, 60)});
}

// The raised blocks of a row, as a string: '#' up, '.' down.
std::string Pattern(GameObject* row) {
    // Reads activeSelf, the block's own flag, so the pattern is still true to the blocks when the
    // row itself is switched off.
    std::string s;
    for (GameObject* b : row->children()) s += b->activeSelf() ? '#' : '.';
    return s;
}

// Runs of '.' at least `w` long everywhere, and no run of '#' longer than `wall`.
bool KeepsTheRules(const std::string& p, size_t wall, size_t hole) {
    // One pass with two run lengths, each cleared when the other kind of block turns up. The loop
    // takes one step past the end and sees an imaginary '#', so a hole at the end of the row is
    // measured too: "##." with hole 2 reaches i = 3 with down = 1 and fails.
    size_t up = 0, down = 0;
    for (size_t i = 0; i <= p.size(); ++i) {
        const char c = i < p.size() ? p[i] : '#';
        if (c == '#') {
            if (down > 0 && down < hole) return false;
            down = 0;
            // The imaginary block past the end must not lengthen the last wall, hence the test on
            // i before counting.
            if (i < p.size() && ++up > wall) return false;
        } else {
            up = 0;
            ++down;
        }
    }
    return true;
}

// One set of manager settings and a row length; maxInterlude is also the longest wall the test
// accepts.
struct RowCase {
    int blocks;
    int minAppear, maxAppear, maxInterlude;
};

class ObstacleRow : public Boss1World, public ::testing::WithParamInterface<RowCase> {};

// One loaded row is switched on and off 300 times, since each activation draws a new pattern.
TEST_P(ObstacleRow, NeverAWallTooLongNorAHoleOneBlockWide) {
    const RowCase& c = GetParam();
    Load(ObstacleScene(1, c.blocks,
                       {{"minAppear", c.minAppear}, {"maxAppear", c.maxAppear}, {"maxInterlude", c.maxInterlude}}));
    GameObject* row = O("Obstacles/Row0");
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        // Seeding right before the activation makes the pattern depend on this seed alone, so the
        // seed in a failure message is enough to get the row back.
        GlobalRandom().Seed(seed);
        row->SetActive(true);
        // No frame has run yet, so the row must have chosen its blocks within SetActive itself.
        const std::string p = Pattern(row);
        EXPECT_TRUE(KeepsTheRules(p, size_t(c.maxInterlude), 2)) << p << " (seed " << seed << ")";
        // Do not read counter as the number of '#'. Six blocks with walls of at most 3 and holes
        // of at least 2 have room for four raised, as in "###..#", yet counter must reach min(5,
        // 6) = 5.
        EXPECT_GE(C<ObstacleTest>("Obstacles/Row0")->counter, std::min(c.minAppear, c.blocks)) << p;
        // The upper limit is exclusive: with maxAppear 12 the highest counter allowed is 11.
        EXPECT_LT(C<ObstacleTest>("Obstacles/Row0")->counter, c.maxAppear);
        row->SetActive(false);
        EXPECT_EQ(Pattern(row), std::string(size_t(c.blocks), '.')) << "a row put away lowers all its blocks";
    }
}

// In the last two cases not even the minimum of 5 fits, so the lower limit on counter falls to the
// row length, 3 and 1.
INSTANTIATE_TEST_SUITE_P(Obstacles, ObstacleRow,
                         ::testing::Values(RowCase{12, 5, 12, 3}, // the defaults
                                           RowCase{12, 4, 8, 2}, RowCase{20, 5, 12, 3},
                                           RowCase{6, 5, 12, 3}, // fewer blocks than the draw: no hang
                                           RowCase{3, 5, 12, 3}, RowCase{1, 5, 12, 3}));

// From z 60 at 10 units a second a row reaches its end at z -25 after 8.5 s, so ten seconds are
// enough for an empty one to pass as well.
TEST_F(Boss1World, ObstacleRowWithoutBlocksIsSentAndPasses) {
    Load(ObstacleScene(1, 0));
    O("Obstacles/Row0")->SetActive(true);
    RunUntil(10);
    EXPECT_FALSE(O("Obstacles/Row0")->activeSelf());
}

TEST_F(Boss1World, ObstacleBlocksRiseOutOfTheFloorTurnedByQuarters) {
    for (const bool flat : {false, true}) {
        Load(ObstacleScene(1, 12, {{"flat", flat}}));
        GameObject* row = O("Obstacles/Row0");
        row->SetActive(true);
        // The raised blocks are noted before any frame runs, so the first height check sees the
        // start of the rise and the later ones follow the same blocks.
        std::vector<GameObject*> up;
        for (GameObject* b : row->children())
            if (b->activeSelf()) up.push_back(b);
        ASSERT_FALSE(up.empty());
        EXPECT_LT(up[0]->localPosition().y, -6.5f) << "starts under the floor";
        Frames(70);
        for (GameObject* b : up) {
            if (!b->activeSelf()) continue;
            const float y = b->localPosition().y;
            // Flat rows stop at exactly -5, while the others may end anywhere from 2.3 to 2.5,
            // hence a band instead of one value.
            if (flat) EXPECT_FLOAT_EQ(y, -5.f);
            else EXPECT_TRUE(y >= 2.3f && y <= 2.5f) << y;
            // The angle is counted in quarter turns, so 270 degrees gives 3 and any whole number
            // passes.
            const float turn = b->eulerAngles().y / 90.f;
            EXPECT_NEAR(turn, std::round(turn), 1e-3f);
        }
    }
}

TEST_F(Boss1World, ObstacleRowSlidesToTheCameraAndCanBeSentAgain) {
    Load(ObstacleScene(1, 12));
    auto* manager = C<ObstacleManager>("Obstacles");
    GameObject* row = O("Obstacles/Row0");
    // The local z of 30 is deliberately wrong: the spawn has to put it back to 0, or the row would
    // start at world z 90.
    row->SetLocalPosition(Vec3(0, 0, 30)); // a row starts where its manager stands
    manager->RepeatSpawn();
    EXPECT_TRUE(row->activeSelf());
    EXPECT_FLOAT_EQ(row->localPosition().z, 0.f);
    RunUntil(1);
    EXPECT_NEAR(row->position().z, 60 - 10 * Now(), 0.2f) << "10 units a second";
    // If this call restarted the row at 1 s, it would be at about z -16 at 8.6 s and still out, so
    // the check below would catch it.
    manager->RepeatSpawn(); // the only row is out: nothing
    // The row covers the 85 units from 60 to -25 in 8.5 s; the two checks sit 0.1 s either side of
    // that.
    RunUntil(8.4);
    EXPECT_TRUE(row->activeSelf());
    RunUntil(8.6);
    EXPECT_FALSE(row->activeSelf()) << "gone at world z -25";
    EXPECT_EQ(Pattern(row), std::string(12, '.'));
    manager->RepeatSpawn();
    EXPECT_TRUE(row->activeSelf());
    EXPECT_NE(Pattern(row), std::string(12, '.'));
}

// With an interval of 3 the rows are due at 1, 4 and 7 s, and 7.5 s falls before the fourth at 10.
TEST_F(Boss1World, ObstacleRowsComeAtTheirRhythmUntilStopped) {
    Load(ObstacleScene(4, 12));
    auto* manager = C<ObstacleManager>("Obstacles");
    manager->startAttack(3);
    RunUntil(7.5);
    auto rows = Events("obstacle_row");
    ASSERT_EQ(rows.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(rows[size_t(i)]["t"].get<double>(), 1 + 3 * i, 2 * kFrame);
        // Row0 is out until about 9.5 s, so no row has come free again and the names must run 0,
        // 1, 2.
        EXPECT_EQ(rows[size_t(i)]["row"], "Row" + std::to_string(i)) << "the first free row in order";
    }
    manager->stopAttack();
    // Twelve seconds is past the 10 s at which a fourth row would have come, yet before Row2, sent
    // at 7 s, ends its trip at about 15.5 s.
    RunUntil(12);
    EXPECT_EQ(Count("obstacle_row"), 3);
    EXPECT_TRUE(O("Obstacles/Row2")->activeSelf()) << "rows out keep coming";
}

// ---- minor craft ----

Json CraftScene() {
    // Five spawn points lie at x -2 to 2 under the spawner, which stands at world z 170 (150 +
    // 20). The pools start empty and are filled by the controller.
    Json points = Json::array();
    for (int i = 0; i < 5; ++i) points.push_back(At(Obj("P" + std::to_string(i)), float(i) - 2, 1, 0));
    return Json::array({
        At(Obj("Lanes", {}, {At(Obj("Spawner", {}, points), 0, 0, 20)}), 0, 0, 150),
        Obj("Singles"),
        Obj("Waves"),
        Obj("Craft", {{{"type", "EnemyParentController"},
                       {"EnemyParentSpawner", Ref("Lanes/Spawner")},
                       {"Enemy1", "craft_single"},
                       {"Enemy1Parent", Ref("Singles")},
                       {"Enemy2", "craft_wave"},
                       {"Enemy2Parent", Ref("Waves")}}}),
        Inactive(Tagged(Obj("Bullet", {{{"type", "SphereCollider"}, {"radius", 0.2}}}), "BulletNormal")),
    });
}

TEST_F(Boss1World, CraftPoolsAreFilledBeforeTheFirstFrame) {
    Load(CraftScene());
    // The pools exist only once the controller has started, which is why the tests below that
    // reach for a pooled craft also run one frame first.
    Frames(1);
    EXPECT_EQ(O("Singles")->childCount(), 15);
    EXPECT_EQ(O("Waves")->childCount(), 15);
    for (GameObject* c : O("Singles")->children()) EXPECT_FALSE(c->activeSelf());
}

TEST_F(Boss1World, CraftSinglesComeEachSecondAndNoneWhileAWaveIsSent) {
    Load(CraftScene());
    RunUntil(2.9);
    EXPECT_EQ(Count("craft_single") + Count("craft_wave"), 0) << "the first after 3 s";
    // long enough for several waves at one chance in ten a second
    RunUntil(150);
    const auto waves = Events("craft_wave");
    ASSERT_GE(waves.size(), 2u);
    const auto singles = Events("craft_single");
    ASSERT_FALSE(singles.empty());
    for (const Json& wave : waves) {
        const double t = wave["t"].get<double>();
        // A wave this late may not have its follow-up inside the run: the limit below allows 16.5
        // s, and 130 + 16.5 is still short of 150.
        if (t > 130) continue;
        // the slots that were free each add 0.3 s; the singles resume 3 s after the last
        double next = 1e9;
        // Finds the earliest single at or after the wave. The small margin keeps one sent at the
        // very same time in the search, so it fails the 3 s check; with none found, next stays at
        // 1e9 and the upper limit fails.
        for (const Json& s : singles)
            if (s["t"].get<double>() > t - 1e-9) next = std::min(next, s["t"].get<double>());
        EXPECT_GE(next - t, 3.0 - 1e-6) << "no single craft while the wave at " << t << " is sent";
        // Five slots at 0.3 s, the 3 s pause and 12 s of slack, as a single is left to chance.
        EXPECT_LE(next - t, 5 * 0.3 + 3 + 12) << "singles come back";
    }
}

struct FigureCase {
    int figure;
    // Expected animator states of slots 0, 2, 3 and 4, in that order; slot 1 is kept busy by the
    // test and gets none.
    std::vector<int> states;
};

class CraftWave : public Boss1World, public ::testing::WithParamInterface<FigureCase> {};

TEST_P(CraftWave, FliesItsFigureFromTheWaveOriginSkippingCraftStillOut) {
    const FigureCase& c = GetParam();
    Load(CraftScene());
    auto* spawner = C<EnemyParentController>("Craft");
    Frames(1);
    // Drops the controller's own timer, so that no single or second wave mixes with the one
    // started by hand.
    spawner->CancelAllScheduled();
    GameObject* waves = O("Waves");
    waves->child(1)->SetActive(true); // still out from the last wave
    const double t0 = Now();
    // The sequence runs up to its first wait at once, so slot 0 is out before any frame. The free
    // slots then follow at 0.3, 0.6 and 0.9 s and the wave ends at 1.2 s; the checks fall just
    // before or after those times.
    spawner->StartSequence(spawner->spawnEnemy2(c.figure));
    EXPECT_TRUE(spawner->WaveUnderWay());
    EXPECT_TRUE(waves->child(0)->activeSelf());
    RunUntil(t0 + 0.25);
    EXPECT_FALSE(waves->child(2)->activeSelf());
    RunUntil(t0 + 0.65);
    // Had slot 1 cost its 0.3 s, slot 3 would not be out until 0.9 s.
    EXPECT_TRUE(waves->child(3)->activeSelf()) << "the busy slot costs no wait";
    EXPECT_FALSE(waves->child(4)->activeSelf());
    // The timer for singles must stay unset while the wave runs and be set again by its end, or no
    // more craft would come.
    EXPECT_FALSE(spawner->IsScheduled("SpawnEnemyMethod"));
    RunUntil(t0 + 1.25);
    EXPECT_FALSE(spawner->WaveUnderWay());
    std::vector<int> states;
    for (int slot : {0, 2, 3, 4}) {
        GameObject* box = waves->child(slot);
        EXPECT_TRUE(box->activeSelf());
        states.push_back(box->Get<Animator>()->GetInteger("State"));
    }
    EXPECT_EQ(states, c.states);
    EXPECT_TRUE(spawner->IsScheduled("SpawnEnemyMethod")) << "singles are due again";
    EXPECT_FALSE(waves->child(5)->activeSelf()) << "a wave is five slots";
}

// The ship switches off a wave craft that rams it, inside its container; the container comes
// back to the pool at the end of the road and must fly its next wave whole.
TEST_F(Boss1World, CraftRammedByTheShipIsSentWholeInTheNextWave) {
    Load(CraftScene());
    auto* spawner = C<EnemyParentController>("Craft");
    Frames(1);
    spawner->CancelAllScheduled();
    GameObject* box = O("Waves")->child(0);
    box->child(0)->SetActive(false); // rammed; its container flies on and passes
    // Slot 0 is sent at once, so the craft can be checked without running a frame.
    spawner->StartSequence(spawner->spawnEnemy2(1));
    EXPECT_TRUE(box->activeSelf());
    EXPECT_TRUE(box->child(0)->activeSelf());
    EXPECT_TRUE(box->child(0)->Get<Collider>()->enabled());
}

// In figures 3 and 4 the states alternate by craft sent and not by slot number: slots 0 and 2 are
// both even, yet they get 3 and 2.
INSTANTIATE_TEST_SUITE_P(Craft, CraftWave,
                         ::testing::Values(FigureCase{1, {1, 1, 1, 1}}, FigureCase{2, {2, 2, 2, 2}},
                                           FigureCase{3, {3, 2, 3, 2}}, FigureCase{4, {3, 2, 3, 2}}));

// One bullet brings a craft down: it is used up, the craft takes no second bullet, and the wreck
// goes back to its pool 2 s later. A wave craft's container is what goes.
class CraftHit : public Boss1World, public ::testing::WithParamInterface<bool> {};

TEST_P(CraftHit, BulletIsUsedUpAndTheWreckGoesTwoSecondsLater) {
    const bool wave = GetParam();
    Load(CraftScene());
    Frames(1);
    C<EnemyParentController>("Craft")->CancelAllScheduled();
    // In the singles pool the child is the craft itself; in the waves pool it is a container with
    // the craft as its first child. The hit goes to craft, the return to the pool is watched on
    // pooled.
    GameObject* pooled = O(wave ? "Waves" : "Singles")->child(0);
    pooled->SetActive(true);
    GameObject* craft = wave ? pooled->child(0) : pooled;
    auto* script = craft->Get<MinorCraft>();
    ASSERT_NE(script, nullptr);
    GameObject* bullet = O("Bullet");
    bullet->SetActive(true);
    // The contact is reported by hand, so positions do not matter and the effects must show before
    // the next frame.
    script->OnContactEnter(bullet);
    const double hit = Now();
    EXPECT_FALSE(bullet->activeSelf()) << "used up";
    EXPECT_FALSE(craft->child(0)->activeSelf()) << "the model is gone";
    EXPECT_TRUE(craft->child(1)->activeSelf()) << "the explosion plays";
    EXPECT_FALSE(craft->Get<Collider>()->enabled()) << "not hittable any more";
    RunUntil(hit + 1.9);
    EXPECT_TRUE(pooled->activeSelf());
    RunUntil(hit + 2.05);
    EXPECT_FALSE(pooled->activeSelf());
    // sent again, it is whole
    pooled->SetActive(true);
    EXPECT_TRUE(craft->child(0)->activeSelf());
    EXPECT_TRUE(craft->Get<Collider>()->enabled());
}

INSTANTIATE_TEST_SUITE_P(Craft, CraftHit, ::testing::Values(false, true));

TEST_F(Boss1World, CraftComesDownTheRoadAtItsSpeedAndPasses) {
    // The road speed of 60 gives -60 after one second and -240 after four; the second run ends at
    // 4.1 s, just past that.
    StaticVal::RoadSpeed = 60;
    Load(CraftScene());
    Frames(1);
    C<EnemyParentController>("Craft")->CancelAllScheduled();
    GameObject* craft = O("Singles")->child(0);
    craft->SetLocalPosition(Vec3(0, 0, 0));
    craft->SetActive(true);
    RunUntil(Now() + 1);
    // The tolerance of 1.5 units is 0.025 s of travel at this speed.
    EXPECT_NEAR(craft->localPosition().z, -60, 1.5f);
    RunUntil(Now() + 3.1);
    EXPECT_FALSE(craft->activeSelf()) << "gone at local z -240";
}

} // namespace
} // namespace rf::boss1test
