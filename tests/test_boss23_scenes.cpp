// The six phase scenes of bosses 2 and 3 as shipped: what their code finds by name, tag and
// position, what the boss's death must hide, and what the boss's clips may call and move.
#include "test_boss1_fixture.hpp"

#include "bosses/boss1/Boss1_Audio.hpp"
#include "bosses/boss2/Boss_2_NormalShoot.hpp"
#include "bosses/boss2/Boss_2_ParryableShot.hpp"
#include "bosses/boss2/Boss_2_Stats.hpp"
#include "bosses/boss3/Boss_3_Anim.hpp"
#include "bosses/boss3/Boss_3_Missile_Launcher.hpp"
#include "bosses/boss3/Boss_3_Normal_Shoot.hpp"
#include "bosses/boss3/Boss_3_Parry_Shoot.hpp"
#include "bosses/boss3/Boss_3_Stats.hpp"
#include "hud/Ingame_UI.hpp"
#include "hud/LosePanelScript.hpp"
#include "platform/animation.hpp"
#include "platform/project.hpp"
#include "platform/shots.hpp"
#include "player/BulletBehav.hpp"
#include "player/Player_Stats.hpp"
#include "stage/EnemyParentController.hpp"
#include "stage/ObstacleManager.hpp"
#include "state/Stage.hpp"
#include "state/_GameManager.hpp"

#include <functional>
#include <set>
#include <sstream>

namespace rf::boss1test {
namespace {

struct PhaseScene {
    const char* scene;
    const char* boss;   // the object with the boss's controller, stats and phase behaviour
    const char* named;  // by the lose panel
    const char* params; // what the code sets on the boss's controller (a name it lacks is ignored)
};
void PrintTo(const PhaseScene& p, std::ostream* os) { *os << p.scene; }

void Walk(GameObject* o, const std::function<void(GameObject*)>& fn) {
    fn(o);
    for (GameObject* c : o->children()) Walk(c, fn);
}

bool CoveredBy(GameObject* o, const std::set<GameObject*>& hidden) {
    for (GameObject* p = o; p; p = p->parent())
        if (hidden.count(p)) return true;
    return false;
}

class Boss23Scenes : public Boss1World, public ::testing::WithParamInterface<PhaseScene> {
protected:
    GameObject* boss = nullptr;

    void SetUp() override {
        std::string err;
        ASSERT_TRUE(LoadProject(w, RINGFIRE_DATA_DIR, err)) << err;
        ASSERT_TRUE(w.LoadSceneNow(w.BuildIndexOf(GetParam().scene), err)) << err;
        boss = O(GetParam().boss);
        ASSERT_NE(boss, nullptr);
    }

    void ForAll(const std::function<void(GameObject*)>& fn) const {
        for (GameObject* r : w.roots()) Walk(r, fn);
    }

    std::vector<ObjRef> BulletParents() const {
        if (auto* s = boss->Get<Boss_2_Stats>()) return s->bulletParent;
        if (auto* s = boss->Get<Boss_3_Stats>()) return s->bulletParent;
        ADD_FAILURE() << "no boss stats on " << boss->name();
        return {};
    }

    std::vector<GameObject*> CatchableShots() const {
        std::vector<GameObject*> shots;
        if (auto* l = boss->Get<Boss_2_ParryableShot>())
            for (const ObjRef& s : l->ObjToThrowOBJS) shots.push_back(s.get());
        if (auto* l = boss->Get<Boss_3_Parry_Shoot>()) shots.push_back(l->ObjToThrow.get());
        return shots;
    }
};

TEST_P(Boss23Scenes, StageFlowHudAndShipMatchTheirBossAndPhase) {
    const StageEntry& e = Stages().Named(GetParam().scene);
    ASSERT_TRUE(e.IsPhase());
    auto* gm = C<_GameManager>("GameManager");
    ASSERT_NE(gm, nullptr);
    // the save data files the phase time under these
    EXPECT_EQ(gm->CurrentBoss, e.boss);
    EXPECT_EQ(gm->CurrentPhase, e.phase);
    // first and second phases offer the stat-up choice, third phases go to the result panel
    auto* hud = C<Ingame_UI>("Canvas");
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(bool(hud->StatUpPanel), !e.lastPhase);
    if (!e.lastPhase) {
        EXPECT_EQ(Stages().NextScene(e.index), e.index + 1);
    }
    auto* lose = C<LosePanelScript>("Canvas/LosePanel");
    ASSERT_TRUE(lose && lose->textLose);
    lose->gameObject()->SetActive(true);
    EXPECT_NE(lose->textLose->text.find(GetParam().named), std::string::npos) << lose->textLose->text;
    // the ship knows which boss it fights and where that boss's launcher sits
    auto* ship = C<Player_Stats>("Player");
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(std::vector<bool>({ship->Boss1, ship->Boss2, ship->Boss3}),
              std::vector<bool>({e.boss == kBoss1, e.boss == kBoss2, e.boss == kBoss3}));
    EXPECT_EQ(ship->Boss.get(), boss);
    EXPECT_TRUE(ship->BossParryTo);
}

// The boss's death hides every holder of its bullets and special shots, its obstacle rows and
// minor craft: anything left out keeps coming at the ship through the tunnel and the stat-up choice.
TEST_P(Boss23Scenes, TheDeathHidesEveryPoolRowAndCraft) {
    std::set<GameObject*> hidden;
    for (const ObjRef& p : BulletParents()) {
        EXPECT_TRUE(p);
        if (p) hidden.insert(p.get());
    }
    std::vector<GameObject*> holders;
    ForAll([&](GameObject* o) {
        if (o->Get<ShotPool>() || o->Get<ObstacleManager>() || o->Get<EnemyParentController>()) holders.push_back(o);
    });
    if (auto* g = boss->Get<Boss_2_NormalShoot>(); g && g->Bullet1Parent) holders.push_back(g->Bullet1Parent.get());
    if (auto* g = boss->Get<Boss_3_Normal_Shoot>(); g && g->bulletParent) holders.push_back(g->bulletParent.get());
    if (auto* m = boss->Get<Boss_3_Missile_Launcher>(); m && m->missileParent)
        holders.push_back(m->missileParent.get());
    // a special shot in flight would hang in the air through the tunnel
    for (GameObject* shot : CatchableShots()) holders.push_back(shot);
    ASSERT_FALSE(holders.empty());
    for (GameObject* h : holders) EXPECT_TRUE(CoveredBy(h, hidden)) << h->name() << " stays out after the death";
}

TEST_P(Boss23Scenes, CatchableShotsAndHazardsCarryWhatTheShipChecks) {
    // phase 1 of boss 2 throws nothing
    for (GameObject* s : CatchableShots()) {
        ASSERT_NE(s, nullptr);
        auto* bb = s->Get<BulletBehav>();
        ASSERT_NE(bb, nullptr) << s->name();
        EXPECT_FALSE(bb->bulletNormal) << s->name() << " would fly on its own";
        EXPECT_TRUE(s->Get<BoxCollider>() || s->Get<SphereCollider>()) << s->name();
        // the launcher and the return throw switch the shot's own renderer off
        EXPECT_NE(s->Get<MeshRenderer>(), nullptr) << s->name();
    }
    // a wall of the road (or armour) knocks a shot out of the air unless it is named "ParryObject"
    GameObject* wall = nullptr;
    ForAll([&](GameObject* o) {
        if (!wall && (o->tag() == "Wall_Boss3" || o->tag() == "UNDAMAGE")) wall = o;
    });
    for (GameObject* s : CatchableShots()) {
        if (!wall || !s) break;
        for (const char* tag : {"Bullet_Boss_Special_1", "PlayerBulletSuccessParry"}) {
            s->SetTag(tag);
            s->SetActive(true);
            s->Get<BulletBehav>()->OnContactEnter(wall);
            EXPECT_TRUE(s->activeSelf()) << s->name() << " (" << tag << ") stopped by " << wall->name();
            s->SetActive(false);
        }
    }
    // boss 3 winds each throw up on the launch point's first child
    if (auto* l = boss->Get<Boss_3_Parry_Shoot>()) {
        ASSERT_FALSE(l->BossShootOriginOBJ.empty());
        GameObject* point = l->BossShootOriginOBJ.back().get();
        ASSERT_NE(point, nullptr);
        GameObject* nozzle = point->child(0);
        ASSERT_NE(nozzle, nullptr) << point->name();
        auto* anim = nozzle->Get<Animator>();
        EXPECT_TRUE(anim && anim->HasParameter("shoot")) << point->name() << "/" << nozzle->name();
    }
    // the ship never removes the laser it touches
    if (auto* g = boss->Get<Boss_2_NormalShoot>(); g && g->LazorParent) {
        GameObject* beam = g->LazorParent->child(0);
        ASSERT_NE(beam, nullptr);
        EXPECT_EQ(beam->name(), "Laser");
        EXPECT_EQ(beam->tag(), "Bullet_Boss_1");
        // a hit while the ship can be hurt, then one while it cannot: the beam burns on
        auto* ship = C<Player_Stats>("Player");
        ship->OnContactEnter(beam);
        ship->OnContactEnter(beam);
        EXPECT_TRUE(beam->activeSelf()) << "a touch switched the laser off";
        EXPECT_NE(beam->Get<BoxCollider>(), nullptr);
    }
    // boss 2's phase behaviours and death effects play through the sound player on the parent
    if (boss->Get<Boss_2_Stats>()) {
        ASSERT_NE(boss->parent(), nullptr);
        EXPECT_NE(boss->parent()->Get<Boss1_Audio>(), nullptr);
    }
}

// Every clip of the boss's animators calls operations that a behaviour on the animator's own
// object has, within the clip, and animates only child parts: the code moves the roots.
TEST_P(Boss23Scenes, ClipEventsReachTheirReceiversAndNoClipMovesARoot) {
    auto* own = boss->Get<Animator>();
    ASSERT_NE(own, nullptr);
    std::istringstream names(GetParam().params);
    for (std::string n; names >> n;) EXPECT_TRUE(own->HasParameter(n)) << n;
    int animators = 0;
    bool finalBlast = false;
    Walk(boss, [&](GameObject* o) {
        auto* a = o->Get<Animator>();
        if (!a) return;
        ++animators;
        std::string err;
        const auto ctrl = LoadController(std::string(RINGFIRE_DATA_DIR) + "/anim/" + a->controller, err);
        ASSERT_TRUE(ctrl) << err;
        for (const auto& clip : ctrl->clips) {
            SCOPED_TRACE(o->name() + ": " + clip->name);
            for (const AnimTrack& t : clip->tracks) EXPECT_FALSE(t.path.empty() || t.path == ".");
            for (const AnimEvent& ev : clip->events) {
                EXPECT_TRUE(ev.time >= 0 && ev.time <= clip->length) << ev.name << " at " << ev.time;
                bool received = false;
                for (const auto& b : o->components()) received = received || b->HasOperation(ev.name);
                EXPECT_TRUE(received) << ev.name << " has no receiver";
                if (auto* fx = o->Get<Boss_3_Anim>(); fx && ev.name == "EnableAnimOBJ") {
                    const int* i = std::get_if<int>(&ev.arg);
                    ASSERT_TRUE(i && *i >= 0 && *i < int(fx->animObj.size())) << "EnableAnimOBJ without its effect";
                    GameObject* shown = fx->animObj[size_t(*i)].get();
                    finalBlast = finalBlast || (shown && shown->name() == "explosionEND");
                }
            }
        }
    });
    EXPECT_GT(animators, 0);
    // boss 3's death ends on the effect whose sound is the last explosion
    EXPECT_TRUE(finalBlast || !boss->Get<Boss_3_Anim>());
}

INSTANTIATE_TEST_SUITE_P(
    Boss23, Boss23Scenes,
    ::testing::Values(
        PhaseScene{"Boss_2_Phase_1", "Boss2/Boss", "VOZIVUDEV", "dead"},
        PhaseScene{"Boss_2_Phase_2", "Boss2/Boss", "VOZIVUDEV", "moveRight moveLeft attack attack_mortar fainted dead"},
        PhaseScene{"Boss_2_Phase_3", "Boss2/Boss", "VOZIVUDEV",
                   "moveRight moveLeft attack AttScatter attack_mortar fainted dead"},
        PhaseScene{"Boss_3_Phase_1", "Boss3", "VUVEVOVA", "move touhou dead right left obstacle"},
        PhaseScene{"Boss_3_Phase_2", "Boss3/Boss", "VUVEVOVA", "move touhou dead right left obstacle descend ascend"},
        PhaseScene{"Boss_3_Phase_3", "Boss3/Boss", "VUVEVOVA",
                   "move touhou deadEnd right left obstacle descend ascend"}),
    [](const ::testing::TestParamInfo<PhaseScene>& i) { return std::string(i.param.scene); });

} // namespace
} // namespace rf::boss1test
