// The ship's bullets.
#include "player/BulletBehav.hpp"

#include "player/Player_Controller.hpp"
#include "state/Stage.hpp"
#include "state/StaticVal.hpp"

namespace rf {

namespace {
// Moves a self-flying bullet in fixed steps and switches it off at the end of its range or on
// touching certain tags. Each enabling first runs the reset, then picks one of two looks for a
// ship bullet. Effects are requested from the ship's controller at the bullet's position, through
// a reference that is either preset or looked up at creation.
const TagId kUndamage = InternTag("UNDAMAGE");
const TagId kWallBoss3 = InternTag("Wall_Boss3");
const TagId kReturned = InternTag("PlayerBulletSuccessParry");
} // namespace

void BulletBehav::OnCreate() {
    // A preset reference wins. The lookup finds objects active in the hierarchy, so with no active
    // "Player" at this moment playerCon stays empty and the effect requests below do nothing.
    if (!playerCon)
        if (GameObject* p = world().FindWithTag("Player")) playerCon = p->Get<Player_Controller>();
}

void BulletBehav::OnEnable() {
    // Runs ahead of the PlayerBul check so that special shots, which leave at the next line, are
    // reset too.
    ResetParryBul();
    if (!PlayerBul) return;
    // The look is chosen once, at firing: a bullet keeps it for its whole flight.
    GameObject* normal = gameObject()->child(0);
    GameObject* boosted = gameObject()->child(1);
    if (normal) normal->SetActive(!StaticVal::attackStatUpActive);
    if (boosted) boosted->SetActive(StaticVal::attackStatUpActive);
}

void BulletBehav::ResetParryBul() {
    // Shots moved by others get a random orientation in whole degrees. A self-flying bullet must
    // keep the one it was fired with, because OnFixedStep moves it along its own axis.
    if (!bulletNormal) {
        const int x = GlobalRandom().Range(0, 360);
        const int y = GlobalRandom().Range(0, 360);
        const int z = GlobalRandom().Range(0, 360);
        gameObject()->SetLocalEulerAngles(Vec3(float(x), float(y), float(z)));
    }
    // Undoes a burst from an earlier use: burst hidden, shot shown, collider on again.
    if (ParryAOE) {
        if (GameObject* burst = gameObject()->child(1)) burst->SetActive(false);
        if (GameObject* shot = gameObject()->child(0)) shot->SetActive(true);
        if (auto* box = gameObject()->Get<BoxCollider>()) box->SetEnabled(true);
    }
}

void BulletBehav::OnFixedStep() {
    if (!bulletNormal) return;
    gameObject()->Translate(Vec3(0, 0, kSpeed * world().time().fixedDeltaTime));
    // Tests local z, not distance flown: a bullet fired straight ahead from z 20 covers about 155
    // units, roughly 3.4 seconds at speed 45.
    if (gameObject()->localPosition().z >= kRange) gameObject()->SetActive(false);
}

void BulletBehav::OnContactEnter(GameObject* other) {
    // An object with this name fails both tests below, so it stays active whatever it touches.
    const bool parryObject = gameObject()->name() == "ParryObject";
    // The first boss's armour deflects anything but a returned shot.
    if (CurrentStage().IsBoss(kBoss1) && !gameObject()->CompareTag(kReturned) && other->CompareTag(kUndamage) &&
        !parryObject) {
        PlayDeflectParticle();
        gameObject()->SetActive(false);
        return; // one deflect effect is enough
    }
    if ((other->CompareTag(kUndamage) || other->CompareTag(kWallBoss3)) && !parryObject) {
        PlayDeflectParticle();
        gameObject()->SetActive(false);
    }
}

void BulletBehav::PlayHitParticle() {
    if (playerCon) playerCon->PlayBulletHit(gameObject()->position());
}
void BulletBehav::PlayDeflectParticle() {
    if (playerCon) playerCon->PlayBulletDeflect(gameObject()->position());
}
void BulletBehav::PlayBulletShieldParryEnemy() {
    if (playerCon) playerCon->PlayBulletShieldParryEnemy(gameObject()->position());
}
void BulletBehav::PlayBulletShieldParryEnemySucceed() {
    if (playerCon) playerCon->PlayBulletShieldParryEnemySucceed(gameObject()->position());
}
void BulletBehav::PlayBulletEnemyParrySucceedParent() {
    if (playerCon) playerCon->PlayBulletEnemyParrySucceedParent(gameObject()->position());
}

RF_CLASS(BulletBehav) {
    c.Field("playerCon", &BulletBehav::playerCon)
        .Field("PlayerBul", &BulletBehav::PlayerBul)
        .Field("bulletNormal", &BulletBehav::bulletNormal)
        .Field("ParryAOE", &BulletBehav::ParryAOE)
        .Op("ResetParryBul", &BulletBehav::ResetParryBul)
        .Op("PlayHitParticle", &BulletBehav::PlayHitParticle)
        .Op("PlayDeflectParticle", &BulletBehav::PlayDeflectParticle)
        .Op("PlayBulletShieldParryEnemy", &BulletBehav::PlayBulletShieldParryEnemy)
        .Op("PlayBulletShieldParryEnemySucceed", &BulletBehav::PlayBulletShieldParryEnemySucceed)
        .Op("PlayBulletEnemyParrySucceedParent", &BulletBehav::PlayBulletEnemyParrySucceedParent);
}

} // namespace rf
