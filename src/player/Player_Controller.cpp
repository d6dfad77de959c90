// The ship's controller.
#include "player/Player_Controller.hpp"

#include "player/EditorPathScript.hpp"
#include "player/Player_Audio.hpp"
#include "player/Player_Skill.hpp"
#include "player/ShipEvents.hpp"
#include "state/Stage.hpp"
#include "state/StaticVal.hpp"
#include "state/_GameManager.hpp"

namespace rf {

// Moves the ship between neighbouring waypoints under the horizontal axis, turns it to follow the
// path, and places bullets and impact effects taken from pools. Setup schedules waitForIntro,
// which turns control on; from then on an update reads the input, steers, starts skills and rolls
// last. The left and right waypoint ids hold the ship's place on the path, and the dash in
// Player_Skill advances the same ids, so steering is skipped while a dash runs. A skill button's
// raycastTarget doubles as its ready flag: it goes off when the skill is used and on again when
// the cooldown ends.
void Player_Controller::OnCreate() {
    const StageEntry& stage = CurrentStage();
    // The tutorial hands out control itself.
    if (!stage.IsTutorial()) {
        // Without a game manager the delay is 0, so control comes without a wait.
        const float delay = gamemanager ? float(gamemanager->delayTime) : 0.f;
        const BossInfo& boss = StageTable::Boss(stage.boss);
        if (stage.IsPhase() && stage.phase == 0 && boss.cityOpening) {
            // a replayed run may skip most of the opening
            const bool shortIntro = StaticVal::spawnBuilding && boss.shortRetryOpening;
            // This branch leaves spawnBuilding for waitForIntro to raise, so a flag that was down
            // stays down until the opening has run its course. The other branch raises it before
            // the delay.
            Schedule("waitForIntro", shortIntro ? 3.f : delay);
        } else {
            StaticVal::spawnBuilding = true;
            Schedule("waitForIntro", delay);
        }
    }
    // The rightward wrap of a closed ring uses this count, taken once, so the path needs its
    // waypoints before this runs.
    lengthWaypoint = PathToFollow ? PathToFollow->Count() : 0;
}

void Player_Controller::OnStart() {
    // Steering overwrites currentWaypointID, so the configured start is saved here for
    // ResetPlayer.
    resetNodeWaypoint = currentWaypointID;
    if (!Bullet1Parent || !Bullet1) {
        LogOnce("Player_Controller: no bullet template or bullet pool set");
        return;
    }
    // ShootBullet1 creates nothing itself, so these copies, plus any children the pool already
    // has, cap the bullets in flight.
    for (int i = 0; i < 100; ++i) world().Instantiate(Bullet1, Bullet1Parent.get());
}

void Player_Controller::waitForIntro() {
    // One shot each 0.2 s makes five a second. autofire is only read here to start the repeat, so
    // clearing it later does not stop the shots; the schedule must be cancelled too.
    if (autofire) ScheduleRepeating("ShootBullet1", 0.f, 0.2f);
    StaticVal::spawnBuilding = true;
    controllable = true;
    if (UIScript) UIScript->EnableCanvas();
    world().Trace("controls_enabled");
}

void Player_Controller::SetAnimFloat(const char* name, float v) {
    if (playerAnim) playerAnim->SetFloat(name, v);
}

void Player_Controller::OnUpdate() {
    Input& in = GlobalInput();
    if (controllable) {
        const float smooth = in.GetAxis("Horizontal");
        // The smoothed value sets the ship's speed and the HUD tilt; the raw one drives the
        // animator and the direction of a dash.
        const float raw = in.GetAxisRaw("Horizontal");
        if (UIScript) UIScript->rotateUI(smooth);
        Player_Skill* skill = PlayerSkillScript.get();
        // Steering during a dash would move the ship twice in a frame and advance the shared
        // waypoint ids twice. A ship without a skill component just steers.
        if (!skill || !skill->useSkillFlag) {
            SetAnimFloat("GoRight", raw);
            if (raw == 0) {
                if (skill) skill->ableToUseSkill = false;
            } else {
                firstMove = false;
                SetAnimFloat("LastGoRight", raw);
                if (skill) {
                    skill->inputVal = raw;
                    skill->ableToUseSkill = true;
                }
                // Not cleared on release, so Roll can finish turning toward the last heading while
                // the ship stands still.
                ControlLastVal = smooth;
            }
            // Comes after the ableToUseSkill updates above because on an open path it has the last
            // word: a ship held against the end may not dash.
            MoveAlongRing(smooth);
            if (in.GetButtonDown("Fire2") && !deadFlag) UseDash();
            if (in.GetButtonDown("Fire3") && !deadFlag) UseShieldParry();
        }
        // Outside the dash check, so manual fire still answers while a dash moves the ship.
        if (!autofire) {
            if (in.GetButtonDown("Fire1")) ScheduleRepeating("ShootBullet1", 0.f, 0.2f);
            if (in.GetButtonUp("Fire1")) CancelScheduled("ShootBullet1");
        }
    } else {
        if (UIScript) UIScript->rotateUI(0);
        SetAnimFloat("GoRight", 0);
    }
    // Runs even without control or during a dash, so the turn follows waypoint ids that
    // Player_Skill has changed.
    Roll();
    // tracedWaypoint_ starts at -1, so the first update reports a start waypoint of 0 or more, and
    // later ones report changes only.
    if (currentWaypointID != tracedWaypoint_) {
        tracedWaypoint_ = currentWaypointID;
        const Vec3 p = gameObject()->position();
        world().Trace("player_waypoint", {{"current", currentWaypointID},
                                          {"left", leftWaypointID},
                                          {"right", rightWaypointID},
                                          {"x", p.x},
                                          {"y", p.y}});
    }
}

void Player_Controller::MoveToward(int waypoint, float step) {
    GameObject* ship = gameObject();
    const Vec3 target = PathToFollow->WaypointPosition(waypoint);
    // Measured before the step, so arrival is noticed one frame late. From 0.25 away with a step
    // of 0.13 the ship ends 0.12 away, but distance stays 0.25 and misses a reach of 0.2; the ids
    // advance on the next frame. The caller must have checked PathToFollow.
    distance = glm::distance(ship->position(), target);
    ship->SetPosition(MoveTowards(ship->position(), target, step));
}

void Player_Controller::MoveAlongRing(float v) {
    EditorPathScript* path = PathToFollow.get();
    if (!path || v == 0) return;
    Player_Skill* skill = PlayerSkillScript.get();
    const float dt = DeltaTime();
    if (path->Loop) {
        if (v > 0) {
            currentWaypointID = rightWaypointID;
            // Speed scales with the deflection: at a movingSpeed of 8 and v of 0.5 the ship covers
            // 4 units a second.
            MoveToward(rightWaypointID, dt * movingSpeed * v);
            if (distance <= reachDistance) {
                const int oldRight = rightWaypointID;
                leftWaypointID = oldRight;
                rightWaypointID = oldRight + 1;
            }
            // With 12 waypoints, reaching 11 gives left 11 and right 12; the wrap turns that into
            // left 11 and right 0, the pair that spans the seam.
            if (rightWaypointID >= lengthWaypoint) {
                rightWaypointID = 0;
                leftWaypointID = lengthWaypoint - 1;
            }
        } else {
            currentWaypointID = leftWaypointID;
            MoveToward(leftWaypointID, dt * movingSpeed * -v);
            if (distance <= reachDistance) {
                leftWaypointID = leftWaypointID - 1;
                rightWaypointID = leftWaypointID >= lengthWaypoint - 1 ? 0 : leftWaypointID + 1;
            }
            // Reaching waypoint 0 gives left -1 and right 0; with 12 waypoints the wrap makes left
            // 11, the same seam pair as on the way right.
            if (leftWaypointID < 0) {
                leftWaypointID = path->Count() - 1;
                rightWaypointID = 0;
            }
        }
        return;
    }
    // open ring: the ship stops at either end
    if (v > 0) {
        // On an open path an id may rest one past the end, meaning there is no neighbour on that
        // side. With 12 waypoints, reaching 11 leaves left 11 and right 12, so the ship stops.
        // Steering back aims at 11, counts as arrived, and moves the pair to 10 and 11.
        if (rightWaypointID < path->Count()) {
            currentWaypointID = rightWaypointID;
            MoveToward(rightWaypointID, dt * movingSpeed * v);
            if (distance <= reachDistance) {
                leftWaypointID = rightWaypointID;
                rightWaypointID = rightWaypointID + 1;
            }
            if (skill) skill->ableToUseSkill = true;
        } else if (skill) {
            skill->ableToUseSkill = false;
        }
    } else {
        if (leftWaypointID >= 0) {
            currentWaypointID = leftWaypointID;
            MoveToward(leftWaypointID, dt * movingSpeed * -v);
            if (distance <= reachDistance) {
                rightWaypointID = leftWaypointID;
                leftWaypointID = leftWaypointID - 1;
            }
            if (skill) skill->ableToUseSkill = true;
        } else if (skill) {
            skill->ableToUseSkill = false;
        }
    }
}

void Player_Controller::Roll() {
    EditorPathScript* path = PathToFollow.get();
    if (firstMove || !path || path->flat) return;
    GameObject* ship = gameObject();
    const Vec3 pos = ship->position();
    // On top of the right waypoint the vector to it is practically zero and gives no direction to
    // turn to, so the present rotation is kept.
    if (path->HasWaypoint(rightWaypointID) && ApproxEqual(pos, path->WaypointPosition(rightWaypointID))) return;
    // Both cases yield a vector pointing toward higher waypoint indices, so the ship does not flip
    // over when it reverses. If neither applies, the last upDirection stays in use.
    if (ControlLastVal > 0 && path->HasWaypoint(rightWaypointID))
        upDirection = path->WaypointPosition(rightWaypointID) - pos;
    else if (ControlLastVal < 0 && path->HasWaypoint(leftWaypointID))
        upDirection = pos - path->WaypointPosition(leftWaypointID);
    // The cross product turns the path direction a quarter turn in the screen plane: a path along
    // (1, 0, 0) gives an up of (0, 1, 0).
    up = glm::cross(Vec3(0, 0, 1), upDirection);
    rotation = LookRotation(Vec3(0, 0, 1), up);
    // Each frame closes a share of the remaining angle: at 1/60 s and a speed of 8 about 13
    // percent, so the turn eases out.
    ship->SetRotation(Slerp(ship->rotation(), rotation, DeltaTime() * rotationSpeed));
}

void Player_Controller::ShootBullet1() {
    GameObject* pool = Bullet1Parent.get();
    if (!pool) return;
    GameObject* bullet = nullptr;
    for (GameObject* c : pool->children())
        if (!c->activeSelf()) {
            bullet = c;
            break;
        }
    if (!bullet) return; // every bullet is in flight
    // Played after the pool search, so an empty pool makes no sound.
    if (playeraudiomanager) playeraudiomanager->PlayOnce(StaticVal::attackStatUpActive ? 5 : 0);
    GameObject* ship = gameObject();
    bullet->SetPosition(ship->position());
    bullet->SetLocalRotation(ship->localRotation());
    // Activated last, so a reused bullet does not appear where its previous flight ended.
    bullet->SetActive(true);
    const Vec3 p = ship->position();
    world().Trace("bullet_fired", {{"x", p.x}, {"y", p.y}, {"z", p.z}});
}

void Player_Controller::UseDash() {
    Player_Skill* skill = PlayerSkillScript.get();
    // These checks belong here because UseDash is also registered as an operation and can be
    // started without OnUpdate. Without a DashBut no dash starts.
    if (!skill || !skill->ableToUseSkill || !DashBut || !DashBut->raycastTarget || StaticVal::dash) return;
    rotationSpeed = 10;
    if (playeraudiomanager) playeraudiomanager->PlayOnceSkill(0);
    // Must be closed before the cooldown starts: a cooldown of 0 or less opens it again at once,
    // and closing it afterwards would leave it shut.
    DashBut->raycastTarget = false;
    skill->UseDash(currentWaypointID, PathToFollow.get());
    skill->StartDashCooldown(*this);
}

void Player_Controller::ReEnableDash() {
    // From the first dash on, the roll speed is 10 during the cooldown and 8 after it; the
    // configured value does not return.
    rotationSpeed = 8;
    if (DashBut) DashBut->raycastTarget = true;
}

void Player_Controller::UseShieldParry() {
    if (!ShieldParryBut || !ShieldParryBut->raycastTarget) return;
    if (playeraudiomanager) playeraudiomanager->PlayOnceSkill(1);
    ShieldParryBut->raycastTarget = false;
    if (PlayerSkillScript) {
        // Started on the controller, so Player_Skill::stopCor, which ends the skill's own
        // sequences, leaves a raised shield to lower itself.
        StartSequence(PlayerSkillScript->ShieldParry());
        // Counts from the raising of the shield, so a 10 s cooldown leaves 8 s after the 2 s
        // shield has dropped.
        PlayerSkillScript->StartShieldCooldown(*this);
    }
}

// Opens nothing by itself: it begins a full shield cooldown, whose end calls
// FinalReEnableDashShieldParry.
void Player_Controller::ReEnableDashShieldParry() {
    if (PlayerSkillScript) PlayerSkillScript->StartShieldCooldown(*this);
}

void Player_Controller::FinalReEnableDashShieldParry() {
    if (ShieldParryBut) ShieldParryBut->raycastTarget = true;
}

void Player_Controller::DisableMovementAndShot() {
    deadFlag = true;
    autofire = false;
    controllable = false;
    if (UIScript) UIScript->DisableAllUnecessaryUIWhenEndPhase();
    // Ends the repeating shots and also a pending waitForIntro, which would otherwise hand control
    // back.
    CancelAllScheduled();
}

// Shots already scheduled go on, unlike in DisableMovementAndShot.
void Player_Controller::DisableControl() { controllable = false; }

void Player_Controller::ResetPlayer() {
    // Holds Roll back, so the upright rotation set below lasts until the next steering input.
    firstMove = true;
    if (PathToFollow && PathToFollow->HasWaypoint(resetNodeWaypoint))
        gameObject()->SetPosition(PathToFollow->WaypointPosition(resetNodeWaypoint));
    gameObject()->SetLocalRotation(Quat(1, 0, 0, 0));
}

// Reuses the first inactive child and gives it a random turn about z, so repeated hits look
// different. Returns null when there is no pool or every effect is showing; the request is then
// dropped.
GameObject* Player_Controller::PlaceEffect(GameObject* pool, Vec3 position) {
    if (!pool) return nullptr;
    for (GameObject* fx : pool->children()) {
        if (fx->activeSelf()) continue;
        fx->SetPosition(position);
        const Vec3 e = fx->eulerAngles();
        const int z = GlobalRandom().Range(0, 360);
        fx->SetEulerAngles(Vec3(e.x, e.y, float(z)));
        fx->SetActive(true);
        return fx;
    }
    return nullptr;
}

Sequence Player_Controller::HideAfter(ObjRef fx, float seconds) {
    co_await WaitGame(seconds);
    // Checked again because the effect may be gone after the wait.
    if (fx) fx->SetActive(false);
}

void Player_Controller::PlayBulletHit(Vec3 position) {
    if (GameObject* fx = PlaceEffect(BulletHitParent.get(), position)) StartSequence(HideAfter(fx, 0.5f));
}
void Player_Controller::PlayBulletDeflect(Vec3 position) {
    if (GameObject* fx = PlaceEffect(BulletDeflectParent.get(), position)) StartSequence(HideAfter(fx, 0.5f));
}
void Player_Controller::PlayBulletShieldParryEnemy(Vec3 position) {
    // Starts no HideAfter, so the effect keeps its place in the pool until something else switches
    // it off.
    PlaceEffect(BulletEnemyShieldParryParent.get(), position);
}
void Player_Controller::PlayBulletShieldParryEnemySucceed(Vec3 position) {
    PlaceEffect(BulletEnemyShieldParrySucceedParent.get(), position);
}
void Player_Controller::PlayBulletEnemyParrySucceedParent(Vec3 position) {
    if (GameObject* fx = PlaceEffect(BulletEnemyParrySucceedParent.get(), position))
        if (auto* ps = fx->Get<ParticleSystem>()) ps->Play();
}

// The names ShootBullet1 and waitForIntro are also the strings handed to the scheduling calls
// above, so rename them together.
RF_CLASS(Player_Controller) {
    c.Field("playerAnim", &Player_Controller::playerAnim)
        .Field("PathToFollow", &Player_Controller::PathToFollow)
        .Field("currentWaypointID", &Player_Controller::currentWaypointID)
        .Field("leftWaypointID", &Player_Controller::leftWaypointID)
        .Field("rightWaypointID", &Player_Controller::rightWaypointID)
        .Field("movingSpeed", &Player_Controller::movingSpeed)
        .Field("reachDistance", &Player_Controller::reachDistance)
        .Field("rotationSpeed", &Player_Controller::rotationSpeed)
        .Field("PlayerSkillScript", &Player_Controller::PlayerSkillScript)
        .Field("Bullet1Parent", &Player_Controller::Bullet1Parent)
        .Field("Bullet1", &Player_Controller::Bullet1)
        .Field("autofire", &Player_Controller::autofire)
        .Field("controllable", &Player_Controller::controllable)
        .Field("BulletHitParent", &Player_Controller::BulletHitParent)
        .Field("BulletDeflectParent", &Player_Controller::BulletDeflectParent)
        .Field("BulletEnemyShieldParryParent", &Player_Controller::BulletEnemyShieldParryParent)
        .Field("BulletEnemyShieldParrySucceedParent", &Player_Controller::BulletEnemyShieldParrySucceedParent)
        .Field("BulletEnemyParrySucceedParent", &Player_Controller::BulletEnemyParrySucceedParent)
        .Field("UIScript", &Player_Controller::UIScript)
        .Field("DashBut", &Player_Controller::DashBut)
        .Field("ShieldParryBut", &Player_Controller::ShieldParryBut)
        .Field("gamemanager", &Player_Controller::gamemanager)
        .Field("playeraudiomanager", &Player_Controller::playeraudiomanager)
        .Op("ShootBullet1", &Player_Controller::ShootBullet1)
        .Op("waitForIntro", &Player_Controller::waitForIntro)
        .Op("UseDash", &Player_Controller::UseDash)
        .Op("UseShieldParry", &Player_Controller::UseShieldParry)
        .Op("ReEnableDash", &Player_Controller::ReEnableDash)
        .Op("ReEnableDashShieldParry", &Player_Controller::ReEnableDashShieldParry)
        .Op("FinalReEnableDashShieldParry", &Player_Controller::FinalReEnableDashShieldParry)
        .Op("DisableMovementAndShot", &Player_Controller::DisableMovementAndShot)
        .Op("DisableControl", &Player_Controller::DisableControl)
        .Op("ResetPlayer", &Player_Controller::ResetPlayer);
}

} // namespace rf
