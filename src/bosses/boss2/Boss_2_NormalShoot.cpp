// Boss 2's gun and laser.
#include "bosses/boss2/Boss_2_NormalShoot.hpp"

#include "bosses/boss1/Boss1_Audio.hpp"
#include "bosses/boss2/Boss2PhaseBehav.hpp"
#include "bosses/boss2/Boss_2_Phase_1_Behav.hpp"
#include "platform/sequence_helpers.hpp"
#include "state/Stage.hpp"

namespace rf {

namespace {
// Fires pooled bullets in patterns and runs the laser. OnStart fills the pool, StartAttack chooses
// a pattern sequence, and each volley goes through FireFrom, which takes an inactive bullet and
// sends it from a muzzle. ShootLazor takes the beam from warning to hurting to off. A pattern or
// laser that runs to its end reports through reEnableAttack, while StopEveryCorNonDisable and
// StopCor cut sequences short without that report.
constexpr double kLaserWarningTime = 4.0; // seconds the laser shows before it hurts
} // namespace

void Boss_2_NormalShoot::OnStart() {
    // The pool is never enlarged later, so Bullet1AmountToSpawn caps the bullets in flight. An
    // amount of zero with no template is accepted silently.
    if (Bullet1Parent && Bullet1) {
        // the template is stored inactive, so every copy starts free
        for (int i = 0; i < Bullet1AmountToSpawn; ++i) world().Instantiate(Bullet1, Bullet1Parent.get());
    } else if (Bullet1AmountToSpawn > 0) {
        LogOnce("Boss_2_NormalShoot on '" + gameObject()->name() + "': no bullet template or pool set");
    }
}

GameObject* Boss_2_NormalShoot::FreeBullet() const {
    GameObject* pool = Bullet1Parent.get();
    if (!pool) return nullptr;
    for (GameObject* b : pool->children())
        if (!b->activeInHierarchy()) return b;
    return nullptr;
}

bool Boss_2_NormalShoot::FireFrom(int m) {
    if (m < 0 || m >= Muzzles() || !BulletSpawnLocation[size_t(m)]) return false;
    GameObject* bullet = FreeBullet();
    if (!bullet) return false; // every bullet is in flight: this muzzle skips the volley
    GameObject* muzzle = BulletSpawnLocation[size_t(m)].get();
    // The bullet is placed and turned before it is activated, so it does not appear where its last
    // flight ended.
    bullet->SetPosition(muzzle->position());
    bullet->SetRotation(muzzle->rotation());
    bullet->SetActive(true);
    // Under an inactive parent the bullet would stay inactive in the hierarchy: it would not fly,
    // and FreeBullet would offer it again.
    Bullet1Parent->SetActive(true);
    if (GameObject* flash = muzzle->child(0)) flash->SetActive(true);
    ++bulletsFired;
    muzzlesFired.push_back(m);
    return true;
}

std::vector<int> Boss_2_NormalShoot::DrawMuzzles(int n) const {
    // Each muzzle is drawn again until it differs from those before it. With fewer muzzles than the
    // pattern asks for, it takes what there is: the redraw would never end.
    n = std::min(n, Muzzles());
    std::vector<int> out;
    while (int(out.size()) < n) {
        const int m = GlobalRandom().Range(0, Muzzles());
        if (std::find(out.begin(), out.end(), m) == out.end()) out.push_back(m);
    }
    return out;
}

void Boss_2_NormalShoot::StartAttack(bool random, int val) {
    // The draw gives 0 to 5, and 3, 4 and 5 all fall to the default case, so TotalRandom comes up
    // half the time and each fixed pattern one time in six.
    if (random) val = GlobalRandom().Range(0, 6);
    switch (val) {
    case 0: StartSequence(BulletBehav1SameLocation()); break;
    case 1: StartSequence(BulletBehav2SameLocation()); break;
    case 2: StartSequence(BulletBehav3SameLocation()); break;
    default: StartSequence(TotalRandom()); break;
    }
}

Sequence Boss_2_NormalShoot::FixedMuzzles(int n, const char* pattern) {
    if (GlobalTracer().Enabled()) world().Trace("boss_attack", {{"kind", pattern}, {"shooter", gameObject()->name()}});
    // Drawn once, before the first volley, so the whole pattern keeps to the same muzzles. The
    // list lives in the sequence's own frame, which keeps the reference captured below valid
    // across the wait.
    const std::vector<int> muzzles = DrawMuzzles(n);
    co_await Volley(
        shootAmount, [this] { return timerShot; }, GameClock(),
        [this, &muzzles](int) {
            for (int m : muzzles) FireFrom(m);
        });
    reEnableAttack(false);
}

Sequence Boss_2_NormalShoot::BulletBehav1SameLocation() { return FixedMuzzles(1, "BulletBehav1SameLocation"); }
Sequence Boss_2_NormalShoot::BulletBehav2SameLocation() { return FixedMuzzles(2, "BulletBehav2SameLocation"); }
Sequence Boss_2_NormalShoot::BulletBehav3SameLocation() { return FixedMuzzles(3, "BulletBehav3SameLocation"); }

// Unlike FixedMuzzles, this draws a new muzzle for each volley, so the same one may fire twice
// running.
Sequence Boss_2_NormalShoot::TotalRandom() {
    if (GlobalTracer().Enabled())
        world().Trace("boss_attack", {{"kind", "TotalRandom"}, {"shooter", gameObject()->name()}});
    co_await Volley(
        shootAmount, [this] { return timerShot; }, GameClock(),
        [this](int) {
            // the muzzle is drawn only once a free bullet is there to fire
            if (!FreeBullet() || Muzzles() == 0) return;
            FireFrom(GlobalRandom().Range(0, Muzzles()));
        });
    reEnableAttack(false);
}

void Boss_2_NormalShoot::StartAttackLazor(float timer) { StartSequence(ShootLazor(timer)); }

// Switches only the beam's collider; whether the beam is visible depends on LazorParent. A missing
// parent, beam or collider makes this do nothing.
void Boss_2_NormalShoot::SetLaserHurts(bool on) {
    GameObject* beam = LazorParent ? LazorParent->child(0) : nullptr;
    if (auto* box = beam ? beam->Get<BoxCollider>() : nullptr) box->SetEnabled(on);
}

Sequence Boss_2_NormalShoot::ShootLazor(float timing) {
    if (!LazorParent) co_return;
    world().Trace("boss_laser", {{"state", "warning"}});
    SetLaserHurts(false); // a laser shown again starts harmless, whatever it was left as
    LazorParent->SetActive(true);
    co_await WaitGame(kLaserWarningTime);
    SetLaserHurts(true);
    world().Trace("boss_laser", {{"state", "hurting"}});
    // Stage phases count from 0, so this is phase 1. The movement is started on the phase
    // behaviour and not awaited, so the wait below begins at once.
    if (CurrentStage().Is(kBoss2, 0))
        if (auto* phase = gameObject()->Get<Boss_2_Phase_1_Behav>()) phase->StartSequence(phase->LazorMov());
    // timing covers only the hurting part: with 6, the beam shows for 10 seconds and hurts for the
    // last 6.
    co_await WaitGame(timing);
    // Without autoDisable the beam stays on and hurting until StopLazor or StopCor is called.
    if (autoDisable) StopLazor();
}

void Boss_2_NormalShoot::StopLazor() {
    SetLaserHurts(false);
    if (LazorParent) LazorParent->SetActive(false);
    world().Trace("boss_laser", {{"state", "off"}});
    reEnableAttack(false);
}

// The argument is not read. The phase behaviour is looked up on the gun's own object through its
// interface, and nothing happens if there is none.
void Boss_2_NormalShoot::reEnableAttack(bool) {
    if (!CurrentStage().Is(kBoss2, 2)) return; // only phase 3 waits for the gun's patterns to end
    if (auto* phase = gameObject()->Get<Boss2PhaseBehav>()) phase->delayNormalShootFunc();
}

// Leaves the component enabled and the laser in whatever state it has, unlike StopCor.
void Boss_2_NormalShoot::StopEveryCorNonDisable() { StopAllSequences(); }

// The final stop: it skips reEnableAttack, so phase 3 is not prompted to schedule another pattern.
void Boss_2_NormalShoot::StopCor() {
    StopAllSequences();
    // A laser cut off mid-sequence would burn on over the ship after the boss is gone.
    SetLaserHurts(false);
    if (LazorParent) LazorParent->SetActive(false);
    SetEnabled(false);
}

RF_CLASS(Boss_2_NormalShoot) {
    c.Field("Bullet1Parent", &Boss_2_NormalShoot::Bullet1Parent)
        .Field("Bullet1", &Boss_2_NormalShoot::Bullet1)
        .Field("Bullet1AmountToSpawn", &Boss_2_NormalShoot::Bullet1AmountToSpawn)
        .Field("timerShot", &Boss_2_NormalShoot::timerShot)
        .Field("shootAmount", &Boss_2_NormalShoot::shootAmount)
        .Field("BulletSpawnLocation", &Boss_2_NormalShoot::BulletSpawnLocation)
        .Field("LazorParent", &Boss_2_NormalShoot::LazorParent)
        .Field("autoDisable", &Boss_2_NormalShoot::autoDisable)
        .Field("isPause", &Boss_2_NormalShoot::isPause)
        .Field("bossaudio", &Boss_2_NormalShoot::bossaudio)
        .Field("anim", &Boss_2_NormalShoot::anim)
        .Field("attackIdle", &Boss_2_NormalShoot::attackIdle)
        .Op("StartAttackLazor", &Boss_2_NormalShoot::StartAttackLazor)
        .Op("StopLazor", &Boss_2_NormalShoot::StopLazor)
        .Op("reEnableAttack", &Boss_2_NormalShoot::reEnableAttack)
        .Op("StopEveryCorNonDisable", &Boss_2_NormalShoot::StopEveryCorNonDisable)
        .Op("StopCor", &Boss_2_NormalShoot::StopCor)
        .Seq("ShootLazor", &Boss_2_NormalShoot::ShootLazor)
        .Seq("BulletBehav1SameLocation", &Boss_2_NormalShoot::BulletBehav1SameLocation)
        .Seq("BulletBehav2SameLocation", &Boss_2_NormalShoot::BulletBehav2SameLocation)
        .Seq("BulletBehav3SameLocation", &Boss_2_NormalShoot::BulletBehav3SameLocation)
        .Seq("TotalRandom", &Boss_2_NormalShoot::TotalRandom);
}

} // namespace rf
