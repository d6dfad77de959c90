// Boss 3's first phase: the opening (drones out, gun and launcher started), the walk, the choice
// of attack by weight and each attack's timeline, and what its death stops.
#include "test_boss3_fixture.hpp"

#include "bosses/boss3/Boss_3_Drone_Fly.hpp"
#include "bosses/boss3/Boss_3_Normal_Shoot.hpp"
#include "bosses/boss3/Boss_3_Parry_Shoot.hpp"
#include "bosses/boss3/Boss_3_Phase_1_Behav.hpp"
#include "bosses/boss3/Boss_3_Stats.hpp"
#include "platform/project.hpp"
#include "stage/ObstacleManager.hpp"

namespace rf::boss3test {
namespace {

// Runs boss 3's first phase on a clock and checks when each part of it acts, reading the trace for
// times and the components for state. The first tests build a scene whose weights make one attack
// certain, so its timeline can be followed second by second from this opening delay: the gun and
// launcher start at 3 s, and the first attack is picked at 7 s. The last two tests load the
// shipped scene instead, check the wiring the code depends on and let the phase play with its own
// random choices.
constexpr double kDelay = 3; // the stage flow's opening in these scenes

// Chances of the three attacks in the order pattern, obstacle rows, combo. A test that gives
// weight to one alone, such as {0, 1, 0}, makes the draw certain.
struct Weights {
    int touhou, obstacle, combo;
};

// Boss 3 with its phase behaviour, gun (three nozzles on three drones), launcher, two package
// patterns and an obstacle manager with three rows.
Json PhaseScene(Weights w, int parryPeriod = 0, bool together = false) {
    Json drones = Json::array();
    Json nozzles = Json::array();
    for (int i = 0; i < 3; ++i) {
        const std::string d = "D" + std::to_string(i);
        // The drones are placed at x = -3, 0 and 3, and these authored places become their flight
        // goals. Each carries its own nozzle, so the gun fires from wherever the drone is.
        drones.push_back(At(Obj(d, {{{"type", "Boss_3_Drone_Fly"}}}, {Obj("Nozzle")}), float(i) * 3 - 3, 2, -4));
        nozzles.push_back(Ref("Boss/Drones/" + d + "/Nozzle"));
    }
    Json rows = Json::array();
    for (int r = 0; r < 3; ++r) {
        Json blocks = Json::array();
        // Twelve hidden blocks give each row more than the maxAppear of 9 that the phase hands to
        // the obstacle manager.
        for (int i = 0; i < 12; ++i) blocks.push_back(Inactive(Obj("B" + std::to_string(i))));
        rows.push_back(Inactive(Obj("Row" + std::to_string(r), {{{"type", "ObstacleTest"}}}, blocks)));
    }
    // The timers differ on purpose, touhouTimer 6, obstacleTimer 7 and comboTotalTimer 8, so a
    // test can tell which of them ended an attack. The pattern weights {1, 0} make "Ring" the one
    // drawn.
    Json boss = Boss3Object(300,
                            {{{"type", "Boss_3_Phase_1_Behav"},
                              {"gamemanager", Ref("GameManager")},
                              {"flyDroneParent", Ref("Boss/Drones")},
                              {"normalShootAllAtTheSameTime", together},
                              {"timingParryShoot", parryPeriod},
                              {"touhouAttackChance", w.touhou},
                              {"obstacleChance", w.obstacle},
                              {"comboShotChance", w.combo},
                              {"touhouAttackOBJ", {Ref("Patterns/Ring"), Ref("Patterns/Fan")}},
                              {"touhouAttackWeight", {1, 0}},
                              {"touhouTimer", 6},
                              {"obstacleParentOBJ", Ref("Obstacles")},
                              {"obstacleTimer", 7},
                              {"minAppear", 4},
                              {"maxAppear", 9},
                              {"flat", true},
                              {"comboTotalTimer", 8}},
                             {{"type", "Boss_3_Normal_Shoot"},
                              {"bullet", "boss3_bullet"},
                              {"bulletParent", Ref("Pool")},
                              {"nozzleShot", nozzles}},
                             {{"type", "Boss_3_Parry_Shoot"},
                              {"ObjToThrow", Ref("Special")},
                              {"BossShootOriginOBJ", {Ref("Boss/Drones/D1")}}}},
                            {Obj("Drones", {}, drones)});
    auto pattern = [](const std::string& name) {
        return Inactive(Obj(name, {{{"type", "ShotController"}, {"pool", Ref("Patterns")}}}));
    };
    Json stage = Boss3Stage(At(std::move(boss), 0, 0, 40),
                            {Obj("Pool"), Obj("Patterns", {{{"type", "ShotPool"}}}, {pattern("Ring"), pattern("Fan")}),
                             At(Obj("Obstacles", {{{"type", "ObstacleManager"}}}, rows), 0, -3, 60),
                             Inactive(Tagged(Obj("Special"), "Untagged"))});
    // The ship goes in front of the boss so that it already exists when the launcher is created
    // and looks for it.
    stage.insert(stage.begin(), At(Tagged(Obj("Player"), "Player"), 0, -3.2f, 0));
    return stage;
}

// Make loads the scene, runs one frame and only then fetches the behaviour and the animator, so
// both pointers are null before it is called.
class Boss3Phase1 : public Boss3World {
protected:
    Boss_3_Phase_1_Behav* phase = nullptr;
    Animator* anim = nullptr;
    void Make(Weights w, int parryPeriod = 0, bool together = false) {
        Load(PhaseScene(w, parryPeriod, together), "Boss_3_Phase_1");
        Frames(1);
        phase = C<Boss_3_Phase_1_Behav>("Boss");
        anim = C<Animator>("Boss");
    }
    // Collects the times of one event in trace order. A kind narrows them to entries with that
    // "kind" value; left empty, it takes them all.
    static std::vector<double> Times(const std::string& event, const std::string& kind = "") {
        std::vector<double> out;
        for (const Json& e : Events(event))
            if (kind.empty() || e["kind"] == kind) out.push_back(e["t"].get<double>());
        return out;
    }
};

// Follows the opening in order: the drones wait at the local origin until the delay ends, reach
// their places within 2 s, and the gun's first volley comes 1 s after its start, at 4 s on the
// clock.
TEST_F(Boss3Phase1, OpeningCallsTheDronesOutAndStartsTheGun) {
    Make({0, 1, 0});
    EXPECT_EQ(C<ObstacleManager>("Obstacles")->minAppear, 4) << "the row rules are the phase's";
    EXPECT_EQ(C<ObstacleManager>("Obstacles")->maxAppear, 9);
    EXPECT_TRUE(C<ObstacleManager>("Obstacles")->flat);
    GameObject* drone = O("Boss/Drones/D0");
    // The drone remembers its place in the scene as its goal before it is moved to the bay, so the
    // scene's layout decides where it ends up.
    EXPECT_EQ(C<Boss_3_Drone_Fly>("Boss/Drones/D0")->GoalPos, Vec3(-3, 2, -4));
    EXPECT_EQ(drone->localPosition(), Vec3(0)) << "waits in the bay";
    RunUntil(kDelay - 0.05);
    EXPECT_EQ(drone->localPosition(), Vec3(0));
    EXPECT_FALSE(C<Boss_3_Normal_Shoot>("Boss")->Running());
    RunUntil(kDelay + 0.2);
    // The whole flight is the square root of 9 + 4 + 16, about 5.4 units. After 0.2 s the drone
    // must have left the bay but still be short of 4.5, which rules out a jump to the goal.
    const float early = glm::length(drone->localPosition());
    EXPECT_GT(early, 0.1f) << "on its way";
    EXPECT_LT(early, 4.5f) << "slow off the mark";
    RunUntil(kDelay + 2.05);
    EXPECT_NEAR(glm::distance(drone->localPosition(), Vec3(-3, 2, -4)), 0.f, 1e-4f) << "there within 2 s";
    EXPECT_TRUE(C<Boss_3_Normal_Shoot>("Boss")->Running());
    ASSERT_FALSE(Times("boss_volley").empty());
    EXPECT_NEAR(Times("boss_volley")[0], kDelay + 1, 2 * kFrame);
    EXPECT_FALSE(C<Boss_3_Parry_Shoot>("Boss")->Started()) << "no special shots with a period of 0";
}

// Firing together makes one volley event with three bullets, where firing in turn would give one
// event for each nozzle.
TEST_F(Boss3Phase1, GunFiresEveryNozzleAtOnceWhenThePhaseSaysSo) {
    Make({0, 1, 0}, 0, true);
    EXPECT_TRUE(C<Boss_3_Normal_Shoot>("Boss")->AllAtTheSameTime());
    RunUntil(kDelay + 1.1);
    const auto v = Events("boss_volley");
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0]["bullets"], 3);
}

// The launcher is started with the gun at the end of the delay and waits a full period before its
// first wind-up, so a period of 4 puts it at 7 s.
TEST_F(Boss3Phase1, SpecialShotsStartWithAPositivePeriod) {
    Make({0, 1, 0}, 4);
    RunUntil(kDelay + 4.1);
    EXPECT_TRUE(C<Boss_3_Parry_Shoot>("Boss")->Started());
    ASSERT_EQ(Times("boss_attack", "special_windup").size(), 1u);
    EXPECT_NEAR(Times("boss_attack", "special_windup")[0], kDelay + 4, 2 * kFrame);
}

// The pick at 7 s starts the wave 0.12 s later, and the rows follow at 8.12, 11.12 and 14.12 s.
// The wave closes at 14.12 s as well, and the next pick comes 2 s after that.
TEST_F(Boss3Phase1, ObstacleWeightAloneSendsRowsWhileTheBossWalks) {
    Make({0, 1, 0});
    const double pick = kDelay + 2 + 2; // delayTime + attackTimerVal + 2
    RunUntil(pick + 0.05);
    ASSERT_EQ(Times("boss_attack", "pick_obstacle").size(), 1u);
    EXPECT_NEAR(Times("boss_attack", "pick_obstacle")[0], pick, 2 * kFrame);
    EXPECT_FALSE(phase->Walking()) << "the pick stops the walk";
    RunUntil(pick + 1.2);
    const auto rows = Times("obstacle_row");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NEAR(rows[0], pick + 0.12 + 1, 2 * kFrame) << "a row 1 s after the wave starts";
    EXPECT_TRUE(phase->Walking()) << "walks during the wave";
    RunUntil(pick + 0.12 + 7 + 0.05);
    const size_t sent = Times("obstacle_row").size();
    EXPECT_EQ(sent, 3u) << "rows at 1, 4 and 7 s of the wave";
    RunUntil(pick + 0.12 + 7 + 1.5);
    EXPECT_EQ(Times("obstacle_row").size(), sent) << "the wave ends after obstacleTimer";
    RunUntil(pick + 0.12 + 7 + 2 + 0.05);
    EXPECT_EQ(Times("boss_attack", "pick_obstacle").size(), 2u) << "the next pick attackTimerVal later";
}

// Picked at 7 s, the pattern winds up for 2 s, runs from 9 to 15 s and is followed by the walk at
// 15.5 s and the next pick at 17 s. The boss stands still from the pick until the walk resumes.
TEST_F(Boss3Phase1, PackageAttackWindsUpRunsItsTimeAndStands) {
    Make({1, 0, 0});
    const double pick = kDelay + 4;
    RunUntil(pick + 0.05);
    EXPECT_TRUE(anim->GetBool("touhou"));
    EXPECT_FALSE(O("Patterns/Ring")->activeSelf());
    RunUntil(pick + 2.05);
    EXPECT_TRUE(O("Patterns/Ring")->activeSelf()) << "the pattern of weight 1; the one of weight 0 never";
    EXPECT_FALSE(O("Patterns/Fan")->activeSelf());
    EXPECT_FALSE(phase->Walking());
    RunUntil(pick + 2 + 6 + 0.05);
    EXPECT_FALSE(O("Patterns/Ring")->activeSelf()) << "off after touhouTimer";
    EXPECT_FALSE(anim->GetBool("touhou"));
    RunUntil(pick + 8 + 0.55);
    EXPECT_TRUE(phase->Walking()) << "walking 0.5 s later";
    RunUntil(pick + 8 + 2.05);
    EXPECT_EQ(Times("boss_attack", "pick_touhou").size(), 2u);
}

// Rows and pattern overlap here: the first row comes at 8.12 s, the pattern at 9.5 s, and both
// stop when the combo ends at 16 s, 9 s after the pick.
TEST_F(Boss3Phase1, ComboSendsRowsThenThePatternAndStandsStill) {
    Make({0, 0, 1});
    const double pick = kDelay + 4;
    RunUntil(pick + 0.05);
    ASSERT_EQ(Times("boss_attack", "pick_combo").size(), 1u);
    EXPECT_TRUE(phase->InCombo());
    RunUntil(pick + 2.4);
    EXPECT_TRUE(anim->GetBool("touhou"));
    EXPECT_FALSE(O("Patterns/Ring")->activeSelf());
    RunUntil(pick + 2.6);
    EXPECT_TRUE(O("Patterns/Ring")->activeSelf()) << "the pattern 2.5 s into the combo";
    ASSERT_FALSE(Times("obstacle_row").empty());
    EXPECT_NEAR(Times("obstacle_row")[0], pick + 1.12, 2 * kFrame);
    RunUntil(pick + 8.9);
    EXPECT_FALSE(phase->Walking()) << "still through the whole combo";
    // If touhouTimer ruled, the pattern would end 2.5 + 6 = 8.5 s after the pick, so finding it
    // active at 8.9 s shows that the combo's own timer is in charge.
    EXPECT_TRUE(O("Patterns/Ring")->activeSelf()) << "the pattern runs to the combo's end, not touhouTimer";
    RunUntil(pick + 9.05);
    EXPECT_FALSE(phase->InCombo());
    EXPECT_FALSE(O("Patterns/Ring")->activeSelf());
    const size_t rows = Times("obstacle_row").size();
    RunUntil(pick + 11.5);
    EXPECT_EQ(Times("obstacle_row").size(), rows) << "the combo's end stops the rows";
}

// The walk: straight toward local x -5 (going right) or +5 at `speed`; at the end it stands
// with "move" false until the next choice.
TEST_F(Boss3Phase1, WalkStopsAtItsEnd) {
    Make({0, 1, 0});
    phase->InitiateMovement();
    // The next movement and attack choices are cancelled so that neither can turn or stop the walk
    // while it is measured.
    phase->CancelScheduled("InitiateMovement");
    phase->CancelScheduled("InitiateAttack");
    // Going right means toward negative x here, so the sign is the reverse of what the name
    // suggests.
    const float dir = phase->GoingRight() ? -1.f : 1.f;
    const float x0 = O("Boss")->localPosition().x;
    Frames(30);
    // Thirty frames are half a second, so at 2 units a second the boss moves 1 unit. The tolerance
    // of 0.05 leaves room for one frame's step of 0.033.
    EXPECT_NEAR(O("Boss")->localPosition().x - x0, dir * 2 * 0.5f, 0.05f) << "2 units a second";
    EXPECT_TRUE(anim->GetBool("move"));
    // Putting the boss at the end of its path saves walking the whole way. Two frames later it
    // must not have gone past 5, and "move" must be false.
    O("Boss")->SetLocalPosition(Vec3(5 * dir, 0, 40));
    Frames(2);
    EXPECT_FLOAT_EQ(O("Boss")->localPosition().x, 5 * dir);
    EXPECT_FALSE(anim->GetBool("move"));
    EXPECT_TRUE(phase->Walking()) << "still walking, as far as the choice goes";
}

TEST_F(Boss3Phase1, DeathStopsThePatternAndEveryPlanButNotTheRows) {
    Make({0, 0, 1});
    // This is 3 s into the combo, after the pattern came on at 2.5 s and with the rows already
    // running, so the death interrupts both at once.
    RunUntil(kDelay + 4 + 3);
    ASSERT_TRUE(O("Patterns/Ring")->activeSelf());
    C<Boss_3_Stats>("Boss")->UpdateHealth(1000);
    EXPECT_FALSE(phase->enabled());
    EXPECT_FALSE(O("Patterns/Ring")->activeSelf());
    const size_t picks = Events("boss_attack").size();
    const size_t rows = Times("obstacle_row").size();
    // Twelve seconds reach past the combo's planned end and the pick that would follow it, so a
    // plan that was not cancelled would show up in the trace.
    RunUntil(Now() + 12);
    size_t laterPicks = 0;
    // Counts the events whose kind begins with "pick_" over the whole trace, including the time
    // before the death. The expected 1 is therefore the combo's own pick.
    for (const Json& e : Events("boss_attack")) laterPicks += e["kind"].get<std::string>().rfind("pick_", 0) == 0;
    EXPECT_EQ(Events("boss_attack").size(), picks);
    EXPECT_EQ(laterPicks, 1u);
    // The rows belong to the obstacle manager, which keeps its own schedule, so disabling the
    // phase behaviour does not end them.
    EXPECT_GT(Times("obstacle_row").size(), rows) << "the manager is not this behaviour's to stop";
}

} // namespace
} // namespace rf::boss3test

// ---- the shipped scene ----

namespace rf::boss3test {
namespace {

class Boss3Phase1Scene : public Boss3World {
protected:
    // Loads the project before the scene, as the scene's index is looked up in the project's build
    // list. One frame has to run before the cover's button is clicked, and the loop then waits up
    // to 120 frames, 2 s, for time to run at full speed.
    void Open() {
        std::string err;
        ASSERT_TRUE(LoadProject(w, RINGFIRE_DATA_DIR, err)) << err;
        ASSERT_TRUE(w.LoadSceneNow(w.BuildIndexOf("Boss_3_Phase_1"), err)) << err;
        w.Frame(1.0 / 60);
        ASSERT_TRUE(ClickObjectNamed(w, "Play")) << "the first phase opens behind its loading cover";
        for (int i = 0; i < 120 && w.time().timeScale < 1; ++i) w.Frame(1.0 / 60);
    }
};

// What the code expects of the scene: rows of enough hidden walls, nozzles on the flying drones,
// and every holder of the boss's shots hidden at the death, so nothing comes at the ship in the
// tunnel.
TEST_F(Boss3Phase1Scene, RowsDronesAndHoldersAreWiredAsTheCodeExpects) {
    Open();
    auto* phase = C<Boss_3_Phase_1_Behav>("Boss3");
    auto* stats = C<Boss_3_Stats>("Boss3");
    auto* gun = C<Boss_3_Normal_Shoot>("Boss3");
    ASSERT_TRUE(phase && stats && gun);
    ASSERT_TRUE(phase->obstacleParentOBJ);
    GameObject* rows = phase->obstacleParentOBJ->gameObject();
    ASSERT_GT(rows->childCount(), 0);
    for (GameObject* row : rows->children()) {
        EXPECT_FALSE(row->activeSelf());
        // A row needs at least maxAppear - 1 blocks, not maxAppear, so a scene value of 9 would
        // ask for eight.
        EXPECT_GE(row->childCount(), phase->maxAppear - 1) << row->name();
        for (GameObject* b : row->children()) {
            EXPECT_FALSE(b->activeSelf());
            EXPECT_EQ(b->tag(), "Wall_Boss3");
            EXPECT_NE(b->Get<Collider>(), nullptr);
        }
    }
    ASSERT_TRUE(phase->flyDroneParent);
    for (const ObjRef& n : gun->nozzleShot) {
        ASSERT_TRUE(n);
        // Nozzles outside the drone parent would stay behind when the drones fly out, and the
        // shots would then start from the wrong places.
        EXPECT_TRUE(n->IsDescendantOf(phase->flyDroneParent.get())) << "the nozzles ride on the drones";
    }
    // These are the objects the stats hide at the death. Whatever can still send something at the
    // ship has to be one of them or sit below one.
    std::vector<GameObject*> holders;
    for (const ObjRef& h : stats->bulletParent) holders.push_back(h.get());
    // Hiding a parent hides what is under it, so a descendant of a holder counts too. Empty
    // entries in the list are skipped.
    auto hidden = [&](GameObject* o) {
        for (GameObject* h : holders)
            if (h && (o == h || o->IsDescendantOf(h))) return true;
        return false;
    };
    EXPECT_TRUE(hidden(gun->bulletParent.get()));
    EXPECT_TRUE(hidden(rows));
    // The qualified name is needed because a plain Ref means the scene-building helper in this
    // namespace. Each pattern's bullets live in its pool, so it is the pool's object that must be
    // covered.
    for (const rf::Ref<ShotController>& p : phase->touhouAttackOBJ) {
        ASSERT_TRUE(p && p->pool);
        EXPECT_TRUE(hidden(p->pool->gameObject())) << p->gameObject()->name();
    }
    EXPECT_GT(phase->timingParryShoot, 0) << "the phase throws special shots";
}

// The phase plays: the drones fly out, the gun fires, attacks are picked.
TEST_F(Boss3Phase1Scene, PlaysItsOpeningWithoutDataFaults) {
    Open();
    RunUntil(Now() + 16);
    // The drone count is exact because the opening sends each one out once. The volleys, hits and
    // picks below have only lower bounds, as they depend on the phase's choices and on the ship's
    // aim.
    EXPECT_EQ(Count("drone_fly_out"), 6);
    EXPECT_GT(Count("boss_volley"), 5);
    EXPECT_GT(Count("boss_damage"), 10) << "the ship's bullets reach the boss";
    int picks = 0;
    for (const Json& e : Events("boss_attack")) picks += e["kind"].get<std::string>().rfind("pick_", 0) == 0;
    EXPECT_GE(picks, 1);
}

} // namespace
} // namespace rf::boss3test
