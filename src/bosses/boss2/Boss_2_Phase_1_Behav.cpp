// Boss 2's first phase: sway, nozzle ring, weighted attacks and the laser sweep.
#include "bosses/boss2/Boss_2_Phase_1_Behav.hpp"

#include "bosses/boss1/Boss1_Audio.hpp"
#include "bosses/boss2/Boss_2_NormalShoot.hpp"
#include "state/_GameManager.hpp"

namespace rf {

namespace {
// Runs the phase as a loop of scheduled calls beside a per-frame update. Attack draws one of three
// attacks by weight and sets flags; OnUpdate reads them to spin the ring, fire the gun once at
// full spin and decide whether the boss may sway. Within this class the loop goes on through
// StopAttack, which clears the flags and schedules the next draw. Sway rolls and the optional
// timed laser keep their own clocks. StopEverything cancels the pending calls and sequences and
// shuts the gun off.
bool HeadsOrTails() { return GlobalRandom().Range(0, 2) == 1; }
} // namespace

// With a delayTime of 3, DelayAttack and DelayMovement run at 4 s, and the first attack draw and
// sway roll follow at 5 s. Without a GameManager the delay stays 0 and both come at 2 s.
void Boss_2_Phase_1_Behav::OnStart() {
    Schedule("playaudio", 1.5f);
    float delay = 0;
    GameObject* gm = world().Find("GameManager");
    if (auto* flow = gm ? gm->Get<_GameManager>() : nullptr) delay = float(flow->delayTime);
    else LogOnce("Boss_2_Phase_1_Behav: no GameManager; the attacks start without an opening");
    Schedule("DelayAttack", delay + 1);
    Schedule("DelayMovement", delay + 1);
}

void Boss_2_Phase_1_Behav::playaudio() {
    if (bossaudio) bossaudio->PlayOnce(0);
}

void Boss_2_Phase_1_Behav::DelayAttack() { Schedule("Attack", 1.f); }

void Boss_2_Phase_1_Behav::DelayMovement() {
    // The period is drawn once, so the sway rolls stay evenly spaced for the whole phase: every 1
    // or 2 s with the default range.
    const int period = GlobalRandom().Range(minRandTimerShootStartAgain, maxRandTimerShootStartAgain);
    ScheduleRepeating("InitiateMovement", 1.f, float(period));
    if (allowRandomlyFired && shootLazer > 0) {
        // Attack runs a second after DelayAttack, so the first draw already sees this zero. A
        // laser whose weight was 0 from the start gets no timer either.
        shootLazer = 0; // the laser leaves the draw: it keeps its own time from now on
        ScheduleTimedLaser();
    }
}

void Boss_2_Phase_1_Behav::ScheduleTimedLaser() {
    const int wait = GlobalRandom().Range(minRandTimerLazorStartAgain, maxRandTimerLazorStartAgain);
    Schedule("ShootLazor", float(wait));
}

void Boss_2_Phase_1_Behav::InitiateMovement() {
    const bool right = HeadsOrTails();
    const bool move = HeadsOrTails();
    GoRight = right;
    Move = move;
}

void Boss_2_Phase_1_Behav::Attack() {
    // a whole number in [1, sum): the sum itself is never drawn
    sumTotalShoot = shootNormal + shootLazer + shootTouhou;
    // The draw is used up weight by weight, and the attack that brings it to 0 or below wins. With
    // weights 5, 3 and 2 a draw of 7 leaves 2 after the normal attack and -1 after the laser, so
    // the laser fires.
    RandomizeVal = GlobalRandom().Range(1, sumTotalShoot);
    RandomizeVal -= shootNormal;
    if (RandomizeVal <= 0) {
        shootStart = true;
        // Arms the single StartAttack call that Spin makes at full speed. Move is left alone, so
        // the boss may sway through a normal attack.
        StartShotBul = true;
        lazor = false;
        Right = HeadsOrTails();
        world().Trace("boss_attack", {{"kind", "normal"}, {"shooter", gameObject()->name()}});
        return;
    }
    RandomizeVal -= shootLazer;
    if (RandomizeVal <= 0) {
        ShootLazor();
        Move = false;
        // Set only for a laser chosen by weight. The timed laser calls ShootLazor directly, so the
        // sway and the attack loop go on during it.
        lazor = true;
        world().Trace("boss_attack", {{"kind", "laser"}, {"shooter", gameObject()->name()}});
        return;
    }
    RandomizeVal -= shootTouhou;
    if (RandomizeVal <= 0) {
        Move = false;
        StartTouhouShotBul = true;
        // The ring still spins up for the look of it, but with this off Spin does not fire the gun
        // on top of the controllers' pattern.
        StartShotBul = false;
        shootStart = true;
        world().Trace("boss_attack", {{"kind", "package"}, {"shooter", gameObject()->name()}});
        Schedule("ShootTohou", 1.f);
    }
}

// The sequence is started on the gun, not on this behaviour, so StopAllSequences here does not
// reach it; StopEverything has to go through the gun.
void Boss_2_Phase_1_Behav::ShootLazor() {
    if (shotBehav) shotBehav->StartSequence(shotBehav->ShootLazor(lazorTimer));
}

void Boss_2_Phase_1_Behav::ShootTohou() {
    const size_t n = touhouAttackOBJ.size();
    auto weight = [this](size_t i) { return i < touhouAttackWeight.size() ? touhouAttackWeight[i] : 0; };
    int sum = 0;
    for (size_t i = 0; i < n; ++i) sum += weight(i);
    int r = GlobalRandom().Range(1, sum);
    // Same draw as in Attack, over the controllers: with weights 3 and 2 a draw of 4 leaves 1,
    // then -1, and picks the second. A controller without a weight counts as 0 and is passed over.
    for (size_t i = 0; i < n; ++i) {
        r -= weight(i);
        if (r > 0) continue;
        if (ShotController* shot = touhouAttackOBJ[i].get()) {
            shot->gameObject()->SetActive(true);
            shot->StartShoot();
            world().Trace("boss_pattern", {{"pattern", shot->gameObject()->name()}});
        }
        break;
    }
    // The attack ends after its time even when the draw found no pattern (no controllers, or none
    // with weight): without the end nothing would ever call the next attack.
    Schedule("stopShootTouhou", touhouTimer);
}

void Boss_2_Phase_1_Behav::stopShootTouhou() {
    // The chosen controller is not remembered, so every one is stopped and switched off.
    for (const Ref<ShotController>& ref : touhouAttackOBJ) {
        if (ShotController* shot = ref.get()) {
            shot->StopShoot();
            shot->gameObject()->SetActive(false);
        }
    }
    Move = true;
    StartTouhouShotBul = false;
    StartShotBul = true;
    shootStart = false;
    StopAttack();
}

void Boss_2_Phase_1_Behav::StopAttack() {
    shootStart = false;
    StartShotBul = true;
    lazor = false;
    Move = true;
    // DelayAttack adds its own second, so with the default range the next draw comes 2 or 3 s from
    // here.
    const int pause = GlobalRandom().Range(minRandTimerShootStartAgain, maxRandTimerShootStartAgain);
    Schedule("DelayAttack", float(pause));
}

void Boss_2_Phase_1_Behav::Spin(float dt) {
    if (shootStart) {
        // an attack spins the ring up to full speed; the gun's pattern fires once it is there
        const float top = Right ? kSpinTop : -kSpinTop;
        // From rest the ring needs 70 / 35 = 2 s to reach full spin. A step past the top is cut
        // back to it on the next frame.
        const bool below = Right ? speedRotat < top : speedRotat > top;
        if (below) {
            speedRotat += (Right ? kSpinAccel : -kSpinAccel) * dt;
            return;
        }
        speedRotat = top;
        if (StartShotBul) {
            if (shotBehav) shotBehav->StartAttack(true, 0);
            StartShotBul = false;
        }
        return;
    }
    // idle: the ring creeps on in the direction of the last attack, a saw tooth between 0 and 10
    if (!Right) {
        // After a full-speed attack the spin dies down from -70 to 0 in about 2 s, then jumps to
        // -10 and fades again about every 0.3 s.
        if (speedRotat < 0) speedRotat += kSpinAccel * dt;
        else speedRotat = -10;
    } else {
        if (speedRotat > 0) speedRotat -= kSpinAccel * dt;
        else speedRotat = 10;
    }
}

void Boss_2_Phase_1_Behav::OnUpdate() {
    const float dt = DeltaTime();
    Spin(dt);
    if (shootNozzleParent) shootNozzleParent->RotateAxis(Vec3(0, 1, 0), speedRotat * dt, Space::World);
    const bool packageHolds = StartTouhouShotBul && !keepMovingWhileShooting;
    // Move alone is not enough: InitiateMovement keeps rolling during attacks and may turn it back
    // on, so the laser and package flags must hold the boss still.
    if (Move && !lazor && !packageHolds) {
        GameObject* self = gameObject();
        const Vec3 p = self->position();
        const Vec3 goal(GoRight ? kSwayX : -kSwayX, p.y, p.z);
        self->SetPosition(MoveTowards(p, goal, kSwaySpeed * dt));
    }
}

void Boss_2_Phase_1_Behav::StartMovingLazorHead() { StartSequence(LazorMov()); }

Sequence Boss_2_Phase_1_Behav::LazorMov() {
    const float sweep = speedLazor;
    float elapsed = 0;
    int count = 0;
    auto at = [](const ObjRef& o) { return o ? o->position() : Vec3(0); };
    // The head starts on the side opposite its goal. Since rotateRight is kept between lasers, the
    // next one starts on the side where the last one ended.
    Vec3 start = at(rotateRight ? leftRotGoal : rightRotGoal);
    if (lazorHeading) lazorHeading->SetPosition(start);
    world().Trace("boss_laser_sweep", {{"from", rotateRight ? "left" : "right"}});
    while (count <= amountBackAndForth) {
        elapsed += DeltaTime();
        const Vec3 goal = at(rotateRight ? rightRotGoal : leftRotGoal);
        // A sweep time of 0 or less would divide by zero; it counts as finished at once, one sweep
        // per frame.
        const float t = sweep > 0 ? elapsed / sweep : 1.f;
        if (lazorHeading) lazorHeading->SetPosition(Lerp(start, goal, t));
        if (elapsed >= sweep) {
            elapsed = 0;
            ++count;
            rotateRight = !rotateRight;
            // The next sweep starts where the head really is, so it does not jump at the turn.
            start = lazorHeading ? lazorHeading->position() : goal;
        }
        co_await EndOfFrame();
    }
    if (shotBehav) shotBehav->StopLazor();
    // The next wait begins only after the last sweep, so the timed laser's waits never overlap its
    // sweeps.
    if (allowRandomlyFired) ScheduleTimedLaser();
}

void Boss_2_Phase_1_Behav::StopEverything() {
    if (shotBehav) shotBehav->StopCor();
    // Pending calls must go too: a waiting DelayAttack, Attack or ShootLazor would start new fire
    // after the stop.
    CancelAllScheduled();
    StopAllSequences();
    if (shotBehav) {
        shotBehav->StopCor();
        shotBehav->SetEnabled(false);
    }
}

RF_CLASS(Boss_2_Phase_1_Behav) {
    // Schedule names methods by string, and each of those names appears below as an Op; a rename
    // must change both.
    c.Field("bossaudio", &Boss_2_Phase_1_Behav::bossaudio)
        .Field("shotBehav", &Boss_2_Phase_1_Behav::shotBehav)
        .Field("shootNozzleParent", &Boss_2_Phase_1_Behav::shootNozzleParent)
        .Field("minRandTimerShootStartAgain", &Boss_2_Phase_1_Behav::minRandTimerShootStartAgain)
        .Field("maxRandTimerShootStartAgain", &Boss_2_Phase_1_Behav::maxRandTimerShootStartAgain)
        .Field("lazorHeading", &Boss_2_Phase_1_Behav::lazorHeading)
        .Field("leftRotGoal", &Boss_2_Phase_1_Behav::leftRotGoal)
        .Field("rightRotGoal", &Boss_2_Phase_1_Behav::rightRotGoal)
        .Field("lazorTimer", &Boss_2_Phase_1_Behav::lazorTimer)
        .Field("amountBackAndForth", &Boss_2_Phase_1_Behav::amountBackAndForth)
        .Field("speedLazor", &Boss_2_Phase_1_Behav::speedLazor)
        .Field("allowRandomlyFired", &Boss_2_Phase_1_Behav::allowRandomlyFired)
        .Field("minRandTimerLazorStartAgain", &Boss_2_Phase_1_Behav::minRandTimerLazorStartAgain)
        .Field("maxRandTimerLazorStartAgain", &Boss_2_Phase_1_Behav::maxRandTimerLazorStartAgain)
        .Field("touhouAttackOBJ", &Boss_2_Phase_1_Behav::touhouAttackOBJ)
        .Field("touhouAttackWeight", &Boss_2_Phase_1_Behav::touhouAttackWeight)
        .Field("touhouTimer", &Boss_2_Phase_1_Behav::touhouTimer)
        .Field("keepMovingWhileShooting", &Boss_2_Phase_1_Behav::keepMovingWhileShooting)
        .Field("shootNormal", &Boss_2_Phase_1_Behav::shootNormal)
        .Field("shootLazer", &Boss_2_Phase_1_Behav::shootLazer)
        .Field("shootTouhou", &Boss_2_Phase_1_Behav::shootTouhou)
        .Field("GoRight", &Boss_2_Phase_1_Behav::GoRight)
        .Field("Move", &Boss_2_Phase_1_Behav::Move)
        .Op("playaudio", &Boss_2_Phase_1_Behav::playaudio)
        .Op("DelayAttack", &Boss_2_Phase_1_Behav::DelayAttack)
        .Op("DelayMovement", &Boss_2_Phase_1_Behav::DelayMovement)
        .Op("InitiateMovement", &Boss_2_Phase_1_Behav::InitiateMovement)
        .Op("Attack", &Boss_2_Phase_1_Behav::Attack)
        .Op("ShootLazor", &Boss_2_Phase_1_Behav::ShootLazor)
        .Op("ShootTohou", &Boss_2_Phase_1_Behav::ShootTohou)
        .Op("stopShootTouhou", &Boss_2_Phase_1_Behav::stopShootTouhou)
        .Op("StopAttack", &Boss_2_Phase_1_Behav::StopAttack)
        .Op("StartMovingLazorHead", &Boss_2_Phase_1_Behav::StartMovingLazorHead)
        .Op("StopEverything", &Boss_2_Phase_1_Behav::StopEverything)
        .Seq("LazorMov", &Boss_2_Phase_1_Behav::LazorMov);
}

} // namespace rf
