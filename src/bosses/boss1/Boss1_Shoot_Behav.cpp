// Boss 1's gun and its bullet patterns.
#include "bosses/boss1/Boss1_Shoot_Behav.hpp"

#include "bosses/boss1/Boss1_Audio.hpp"
#include "bosses/boss1/Boss1_Bullet_1_Behav.hpp"
#include "bosses/boss1/Boss1_Bullet_2_Behav.hpp"
#include "bosses/boss1/Boss1_Phase3_Additional_Behav.hpp"
#include "platform/sequence_helpers.hpp"
#include "player/Player_Controller.hpp"
#include "state/Stage.hpp"

namespace rf {

namespace {
const Color kColumnWarn{1, 0, 0, 1};
const Color kColumnIdle{0, 1, 0, 1};

// A pattern's bullets: `steps` bullet steps, each followed by a wait of the gun's timerShot as it
// is at that wait (a pattern started later changes the waits of those still firing).
template <std::invocable<int> Step> Sequence Bullets(Boss1_Shoot_Behav* gun, int steps, Step step) {
    return Volley(
        steps, [gun] { return gun->timerShot; }, GameClock(), std::move(step));
}
} // namespace

bool Boss1_Shoot_Behav::InPhase1() const { return CurrentStage().Is(kBoss1, 0); }

void Boss1_Shoot_Behav::NoteAttack(const char* kind) {
    if (GlobalTracer().Enabled()) world().Trace("boss_attack", {{"kind", kind}, {"shooter", gameObject()->name()}});
}

void Boss1_Shoot_Behav::OnStart() {
    if (Bullet1Parent && Bullet1) {
        // the template is stored inactive, so every new holder counts as free
        for (int i = 0; i < Bullet1AmountToSpawn; ++i) world().Instantiate(Bullet1, Bullet1Parent.get());
    } else if (Bullet1AmountToSpawn > 0) {
        LogOnce("Boss1_Shoot_Behav on '" + gameObject()->name() + "': no bullet template or pool set");
    }
    if (bossaudio) bossaudio->PlayOnce(0);
    anim = gameObject()->Get<Animator>();
}

void Boss1_Shoot_Behav::StartAttack() {
    ownLoop = true;
    Schedule("Delay", 5.f);
}

void Boss1_Shoot_Behav::Delay() {
    // a whole number in [1, idle + spin): the sum itself is never drawn
    int r = GlobalRandom().Range(1, shootIdleWeight + shootSpinWeight);
    r -= shootIdleWeight;
    if (r <= 0) {
        if (anim) anim->SetInteger("attack", 2);
        ++attCounter;
        NoteAttack("pick_idle");
        return;
    }
    r -= shootSpinWeight;
    if (r <= 0) {
        if (anim) anim->SetInteger("attack", 1);
        ++attCounter;
        NoteAttack("pick_spin");
    }
}

void Boss1_Shoot_Behav::IdleAttack() {
    if (!attackIdle) return; // an idle pattern is already running
    bulletMoveSpiral = 0;
    const int coin = GlobalRandom().Range(0, 2);
    if (coin == 1) StartSequence(BulletBehav22DiffLocat());
    else StartSequence(BulletBehav1SameLocation());
    attackIdle = false;
}

void Boss1_Shoot_Behav::SpinAttack() {
    const int r = GlobalRandom().Range(0, 5);
    if (r == 1 || r == 2) {
        bulletMoveSpiral = 1;
        StartSequence(BulletBehav1SameLocation());
        ++attCounterLazor;
    } else if (r == 0 && attCounterLazor > 3 && enableLazerShot) {
        StartSequence(BulletBehavSpecialLaser());
    } else {
        bulletMoveSpiral = 1;
        StartSequence(BulletBehav22DiffLocat());
        ++attCounterLazor;
    }
}

void Boss1_Shoot_Behav::reEnableAttack(bool) {
    // Only a gun that runs its own loop (phase 1's, begun by StartAttack) picks again. Elsewhere a
    // phase's extras drive the gun, and in phase 3 the body's "attack" is the thrower's request,
    // which the end of a pattern must not wipe nor a stray pick raise.
    if (ownLoop) {
        if (anim) anim->SetInteger("attack", 0);
        Schedule("Delay", 3.f);
    }
    attackIdle = true;
    // Phase 3's cycle waits for the attack as a whole: a formation that fires two patterns at once
    // reports once, when the last of them ends, so only one cycle ever runs.
    if (CurrentStage().Is(kBoss1, 2) && patternsRunning == 0)
        if (auto* extra = gameObject()->Get<Boss1_Phase3_Additional_Behav>()) extra->DoneShooting();
}

void Boss1_Shoot_Behav::PatternEnded() {
    if (patternsRunning > 0) --patternsRunning;
    reEnableAttack(false);
}

void Boss1_Shoot_Behav::SpawnBullet() {
    bulletMoveSpiral = GlobalRandom().Range(0, 2);
    StartSequence(BulletBehav1SameLocation());
}

void Boss1_Shoot_Behav::StopCor() {
    StopAllSequences();
    patternsRunning = 0;
    columnsUp = false;
    // a stopped gun picks nothing more: the wait for the next pick ends with it
    CancelScheduled("Delay");
    const bool phase1 = InPhase1();
    for (const ObjRef& laser : BulletSpecialLaser) {
        if (!laser) continue;
        if (GameObject* beam = laser->child(0)) beam->SetActive(false);
        if (phase1)
            if (auto* box = laser->Get<BoxCollider>()) box->SetEnabled(false);
    }
    SetEnabled(false);
}

Boss1_Shoot_Behav::Shot Boss1_Shoot_Behav::ByMode(int mode) const {
    Shot s;
    s.spiral = mode == 0;
    s.speed = mode == 0 ? 8.f : 10.f;
    return s;
}

bool Boss1_Shoot_Behav::FireStep(int m, const Shot& s) {
    GameObject* pool = Bullet1Parent.get();
    if (!pool || m < 0 || m >= Muzzles() || !BulletSpawnLocation[size_t(m)]) return false;
    GameObject* holder = nullptr;
    for (GameObject* c : pool->children())
        if (!c->activeSelf()) {
            holder = c;
            break;
        }
    if (!holder) return false; // every holder is in flight: nothing this step
    GameObject* bullet = holder->child(0);
    if (!bullet) return false;
    if (auto* b = bullet->Get<Boss1_Bullet_1_Behav>()) {
        b->moveSpiral = s.spiral;
        b->MovingToPlayerSpeed = s.speed;
        b->PlayerWaypoint = s.waypoint;
        if (s.waypoint >= 0) b->PlayerPos = s.target;
    }
    GameObject* muzzle = BulletSpawnLocation[size_t(m)].get();
    if (GameObject* flash = muzzle->child(0)) flash->SetActive(true);
    bullet->SetPosition(muzzle->position());
    bullet->SetActive(true);
    holder->SetActive(true);
    ++bulletsFired;
    return true;
}

Sequence Boss1_Shoot_Behav::BulletBehav1SameLocation() {
    ++patternsRunning;
    NoteAttack("BulletBehav1SameLocation");
    timerShot = bulletBehav1SameLocationDelay;
    const Shot shot = ByMode(bulletMoveSpiral);
    const int m = GlobalRandom().Range(0, Muzzles());
    co_await Bullets(this, shootAmount, [this, m, shot](int) { FireStep(m, shot); });
    PatternEnded();
}

Sequence Boss1_Shoot_Behav::BulletBehav22DiffLocat() {
    ++patternsRunning;
    NoteAttack("BulletBehav22DiffLocat");
    timerShot = bulletBehav22DiffLocatDelay;
    const Shot shot = ByMode(bulletMoveSpiral);
    const int coin = GlobalRandom().Range(0, 2);
    // the upper pair needs four muzzles; with fewer the lower pair is always used
    const int first = (coin == 1 && Muzzles() >= 4) ? 2 : 0;
    int fired = 0;
    co_await Bullets(this, shootAmount, [&](int) {
        if (FireStep(first + fired % 2, shot)) ++fired;
    });
    PatternEnded();
}

Sequence Boss1_Shoot_Behav::BulletBehavDiffLocatEveryPlace() {
    ++patternsRunning;
    NoteAttack("BulletBehavDiffLocatEveryPlace");
    timerShot = bulletBehavDiffLocatEveryPlaceDelay;
    const int half = Muzzles() / 2;
    const int a = GlobalRandom().Range(0, half);
    const int b = GlobalRandom().Range(half, Muzzles());
    int fired = 0;
    co_await Bullets(this, shootAmount, [&](int) {
        if (FireStep(fired % 2 == 0 ? a : b, Shot{})) ++fired;
    });
    PatternEnded();
}

Sequence Boss1_Shoot_Behav::BulletBehavFullyRand(int count) {
    ++patternsRunning;
    NoteAttack("BulletBehavFullyRand");
    timerShot = bulletBehavFullyRandDelay;
    const int run = std::max(1, count + 1); // bullets from one muzzle before the next is drawn
    int m = GlobalRandom().Range(0, Muzzles());
    int fired = 0;
    co_await Bullets(this, shootAmount, [&](int) {
        if (!FireStep(m, Shot{})) return;
        ++fired;
        if (fired % run == 0) m = GlobalRandom().Range(0, Muzzles());
    });
    PatternEnded();
}

Sequence Boss1_Shoot_Behav::BulletBehavFullyRand2(int count) {
    ++patternsRunning;
    NoteAttack("BulletBehavFullyRand2");
    timerShot = bulletBehavFullyRand2Delay;
    const int run = std::max(1, count + 1); // bullets from one pair before the next is drawn
    const int half = Muzzles() / 2;
    int a = GlobalRandom().Range(0, half);
    int b = GlobalRandom().Range(half, Muzzles());
    int fired = 0;
    co_await Bullets(this, shootAmount, [&](int) {
        if (!FireStep(fired % 2 == 0 ? a : b, Shot{})) return;
        ++fired;
        if (fired % run == 0) {
            a = GlobalRandom().Range(0, half);
            b = GlobalRandom().Range(half, Muzzles());
        }
    });
    PatternEnded();
}

Sequence Boss1_Shoot_Behav::BulletBehav5SemiHoming() {
    ++patternsRunning;
    NoteAttack("BulletBehav5SemiHoming");
    const int m = GlobalRandom().Range(0, Muzzles());
    // this pattern keeps whatever wait the others set
    co_await Bullets(this, 5, [this, m](int) {
        Shot shot;
        if (Player_Controller* ship = player.get()) {
            shot.waypoint = ship->currentWaypointID;
            shot.target = ship->gameObject()->position();
        }
        FireStep(m, shot);
    });
    PatternEnded();
}

Sequence Boss1_Shoot_Behav::BulletBehav3fullyRand() {
    co_await WaitGame(2.0);
    NoteAttack("BulletBehav3fullyRand");
    const int k = GlobalRandom().Range(0, Muzzles());
    timerShot = bulletBehav3fullyRandDelay;
    Shot shot;
    shot.speed = 20;
    for (int i = 0; i < k; ++i) {
        const int m = GlobalRandom().Range(0, Muzzles());
        FireStep(m, shot);
    }
    // endless: only stopping the gun's sequences ends the volleys
    StartSequence(BulletBehav3fullyRand());
}

Sequence Boss1_Shoot_Behav::BulletBehavSpecialLaser() {
    ++patternsRunning;
    NoteAttack("BulletBehavSpecialLaser");
    if (bossaudio) bossaudio->PlayOnceShoot(1);
    const int coin = GlobalRandom().Range(0, 2);
    const size_t a = coin == 1 ? 2 : 0;
    std::vector<ObjRef> pair;
    for (size_t i : {a, a + 1})
        if (i < BulletSpecialLaser.size() && BulletSpecialLaser[i]) pair.push_back(BulletSpecialLaser[i]);
    // the warning: the lasers show without their beams
    for (ObjRef& l : pair) {
        if (GameObject* beam = l->child(0)) beam->SetActive(false);
        l->SetActive(true);
    }
    co_await WaitGame(0.8);
    for (ObjRef& l : pair)
        if (l)
            if (GameObject* beam = l->child(0)) beam->SetActive(true);
    const bool phase1 = InPhase1();
    if (phase1) {
        // the beams show harmlessly, then hurt
        co_await WaitGame(3.0);
        for (ObjRef& l : pair)
            if (l)
                if (auto* box = l->Get<BoxCollider>()) box->SetEnabled(true);
        co_await WaitGame(5.2);
    } else {
        co_await WaitGame(8.2);
    }
    if (phase1) {
        for (const ObjRef& l : BulletSpecialLaser) {
            if (!l) continue;
            if (GameObject* beam = l->child(0))
                for (GameObject* fx : beam->children())
                    if (auto* ps = fx->Get<ParticleSystem>()) ps->Stop();
            if (auto* box = l->Get<BoxCollider>()) box->SetEnabled(false);
        }
    }
    co_await WaitGame(0.8);
    for (const ObjRef& l : BulletSpecialLaser)
        if (l) l->SetActive(false);
    PatternEnded();
}

Sequence Boss1_Shoot_Behav::BulletBehav4Laser() {
    // one set of columns: a second start while they stand (a formation's clip played again after
    // a throw) would switch them off early at its own end and keep its attack from ever ending
    if (columnsUp) co_return;
    columnsUp = true;
    ++patternsRunning;
    NoteAttack("BulletBehav4Laser");
    GameObject* columns = Bullet2Parent.get();
    const int n = columns ? columns->childCount() : 0;
    auto lamp = [this](int i) -> MeshRenderer* {
        if (i >= Muzzles() || !BulletSpawnLocation[size_t(i)]) return nullptr;
        GameObject* mount = BulletSpawnLocation[size_t(i)]->parent();
        GameObject* light = mount ? mount->child(0) : nullptr;
        return light ? light->Get<MeshRenderer>() : nullptr;
    };
    for (int i = 0; i < n; ++i)
        if (MeshRenderer* r = lamp(i)) r->color = kColumnWarn;
    co_await WaitGame(1.0);
    for (int i = 0; i < n && Bullet2Parent; ++i) {
        GameObject* col = Bullet2Parent->child(i);
        if (!col || i >= Muzzles()) continue; // a column needs its own muzzle
        if (auto* follow = col->Get<Boss1_Bullet_2_Behav>()) follow->objToFollow = BulletSpawnLocation[size_t(i)];
        col->SetActive(true);
    }
    const int hold = GlobalRandom().Range(8, 15);
    co_await WaitGame(double(hold));
    for (int i = 0; i < n && Bullet2Parent; ++i) {
        if (GameObject* col = Bullet2Parent->child(i)) col->SetActive(false);
        if (MeshRenderer* r = lamp(i)) r->color = kColumnIdle;
    }
    columnsUp = false;
    PatternEnded();
}

RF_CLASS(Boss1_Shoot_Behav) {
    c.Field("player", &Boss1_Shoot_Behav::player)
        .Field("Bullet1Parent", &Boss1_Shoot_Behav::Bullet1Parent)
        .Field("Bullet1", &Boss1_Shoot_Behav::Bullet1)
        .Field("Bullet1AmountToSpawn", &Boss1_Shoot_Behav::Bullet1AmountToSpawn)
        .Field("bulletMoveSpiral", &Boss1_Shoot_Behav::bulletMoveSpiral)
        .Field("shootIdleWeight", &Boss1_Shoot_Behav::shootIdleWeight)
        .Field("shootSpinWeight", &Boss1_Shoot_Behav::shootSpinWeight)
        .Field("Bullet2Parent", &Boss1_Shoot_Behav::Bullet2Parent)
        .Field("BulletSpecialLaser", &Boss1_Shoot_Behav::BulletSpecialLaser)
        .Field("timerShot", &Boss1_Shoot_Behav::timerShot)
        .Field("shootAmount", &Boss1_Shoot_Behav::shootAmount)
        .Field("BulletSpawnLocation", &Boss1_Shoot_Behav::BulletSpawnLocation)
        .Field("bossaudio", &Boss1_Shoot_Behav::bossaudio)
        .Field("attackIdle", &Boss1_Shoot_Behav::attackIdle)
        .Field("attCounter", &Boss1_Shoot_Behav::attCounter)
        .Field("attCounterLazor", &Boss1_Shoot_Behav::attCounterLazor)
        .Field("enableLazerShot", &Boss1_Shoot_Behav::enableLazerShot)
        .Field("bulletBehav1SameLocationDelay", &Boss1_Shoot_Behav::bulletBehav1SameLocationDelay)
        .Field("bulletBehav22DiffLocatDelay", &Boss1_Shoot_Behav::bulletBehav22DiffLocatDelay)
        .Field("bulletBehav3fullyRandDelay", &Boss1_Shoot_Behav::bulletBehav3fullyRandDelay)
        .Field("bulletBehavDiffLocatEveryPlaceDelay", &Boss1_Shoot_Behav::bulletBehavDiffLocatEveryPlaceDelay)
        .Field("bulletBehavFullyRandDelay", &Boss1_Shoot_Behav::bulletBehavFullyRandDelay)
        .Field("bulletBehavFullyRand2Delay", &Boss1_Shoot_Behav::bulletBehavFullyRand2Delay)
        .Op("StartAttack", &Boss1_Shoot_Behav::StartAttack)
        .Op("Delay", &Boss1_Shoot_Behav::Delay)
        .Op("IdleAttack", &Boss1_Shoot_Behav::IdleAttack)
        .Op("SpinAttack", &Boss1_Shoot_Behav::SpinAttack)
        .Op("reEnableAttack", &Boss1_Shoot_Behav::reEnableAttack)
        .Op("SpawnBullet", &Boss1_Shoot_Behav::SpawnBullet)
        .Op("StopCor", &Boss1_Shoot_Behav::StopCor)
        .Seq("BulletBehav1SameLocation", &Boss1_Shoot_Behav::BulletBehav1SameLocation)
        .Seq("BulletBehav22DiffLocat", &Boss1_Shoot_Behav::BulletBehav22DiffLocat)
        .Seq("BulletBehavDiffLocatEveryPlace", &Boss1_Shoot_Behav::BulletBehavDiffLocatEveryPlace)
        .Seq("BulletBehavFullyRand", &Boss1_Shoot_Behav::BulletBehavFullyRand)
        .Seq("BulletBehavFullyRand2", &Boss1_Shoot_Behav::BulletBehavFullyRand2)
        .Seq("BulletBehav5SemiHoming", &Boss1_Shoot_Behav::BulletBehav5SemiHoming)
        .Seq("BulletBehav3fullyRand", &Boss1_Shoot_Behav::BulletBehav3fullyRand)
        .Seq("BulletBehavSpecialLaser", &Boss1_Shoot_Behav::BulletBehavSpecialLaser)
        .Seq("BulletBehav4Laser", &Boss1_Shoot_Behav::BulletBehav4Laser);
}

} // namespace rf
