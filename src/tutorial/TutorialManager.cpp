// The tutorial's stages.
#include "tutorial/TutorialManager.hpp"

#include "platform/ui_focus.hpp"

#include "bosses/boss1/Boss1_Audio.hpp"
#include "platform/sequence_helpers.hpp"
#include "player/Player_Audio.hpp"
#include "player/Player_Controller.hpp"
#include "player/Player_Skill.hpp"
#include "player/Player_Stats.hpp"
#include "player/ShipEvents.hpp"
#include "state/Stage.hpp"
#include "tutorial/BossTutor.hpp"

#include <cmath>
#include <cstdio>

namespace rf {

namespace {

// The words for each control, by the device in use. A connected controller hides the on-screen
// controls, so without one the keys and the on-screen controls are both named.
struct ControlWords {
    const char* steer;
    const char* dash;
    const char* shield;
    const char* next; // a text stage
    const char* go;   // a drill: the tap hands the ship over
};
// The strings are matched by position to steer, dash, shield, next and go. All five are plain
// const char*, so two swapped entries still compile and simply show the wrong words.
constexpr ControlWords kPadWords{"the left stick", "the east button (B)", "the west button (X)",
                                 "Press the south button (A) to go on.", "Press the south button (A) to start."};
constexpr ControlWords kKeyWords{"Left/Right (A/D) or the on-screen stick", "K (or the dash button)",
                                 "L (or the shield button)", "Tap, click or press Enter to go on.",
                                 "Tap, click or press Enter to start."};

// A controller slot can be listed with an empty name, so the list's length is not enough: only a
// named entry counts.
bool ControllerInUse() {
    for (const std::string& n : GlobalInput().ControllerNames())
        if (!n.empty()) return true;
    return false;
}

// Replaces each occurrence in place. The search goes on after the inserted words, so words that
// contain the token themselves are not replaced again. `from` must not be empty: an empty one
// matches at every position and the loop would not end.
void ReplaceAll(std::string& s, const std::string& from, const char* to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at)) {
        s.replace(at, from.size(), to);
        at += std::string(to).size();
    }
}

} // namespace

// Whole counts print without decimals and others in short form: 2 gives "2", 1.5 gives "1.5". It
// takes a float because `timer` holds seconds in some drills and successes in others.
std::string TutorialManager::CountText(float count) {
    char buf[32];
    if (std::floor(count) == count) std::snprintf(buf, sizeof buf, "%d", int(count));
    else std::snprintf(buf, sizeof buf, "%g", double(count));
    return buf;
}

// Fills a copy, so the entry in TextToAppear keeps its tokens and a controller plugged in later
// changes the words of the next text. A stage outside the list gives an empty string.
std::string TutorialManager::StageText(int stage) const {
    if (stage < 0 || stage >= int(TextToAppear.size())) return {};
    std::string s = TextToAppear[size_t(stage)];
    const ControlWords& w = ControllerInUse() ? kPadWords : kKeyWords;
    ReplaceAll(s, "{steer}", w.steer);
    ReplaceAll(s, "{dash}", w.dash);
    ReplaceAll(s, "{shield}", w.shield);
    ReplaceAll(s, "{next}", w.next);
    ReplaceAll(s, "{go}", w.go);
    return s;
}

// Null when the ship is not set or its skill script is missing, so callers test the result. The
// same holds for Stats.
Player_Skill* TutorialManager::Skill() const { return playerCon ? playerCon->PlayerSkillScript.get() : nullptr; }
Player_Stats* TutorialManager::Stats() const {
    return playerCon ? playerCon->gameObject()->Get<Player_Stats>() : nullptr;
}

void TutorialManager::ShowUI(GameObject* o, bool on) {
    if (o) o->SetActive(on);
}

void TutorialManager::SetBossBool(const char* name, bool v) {
    if (bossAnim) bossAnim->SetBool(name, v);
}

// Answers from the flag and not from the stage number. The flag goes up when a drill's text opens,
// stays up through a restart, and drops in tutorMechanicInteruptionDone.
bool TutorialManager::IsDrillStage() const { return TutorMechanicInteraption; }

// While a drill's text is still on screen `controllable` is false, so nothing can fail the player
// before the tap hands the ship over. `dead` keeps a second hit from counting during a restart.
bool TutorialManager::CanCatchShip() const {
    return !dead && TutorMechanicInteraption && playerCon && playerCon->controllable;
}

void TutorialManager::StopTyping() {
    if (typewriter) typewriter->StopAllCor();
}

// Switches off the parent of each text, which is the panel around it, and empties the text so that
// nothing old shows when the panel comes back.
void TutorialManager::HideTexts() {
    if (hintMissionTextUI) {
        if (GameObject* p = hintMissionTextUI->gameObject()->parent()) p->SetActive(false);
        hintMissionTextUI->text.clear();
    }
    if (tutorTextUI) {
        if (GameObject* p = tutorTextUI->gameObject()->parent()) p->SetActive(false);
        tutorTextUI->text.clear();
    }
}

// ---- start ----

void TutorialManager::OnStart() {
    if (playerCon) playerCon->controllable = false;
    // the ship's controls appear stage by stage; the control layer itself is on from the start
    if (shipEvents) shipEvents->EnableCanvas();
    ShowUI(JoystickUI.get(), false);
    ShowUI(DashUI.get(), false);
    ShowUI(ShieldUI.get(), false);
    ShowUI(BossHealthUI.get(), false);
    // With raycastTarget off, taps miss the panel and OnUpdate ignores Enter too, so no stage can
    // be skipped in the second before the first text.
    if (tutorTextPanel) tutorTextPanel->raycastTarget = false;
    Schedule("StartRollingText", 1.f);
    if (bossaud) bossaud->PlayOnce(0, 10);
}

// A plain call around the sequence, so that OnStart can schedule it by name.
void TutorialManager::StartRollingText() { StartSequence(TextAppearSlowly()); }

// ---- a stage opens ----

Sequence TutorialManager::TextAppearSlowly() {
    if (tutorTextPanel) tutorTextPanel->raycastTarget = true;
    if (playerCon) {
        playerCon->controllable = false;
        // Stops the automatic fire that stage 17 or the drill of stage 19 started. It comes before
        // the switch, because stage 17 starts the fire again below.
        playerCon->CancelScheduled("ShootBullet1");
    }
    const int stage = valTextAppear;
    world().Trace("tutorial_stage", {{"stage", stage}});
    // Marks the stage as a drill: the tap after its text then hands over the ship instead of
    // opening the next stage.
    auto drill = [this] { TutorMechanicInteraption = true; };
    switch (stage) {
    case 2:
        drill();
        ShowUI(JoystickUI.get(), true);
        // `timer` and `timerEnd` are shared by the drills and mean something else in each: here
        // two seconds of steering, in stages 6 and 15 three successes, in stages 8 and 13 a mark
        // that the shield button was already pressed.
        timer = 0;
        timerEnd = 2;
        break;
    case 4:
        drill();
        ShowUI(JoystickUI.get(), true);
        ShowUI(DashUI.get(), true);
        break;
    case 6:
        SetBossBool("dashShoot", true);
        // The slide lasts about a second of game time, so it is over before the 1.3 second wait
        // below ends.
        StartSequence(changePosPlayer(-1));
        timer = 0;
        timerEnd = 3;
        drill();
        // nothing to tap until the ship has slid over and the text begins
        if (tutorTextPanel) tutorTextPanel->raycastTarget = false;
        co_await WaitGame(1.3);
        if (tutorTextPanel) tutorTextPanel->raycastTarget = true;
        ShowUI(JoystickUI.get(), true);
        ShowUI(DashUI.get(), true);
        break;
    case 7: SetBossBool("dashShoot", false); break;
    case 8:
        timer = 0;
        timerEnd = 1;
        drill();
        ShowUI(JoystickUI.get(), true);
        ShowUI(ShieldUI.get(), true);
        break;
    case 10:
        timer = 0;
        timerEnd = 2;
        drill();
        // Arms the beam: OnUpdate counts its time on screen only while this is set, and
        // ShieldTutorValidate clears it once a block is counted.
        shieldTutorValidate = true;
        ShowUI(JoystickUI.get(), true);
        ShowUI(ShieldUI.get(), true);
        break;
    case 11: SetBossBool("shieldShoot", false); break;
    case 12:
    // Stage 13 is not reached by a tap: waitForBulletParryNearPlayer opens it in the middle of the
    // throw that stage 12 started. Both set `timer` back to 0, which stage 13 needs to accept its
    // one press of the shield button.
    case 13:
        timer = 0;
        timerEnd = 1;
        shieldTutorValidate = true;
        drill();
        if (stage == 13) ShowUI(ShieldUI.get(), true);
        break;
    case 15:
        timer = 0;
        timerEnd = 3;
        shieldTutorValidate = true;
        drill();
        ShowUI(ShieldUI.get(), true);
        break;
    case 17:
        // The ship fires by itself while this text is read, five calls a second, though the player
        // has no control. The next stage to open stops it.
        if (playerCon) playerCon->ScheduleRepeating("ShootBullet1", 0.f, 0.2f);
        break;
    case 18: SetBossBool("dropLow", true); break;
    case 19:
        drill();
        ShowUI(JoystickUI.get(), true);
        if (bossbehav) bossbehav->moveEnabler();
        break;
    case 21:
        ShowUI(ShieldUI.get(), true);
        drill();
        break;
    default: break;
    }
    if (hintMissionTextUI)
        if (GameObject* p = hintMissionTextUI->gameObject()->parent()) p->SetActive(false);
    if (tutorTextUI)
        if (GameObject* p = tutorTextUI->gameObject()->parent()) p->SetActive(true);
    if (hintMissionTextUI) hintMissionTextUI->text.clear();
    // The text has to be in the box before the typewriter starts, since it types whatever the box
    // holds.
    if (tutorTextUI) tutorTextUI->text = StageText(valTextAppear);
    if (typewriter) typewriter->StartTeleTypeFunc();
}

// `textDone` makes the next tap move on instead of completing the text. The last stage takes no
// taps, so its end leads to the menu from here, two seconds later.
void TutorialManager::DoneTeleType() {
    textDone = true;
    if (valTextAppear > kLastStage - 1) Schedule("backToMenu", 2.f);
}

// ---- taps ----

void TutorialManager::SkipTextAndNext() {
    // The last text can't be cut short: a stopped typewriter reports no end, and DoneTeleType is
    // what schedules the way back to the menu. `clickable` stays false from an accepted tap until
    // typing starts again, so a double tap can't jump over a stage.
    if (valTextAppear > kLastStage - 1 || !clickable) return;
    // The first tap during typing only completes the text, and a second one moves on. StopAllCor
    // does not call DoneTeleType, so `textDone` is set by hand here.
    if (!textDone) {
        if (dead) return;
        StopTyping();
        if (tutorTextUI) tutorTextUI->text = StageText(valTextAppear);
        textDone = true;
        if (valTextAppear == 6) {
            ShowUI(JoystickUI.get(), true);
            ShowUI(DashUI.get(), true);
        }
        return;
    }
    clickable = false;
    if (dead) return;
    if (!TutorMechanicInteraption) {
        valTextAppear += 1;
        textDone = false;
        StartSequence(TextAppearSlowly());
        return;
    }
    // a drill: the player takes over
    if (tutorTextPanel) tutorTextPanel->raycastTarget = false;
    HideTexts();
    // HideTexts has just emptied the hint, so it is filled afresh from HintMission. The list may
    // be shorter than the stages, and a stage without a hint leaves the panel hidden.
    if (hintMissionTextUI) {
        if (hintMissionTextUI->text.empty() && valTextAppear < int(HintMission.size()))
            hintMissionTextUI->text = HintMission[size_t(valTextAppear)];
        if (!hintMissionTextUI->text.empty())
            if (GameObject* p = hintMissionTextUI->gameObject()->parent()) p->SetActive(true);
    }
    if (playerCon) playerCon->controllable = true;
    world().Trace("tutorial_drill",
                  {{"stage", valTextAppear}, {"boss", bossAnim ? bossAnim->CurrentState() : std::string()}});
    // `pressskip` lets the boss's attack be started once per attempt. Passing a drill or
    // restarting it sets the flag again, so the tap after a restart starts the attack anew.
    switch (valTextAppear) {
    case 10:
        if (pressskip) {
            pressskip = false;
            SetBossBool("shieldShoot", true);
        }
        break;
    case 12:
        if (shieldTutorValidate && pressskip) {
            pressskip = false;
            SetBossBool("parryShoot", true);
            // The delay lets the throw get on its way before stage 13 opens and slows the clock.
            Schedule("waitForBulletParryNearPlayer", 1.2f);
        }
        break;
    case 15:
    case 21:
        if (shieldTutorValidate && pressskip) {
            pressskip = false;
            SetBossBool("parryShoot", true);
        }
        break;
    case 19:
        ShowUI(BossHealthUI.get(), true);
        if (playerCon) playerCon->ScheduleRepeating("ShootBullet1", 0.f, 0.2f);
        break;
    default: break;
    }
}

// ---- drills ----

void TutorialManager::OnUpdate() {
    Input& in = GlobalInput();
    // Escape (Start on a controller) pauses and resumes, and back (the east button) resumes too;
    // the pause panel's buttons resume or leave
    const bool paused = PausePanel && PausePanel->activeSelf();
    if ((in.GetButtonDown("Escape") || (paused && in.GetButtonDown(kNavCancel))) && PausePanel &&
        !world().focus().backTaken()) {
        if (PausePanel->activeSelf()) ResumeTutorial();
        else PauseTutorial();
        return;
    }
    if (PausePanel && PausePanel->activeSelf()) return;
    // a text on screen also goes on with Enter or the controller's south button
    if (tutorTextPanel && tutorTextPanel->raycastTarget && tutorTextPanel->gameObject()->activeInHierarchy() &&
        (in.GetButtonDown("Submit") || in.GetButtonDown("Fire1"))) {
        SkipTextAndNext();
        return;
    }
    // Drill input counts only after the tap has handed the ship over, and not during a restart.
    if (!TutorMechanicInteraption || !playerCon || !playerCon->controllable) return;
    const bool steering = in.GetAxisRaw("Horizontal") != 0;
    switch (valTextAppear) {
    // Only frames with steering add time, and letting go keeps what was gathered. With frames of
    // 0.25 s, eight steering frames bring `timer` to 2 and the ninth passes the drill.
    case 2:
        if (steering) {
            if (timer >= timerEnd) {
                StopTyping();
                timer = 0;
                tutorMechanicInteruptionDone();
            } else {
                timer += DeltaTime();
            }
        }
        break;
    case 4:
        // the drill ends in the next frame's calls, so that the ship still makes this dash
        if (steering && in.GetButtonDown("Fire2") && !IsScheduled("tutorMechanicInteruptionDone")) {
            StopTyping();
            Schedule("tutorMechanicInteruptionDone", 0.f);
        }
        break;
    case 8:
        // `timer` works as a latch: the first press sets it to 1, so presses during the 1.5
        // seconds before the pass can't order another one.
        if (in.GetButtonDown("Fire3") && timer == 0) {
            Schedule("tutorMechanicInteruptionDone", 1.5f);
            timer += 1;
        }
        break;
    case 10:
        // an unblocked beam that has drifted on fires again from the boss
        if (BossLazorShieldTutor && BossLazorShieldTutor->activeSelf() && shieldTutorValidate) {
            shieldLaserShown_ += DeltaTime();
            // After a block `shieldTutorValidate` is false, so this clock falls back to 0 and the
            // beam is not fired again while the block is being counted.
            if (shieldLaserShown_ >= shieldLaserLife) {
                shieldLaserShown_ = 0;
                // Off and on again runs OnEnable on the beam's behaviours, which starts it over
                // from the boss. SetActive(true) alone would change nothing on an active object.
                BossLazorShieldTutor->SetActive(false);
                BossLazorShieldTutor->SetActive(true);
            }
        } else {
            shieldLaserShown_ = 0;
        }
        break;
    case 13:
        if (in.GetButtonDown("Fire3") && timer == 0) {
            // Ends the slow motion set by waitForBulletParryNearPlayer, so the hanging throw comes
            // on while the shield is up.
            world().SetTimeScale(1);
            Schedule("tutorMechanicInteruptionDone", 1.5f);
            timer += 1;
        }
        break;
    case 15:
    case 21: {
        // a throw that missed the ship: the boss throws again
        ParryShootTutor* thrower = bossThrow.get();
        GameObject* obj = thrower ? thrower->ObjToThrow.get() : nullptr;
        const bool throwing = bossAnim && bossAnim->GetBool("parryShoot");
        // A new throw is ordered only when the attack has begun (`pressskip` is false), the thrown
        // object is put away and the boss is neither throwing nor about to. The IsScheduled tests
        // matter because this runs every frame: without them each frame of the delay would order
        // one more throw, and one could start just as the drill ends.
        if (!pressskip && thrower && obj && !obj->activeSelf() && !throwing && !thrower->Flying() &&
            !IsScheduled("EnableParryShootAnim") && !IsScheduled("tutorMechanicInteruptionDone"))
            Schedule("EnableParryShootAnim", rethrowDelay);
        break;
    }
    default: break;
    }
}

// The way out of a passed drill: drops the drill flag, readies `pressskip` for the next attack,
// hides the controls and opens the next stage. Each call moves on by one stage, so callers that
// can fire repeatedly must guard against ordering it twice.
void TutorialManager::tutorMechanicInteruptionDone() {
    pressskip = true;
    Player_Skill* skill = Skill();
    if (valTextAppear == 8) {
        if (skill) skill->ForceResetShield();
        ShowUI(BossLazorShieldTutor.get(), false);
    }
    TutorMechanicInteraption = false;
    if (skill) skill->ForceResetShield();
    // All controls are hidden here, and TextAppearSlowly then shows just those the next stage
    // uses, so this must come before it starts.
    ShowUI(JoystickUI.get(), false);
    ShowUI(DashUI.get(), false);
    ShowUI(ShieldUI.get(), false);
    ShowUI(BossHealthUI.get(), false);
    world().Trace("tutorial_passed", {{"stage", valTextAppear}});
    valTextAppear += 1;
    textDone = false;
    StartSequence(TextAppearSlowly());
}

// Counts one success per call. In stage 6 `timerEnd` is 3, so the third call passes the drill.
void TutorialManager::mechanicChecker() {
    timer += 1;
    if (timer >= timerEnd) tutorMechanicInteruptionDone();
    UpdateHintText();
}

// Counts a blocked beam at once but judges it 1.5 seconds later. Clearing `shieldTutorValidate`
// disarms the beam for that time.
void TutorialManager::ShieldTutorValidate() {
    Schedule("shieldTutor9Validation", 1.5f);
    shieldTutorValidate = false;
    timer += 1;
}

// After the first block `timer` is 1: the beam is hidden, the hint shows 1/2 and the beam returns
// six seconds later. After the second it is 2 and the drill is passed.
void TutorialManager::shieldTutor9Validation() {
    ShowUI(BossLazorShieldTutor.get(), false);
    UpdateHintText();
    if (timer >= 2) Schedule("tutorMechanicInteruptionDone", 0.f);
    else Schedule("reenableLaserSamping", 6.f);
}

// Shows the beam and arms it together. A beam shown without the flag would not have its time
// counted in OnUpdate.
void TutorialManager::reenableLaserSamping() {
    ShowUI(BossLazorShieldTutor.get(), true);
    shieldTutorValidate = true;
}

// In stage 15 the first two counters each bring another throw after half a second, and the third
// passes the drill. Both outcomes go through Schedule, where OnUpdate can see them and so does not
// order a throw of its own.
void TutorialManager::shieldTutor15Validation() {
    timer += 1;
    UpdateHintText();
    if (timer >= timerEnd) Schedule("tutorMechanicInteruptionDone", 0.f);
    else Schedule("EnableParryShootAnim", 0.5f);
}

void TutorialManager::EnableParryShootAnim() { SetBossBool("parryShoot", true); }

// The throw hangs in front of the ship while the next text types.
void TutorialManager::waitForBulletParryNearPlayer() {
    // Moves from stage 12 to 13 without tutorMechanicInteruptionDone, because the drill goes on:
    // the drill flag stays up and `pressskip` stays false, so the tap in stage 13 starts no second
    // throw.
    valTextAppear += 1;
    textDone = false;
    StartSequence(TextAppearSlowly());
    // At this scale a real second moves the game by a millisecond. The shield press in stage 13
    // sets the clock back to 1.
    world().SetTimeScale(0.001f);
}

void TutorialManager::boss1dead() {
    // shots still in flight report the empty bar again: the boss dies once
    if (IsScheduled("boss1RespawnWithShield") || IsScheduled("tutorMechanicInteruptionDone")) return;
    if (bossAnim) bossAnim->SetTrigger("dead");
    if (playerCon) playerCon->CancelScheduled("ShootBullet1");
    Schedule("boss1RespawnWithShield", 1.5f);
    // The pass stays pending for the full three seconds, which is what lets the test at the top
    // turn away late hits after the respawn at 1.5 seconds has already run.
    Schedule("tutorMechanicInteruptionDone", 3.f);
}

// Runs halfway through the three seconds boss1dead allows, so the boss is back in place before
// stage 20 opens. ShieldDamage switches its hit volume over for the last drill.
void TutorialManager::boss1RespawnWithShield() {
    if (bossbehav) bossbehav->posReset();
    if (bossAnim) bossAnim->SetTrigger("respawn");
    if (bossTutorDD) bossTutorDD->ShieldDamage = true;
}

// ---- a failed drill ----

void TutorialManager::playerDeadValidation() {
    if (dead) return; // one restart at a time
    // Switched off first, because the effect may still be active from an earlier failure and would
    // then not play again.
    ShowUI(playerEXPLOSION.get(), false);
    ShowUI(playerEXPLOSION.get(), true);
    if (playeraudio) playeraudio->PlayOnce(4, 10);
    if (playerCon) playerCon->controllable = false;
    if (Player_Stats* st = Stats()) st->hurtIndicator();
    dead = true;
    timer = 0;
    world().Trace("tutorial_restart", {{"stage", valTextAppear}});
    StartSequence(corPlayerDeadValidation());
}

Sequence TutorialManager::corPlayerDeadValidation() {
    StopTyping();
    textDone = false;
    HideTexts();
    if (Fade) {
        // skipDead leaves the curtain switched off, so it has to be active before its animator is
        // told to close.
        Fade->gameObject()->SetActive(true);
        if (auto* a = Fade->gameObject()->Get<Animator>()) a->SetBool("Close", true);
    }
    // Gives the curtain a second to close before skipDead moves the ship and clears the attacks.
    co_await WaitGame(1.0);
    textDone = true;
    StartSequence(skipDead());
}

// Sets the controller's waypoint ids along with the position, to the same 1, 0, 1 that
// changePosPlayer uses, so that its steering state starts over with the ship. Only x changes;
// height and depth are kept.
void TutorialManager::PutShipBack(float x) {
    Player_Controller* con = playerCon.get();
    if (!con) return;
    con->currentWaypointID = 1;
    con->leftWaypointID = 0;
    con->rightWaypointID = 1;
    GameObject* ship = con->gameObject();
    const Vec3 p = ship->position();
    ship->SetPosition(Vec3(x, p.y, p.z));
}

// Second half of a restart: clears what the failed attempt left running, opens the curtain and
// shows the same stage again. What has to be cleared depends on the stage, so a new drill with
// scheduled calls or boss bools of its own needs its own case here.
Sequence TutorialManager::skipDead() {
    switch (valTextAppear) {
    case 6:
        // Matches the place to which changePosPlayer slides the ship when this stage opens.
        PutShipBack(-1);
        CancelScheduled("tutorMechanicInteruptionDone");
        break;
    case 10:
        SetBossBool("shieldShoot", false);
        ShowUI(BossLazorShieldTutor.get(), false);
        PutShipBack(0);
        if (Player_Skill* s = Skill()) s->ForceResetShield();
        // Calls left over from the failed attempt would act on the new one: the first would pass
        // the drill unearned, the other two would bring the beam back while the text is being
        // read.
        CancelScheduled("tutorMechanicInteruptionDone");
        CancelScheduled("shieldTutor9Validation");
        CancelScheduled("reenableLaserSamping");
        break;
    default:
        PutShipBack(0);
        // a throw still on its way is put away with the restart
        CancelScheduled("EnableParryShootAnim");
        if (bossThrow) bossThrow->StopCorForMoment();
        SetBossBool("parryShoot", false);
        break;
    }
    // Relies on the ship's model being its first child.
    if (playerCon)
        if (GameObject* model = playerCon->gameObject()->child(0)) model->SetActive(true);
    if (Fade)
        if (auto* a = Fade->gameObject()->Get<Animator>()) a->SetBool("Close", false);
    co_await WaitGame(1.0);
    if (Fade) Fade->gameObject()->SetActive(false);
    if (Player_Skill* s = Skill()) s->ForceResetShield();
    // Cleared only after the curtain has had its second to open. valTextAppear is unchanged, so
    // the sequence below types the same text again, and `pressskip` lets the next tap start the
    // attack afresh.
    dead = false;
    textDone = false;
    pressskip = true;
    StartSequence(TextAppearSlowly());
}

// The totals are written into the texts (3, 2 and 3) and must be kept equal to the `timerEnd`
// values that TextAppearSlowly sets for stages 6, 10 and 15. Other stages keep the hint they have.
void TutorialManager::UpdateHintText() {
    if (!hintMissionTextUI) return;
    if (GameObject* p = hintMissionTextUI->gameObject()->parent()) p->SetActive(true);
    const std::string n = CountText(timer);
    switch (valTextAppear) {
    case 6: hintMissionTextUI->text = "Goal: Use HyperDash (" + n + "/3)"; break;
    case 10: hintMissionTextUI->text = "Goal: Use Hypershield to block the laser (" + n + "/2)"; break;
    case 15: hintMissionTextUI->text = "Goal: Counter the enemy (" + n + "/3)"; break;
    default: break;
    }
}

// Slides the ship to x = `pos`. The step grows by the frame time on each pass, so the slide speeds
// up: at 60 frames a second the steps are 1/60, 2/60 and so on, and a distance of 1 is covered in
// the eleventh frame. MoveTowards stops at the goal, so the remaining passes do no harm.
Sequence TutorialManager::changePosPlayer(float pos) {
    Player_Controller* con = playerCon.get();
    if (!con) co_return;
    con->currentWaypointID = 1;
    con->leftWaypointID = 0;
    con->rightWaypointID = 1;
    ObjRef ship = con->gameObject();
    float v = 0;
    // The ship is tested on each pass because it may be gone after the wait for the next frame.
    while (v < 1 && ship) {
        v += DeltaTime();
        const Vec3 p = ship->position();
        ship->SetPosition(MoveTowards(p, Vec3(pos, p.y, p.z), v));
        co_await EndOfFrame();
    }
    if (ship) ship->SetActive(true);
}

void TutorialManager::activateBossLazorShieldTutor(int stat) { ShowUI(BossLazorShieldTutor.get(), stat != 0); }

// ---- the end ----

void TutorialManager::backToMenu() { StartSequence(PanelFadeFunc(Fade, 1)); }

// Fades the image in, then loads the menu. The reference is taken by value and looked up again in
// each step, since the sequence outlives the call that started it. `totaltime` must be above 0
// because it is a divisor. Without an image the wait and the load still happen.
Sequence TutorialManager::PanelFadeFunc(Ref<Image> obj1, float totaltime) {
    if (Image* img = obj1.get()) {
        img->gameObject()->SetActive(true);
        // the curtain's own clips would keep writing their last alpha over the fade
        if (auto* a = img->gameObject()->Get<Animator>()) a->SetEnabled(false);
        // A group's alpha multiplies that of the image, so it has to be 1 for the fade to reach
        // full cover.
        if (auto* g = img->gameObject()->Get<CanvasGroup>()) g->SetAlpha(1);
        img->color.a = 0;
    }
    world().Trace("tutorial_fade");
    co_await Tween(totaltime, GameClock(), Pass::EndOfFrame, [obj1, totaltime](TweenStep s) {
        // Each step adds its share of the time: with `totaltime` 1 and steps of 0.25 s, alpha
        // reaches 1 in four steps. The cap takes care of a long last frame.
        if (Image* img = obj1.get()) img->color.a = std::min(1.f, img->color.a + s.dt / totaltime);
    });
    // Written before the load, so the value is already there when the menu starts.
    GlobalPrefs().SetInt("levelSelection", 1);
    world().LoadScene(Stages().MenuScene());
}

// ---- pause ----

void TutorialManager::PauseTutorial() {
    // A second call while paused would store the stopped clock's 0 in `pausedScale_`, and resuming
    // would then leave the game frozen.
    if (!PausePanel || PausePanel->activeSelf()) return;
    pausedScale_ = world().time().timeScale;
    PausePanel->SetActive(true);
    world().SetTimeScale(0);
    world().Trace("paused");
}

// Back to the clock the pause stopped (the slow motion of the parry lesson stays slow).
void TutorialManager::ResumeTutorial() {
    // Without an open panel `pausedScale_` is only a leftover from an earlier pause, so it must
    // not be applied.
    if (!PausePanel || !PausePanel->activeSelf()) return;
    PausePanel->SetActive(false);
    world().SetTimeScale(pausedScale_);
    world().Trace("unpaused");
}

// The names here are the ones the code above passes to Schedule, CancelScheduled and IsScheduled
// as strings. The compiler does not compare them, so a method that is renamed has to be changed in
// both places. Coroutines are entered with Seq and plain methods with Op.
RF_CLASS(TutorialManager) {
    c.Field("bossaud", &TutorialManager::bossaud)
        .Field("bossbehav", &TutorialManager::bossbehav)
        .Field("playerCon", &TutorialManager::playerCon)
        .Field("bossAnim", &TutorialManager::bossAnim)
        .Field("BossLazorShieldTutor", &TutorialManager::BossLazorShieldTutor)
        .Field("bossTutorDD", &TutorialManager::bossTutorDD)
        .Field("tutorTextPanel", &TutorialManager::tutorTextPanel)
        .Field("playerEXPLOSION", &TutorialManager::playerEXPLOSION)
        .Field("playeraudio", &TutorialManager::playeraudio)
        .Field("JoystickUI", &TutorialManager::JoystickUI)
        .Field("DashUI", &TutorialManager::DashUI)
        .Field("ShieldUI", &TutorialManager::ShieldUI)
        .Field("BossHealthUI", &TutorialManager::BossHealthUI)
        .Field("Fade", &TutorialManager::Fade)
        .Field("TextToAppear", &TutorialManager::TextToAppear)
        .Field("HintMission", &TutorialManager::HintMission)
        .Field("valTextAppear", &TutorialManager::valTextAppear)
        .Field("tutorTextUI", &TutorialManager::tutorTextUI)
        .Field("hintMissionTextUI", &TutorialManager::hintMissionTextUI)
        .Field("textDone", &TutorialManager::textDone)
        .Field("TutorMechanicInteraption", &TutorialManager::TutorMechanicInteraption)
        .Field("timer", &TutorialManager::timer)
        .Field("timerEnd", &TutorialManager::timerEnd)
        .Field("dead", &TutorialManager::dead)
        .Field("shieldTutorValidate", &TutorialManager::shieldTutorValidate)
        .Field("pressskip", &TutorialManager::pressskip)
        .Field("clickable", &TutorialManager::clickable)
        .Field("typewriter", &TutorialManager::typewriter)
        .Field("shipEvents", &TutorialManager::shipEvents)
        .Field("bossThrow", &TutorialManager::bossThrow)
        .Field("PausePanel", &TutorialManager::PausePanel)
        .Field("shieldLaserLife", &TutorialManager::shieldLaserLife)
        .Field("rethrowDelay", &TutorialManager::rethrowDelay)
        .Op("StartRollingText", &TutorialManager::StartRollingText)
        .Seq("TextAppearSlowly", &TutorialManager::TextAppearSlowly)
        .Op("SkipTextAndNext", &TutorialManager::SkipTextAndNext)
        .Op("DoneTeleType", &TutorialManager::DoneTeleType)
        .Op("tutorMechanicInteruptionDone", &TutorialManager::tutorMechanicInteruptionDone)
        .Op("mechanicChecker", &TutorialManager::mechanicChecker)
        .Op("ShieldTutorValidate", &TutorialManager::ShieldTutorValidate)
        .Op("shieldTutor9Validation", &TutorialManager::shieldTutor9Validation)
        .Op("reenableLaserSamping", &TutorialManager::reenableLaserSamping)
        .Op("shieldTutor15Validation", &TutorialManager::shieldTutor15Validation)
        .Op("EnableParryShootAnim", &TutorialManager::EnableParryShootAnim)
        .Op("waitForBulletParryNearPlayer", &TutorialManager::waitForBulletParryNearPlayer)
        .Op("boss1dead", &TutorialManager::boss1dead)
        .Op("boss1RespawnWithShield", &TutorialManager::boss1RespawnWithShield)
        .Op("playerDeadValidation", &TutorialManager::playerDeadValidation)
        .Seq("corPlayerDeadValidation", &TutorialManager::corPlayerDeadValidation)
        .Seq("skipDead", &TutorialManager::skipDead)
        .Op("UpdateHintText", &TutorialManager::UpdateHintText)
        .Op("activateBossLazorShieldTutor", &TutorialManager::activateBossLazorShieldTutor)
        .Op("backToMenu", &TutorialManager::backToMenu)
        .Op("PauseTutorial", &TutorialManager::PauseTutorial)
        .Op("ResumeTutorial", &TutorialManager::ResumeTutorial);
}

} // namespace rf
