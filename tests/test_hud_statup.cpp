// The stat-up choice between phases and the charges it hands out: the 20 s countdown, picking and
// continuing, the cap of two charges, and spending a heal or a 10 s attack boost from the HUD.
#include "hud/ChargeDisplay.hpp"
#include "hud/Ingame_UI.hpp"
#include "hud/Stat_Up_Script.hpp"
#include "platform/input.hpp"
#include "player/Player_Controller.hpp"
#include "state/_GameManager.hpp"
#include "test_hud_fixture.hpp"

namespace rf::hudtest {
namespace {

class StatUp : public HudWorld {
protected:
    Ingame_UI* ui = nullptr;
    Stat_Up_Script* su = nullptr;
    bool Scene(bool statUp = true) {
        if (!Build("Boss_1_Phase_1", PhaseScene(statUp))) return false;
        ui = Comp<Ingame_UI>("Canvas");
        su = Comp<Stat_Up_Script>("Canvas/StatUpPanel");
        Frames(1);
        return ui && su;
    }
    // The on-screen controls take presses once the control layer has faded in.
    void Controls() {
        ui->EnableCanvas();
        RunUntilGame(w.time().gameTime + 1.0);
    }
    bool Click(const std::string& name) { return ClickObjectNamed(w, name); }
    std::string TextAt(const std::string& path) const { return Comp<Text>(path)->text; }
    std::string SpriteOf(const std::string& path) const { return Comp<Image>(path)->sprite.name; }
    int Drone() const { return Comp<Animator>("DronePowerUp")->GetInteger("powerChose"); }
    // The choice as the stage flow opens it at the end of a phase.
    void Open() {
        ui->OpenStatUp();
        openedAt = w.time().gameTime;
    }
    double openedAt = 0;
    static constexpr const char* kHealBut = "Canvas/ControlLayer/ControlUI/ButHealth";
    static constexpr const char* kAttackBut = "Canvas/ControlLayer/ControlUI/ButAttack";
};

TEST_F(StatUp, StartsHiddenWithItsOptionTexts) {
    ASSERT_TRUE(Scene());
    EXPECT_FALSE(Shown("Canvas/StatUpPanel/ChoicePanel"));
    EXPECT_FALSE(Shown("DronePowerUp"));
    EXPECT_FALSE(Shown("Player/VFX_HealthBoost"));
    EXPECT_FALSE(Shown("Player/VFX_AttackBoost"));
    EXPECT_FALSE(Shown("Canvas/ControlLayer/ControlUI/ButAttackCD"));
    EXPECT_FALSE(Shown(kHealBut));
    EXPECT_FALSE(Shown(kAttackBut));
    EXPECT_EQ(TextAt("Canvas/StatUpPanel/ChoicePanel/AddHealth/Content/HealthText"), "Heal by 10% maximum HP");
    EXPECT_EQ(TextAt("Canvas/StatUpPanel/ChoicePanel/AddAttack/Content/AttackText"),
              "Increase attack by 10% for 10 seconds");
    EXPECT_EQ(Stat_Up_Script::FormatNumber(12.5f), "12.5");
    EXPECT_EQ(Stat_Up_Script::FormatNumber(0.1f * 100), "10");
}

TEST_F(StatUp, ChargesHeldShowTheirButtonsWithTheRightLook) {
    struct Case {
        int heal, attack;
        bool healShown, attackShown;
        int healSprite, attackSprite; // entry of butHealthSprite / butAttackSprite
    };
    // sprite entries: -1 when the button stays hidden
    for (const Case& c :
         {Case{2, 1, true, true, 1, 0}, Case{1, 0, true, false, 0, -1}, Case{0, 2, false, true, -1, 1}}) {
        StaticVal::healthStatUp = c.heal;
        StaticVal::attackStatUp = c.attack;
        ASSERT_TRUE(Scene(false)); // a third phase: no choice, but the charges still work
        EXPECT_EQ(Shown(kHealBut), c.healShown) << c.heal;
        EXPECT_EQ(Shown(kAttackBut), c.attackShown) << c.attack;
        if (c.healSprite >= 0) {
            EXPECT_EQ(SpriteOf(kHealBut), su->butHealthSprite[size_t(c.healSprite)].name);
        }
        if (c.attackSprite >= 0) {
            EXPECT_EQ(SpriteOf(kAttackBut), su->butAttackSprite[size_t(c.attackSprite)].name);
        }
    }
}

TEST_F(StatUp, DoingNothingCountsDownAndContinuesAfterTwentyOneSeconds) {
    ASSERT_TRUE(Scene());
    Open();
    EXPECT_TRUE(Shown("Canvas/StatUpPanel/ChoicePanel"));
    EXPECT_TRUE(Shown("DronePowerUp"));
    const std::string timer = "Canvas/StatUpPanel/ChoicePanel/Timer";
    RunUntilGame(openedAt + 1.05);
    EXPECT_EQ(TextAt(timer), "19");
    RunUntilGame(openedAt + 19.95);
    EXPECT_EQ(TextAt(timer), "1");
    RunUntilGame(openedAt + 20.05);
    EXPECT_EQ(TextAt(timer), "0");
    EXPECT_TRUE(Events("statup_chosen").empty());
    RunUntilGame(openedAt + 21.05);
    ASSERT_EQ(Events("statup_chosen").size(), 1u);
    EXPECT_NEAR(Events("statup_chosen")[0]["t"].get<double>() - openedAt, 21, 0.02);
    EXPECT_EQ(StaticVal::healthStatUp, 0);
    EXPECT_EQ(StaticVal::attackStatUp, 0);
    EXPECT_EQ(Drone(), 0) << "no pick leaves the drone as it was";
    // 3 s later the stage flow takes over (the curtain closes) and the choice goes
    RunUntilGame(openedAt + 23.95);
    EXPECT_EQ(ui->closeRequests, 0);
    RunUntilGame(openedAt + 24.05);
    EXPECT_EQ(ui->closeRequests, 1);
    EXPECT_FALSE(Shown("Canvas/StatUpPanel"));
    EXPECT_EQ(TextAt(timer), "0") << "the countdown stops there";
}

TEST_F(StatUp, TheLastPickBeforeContinuingCounts) {
    ASSERT_TRUE(Scene());
    Open();
    const std::string heal = "Canvas/StatUpPanel/ChoicePanel/AddHealth",
                      attack = "Canvas/StatUpPanel/ChoicePanel/AddAttack";
    ASSERT_NE(su->choseHealth[0], su->choseHealth[1]);
    ASSERT_TRUE(Click("AddAttack"));
    EXPECT_EQ(SpriteOf(attack), su->choseAttack[1].name);
    EXPECT_EQ(SpriteOf(heal), su->choseHealth[0].name);
    ASSERT_TRUE(Click("AddHealth"));
    EXPECT_EQ(SpriteOf(heal), su->choseHealth[1].name);
    EXPECT_EQ(SpriteOf(attack), su->choseAttack[0].name);
    ASSERT_TRUE(Click("ContinueGame"));
    EXPECT_EQ(StaticVal::healthStatUp, 1);
    EXPECT_EQ(StaticVal::attackStatUp, 0);
    EXPECT_EQ(Drone(), 1);
    // the button went with the panel, and a second call grants nothing more
    EXPECT_FALSE(Click("ContinueGame"));
    su->ContinueGame();
    EXPECT_EQ(StaticVal::healthStatUp, 1);
    RunUntilGame(w.time().gameTime + 3.05);
    EXPECT_EQ(ui->closeRequests, 1);
}

// However the game continues, the choice closes at once with its countdown, while the drone stays
// to play the pick; the curtain still closes 3 s after the choice and the next phase comes 2 s
// after the curtain.
TEST_F(StatUp, TheChoiceClosesTheMomentItIsMadeAndHandsOverOnTime) {
    struct Case {
        const char* how;
        double choiceAt; // seconds after opening
    };
    for (const Case& c : {Case{"button", 2.5}, Case{"countdown", 21}}) {
        SCOPED_TRACE(c.how);
        ASSERT_TRUE(Scene());
        // the stage flow's end of phase: the next scene loads behind the choice
        Comp<_GameManager>("GameManager")->StartLoadScene();
        RunUntilGame(w.time().gameTime + 3.55);
        ASSERT_EQ(ui->statUpOpened, 1);
        openedAt = Events("statup_opened")[0]["t"].get<double>();
        const std::string timer = "Canvas/StatUpPanel/ChoicePanel/Timer";
        if (c.how == std::string("button")) {
            RunUntilGame(openedAt + c.choiceAt - 0.05);
            ASSERT_TRUE(Click("AddHealth"));
            ASSERT_TRUE(Click("ContinueGame"));
        } else {
            RunUntilGame(openedAt + c.choiceAt + 0.05);
        }
        ASSERT_EQ(Events("statup_chosen").size(), 1u);
        EXPECT_FALSE(Shown("Canvas/StatUpPanel/ChoicePanel"));
        EXPECT_TRUE(Shown("DronePowerUp"));
        const std::string shownThen = TextAt(timer);
        RunUntilGame(openedAt + c.choiceAt + 2.9);
        EXPECT_EQ(TextAt(timer), shownThen) << "the countdown stopped with the choice";
        EXPECT_EQ(ui->closeRequests, 0);
        RunUntilGame(openedAt + c.choiceAt + 3.1);
        EXPECT_EQ(ui->closeRequests, 1);
        EXPECT_FALSE(Shown("Canvas/StatUpPanel"));
        RunUntilGame(openedAt + c.choiceAt + 4.9);
        EXPECT_EQ(ActivatedScene(), "Boss_1_Phase_1");
        RunUntilGame(openedAt + c.choiceAt + 5.2);
        EXPECT_EQ(ActivatedScene(), "Boss_1_Phase_2");
        StaticVal::resetStaticVal();
        GlobalTracer().CaptureToMemory(true);
    }
}

TEST_F(StatUp, ChargesStopAtTwoAndAPhaseEndDropsARunningBoost) {
    for (const char* pick : {"AddHealth", "AddAttack"}) {
        StaticVal::healthStatUp = StaticVal::attackStatUp = 2;
        StaticVal::cpd = 0.1f;
        StaticVal::attackStatUpActive = true;
        ASSERT_TRUE(Scene());
        Open();
        ASSERT_TRUE(Click(pick));
        ASSERT_TRUE(Click("ContinueGame"));
        EXPECT_EQ(StaticVal::healthStatUp, 2) << pick;
        EXPECT_EQ(StaticVal::attackStatUp, 2) << pick;
        EXPECT_EQ(Drone(), pick == std::string("AddHealth") ? 1 : 2);
        EXPECT_EQ(StaticVal::cpd, 0);
        EXPECT_FALSE(StaticVal::attackStatUpActive);
    }
}

TEST_F(StatUp, HealChargeCapsHealthAndItsButtonGoesWithTheLastCharge) {
    StaticVal::healthStatUp = 2;
    StaticVal::playerhealth = 9.5f;
    ASSERT_TRUE(Scene(false));
    Controls();
    ASSERT_TRUE(Click("ButHealth"));
    EXPECT_EQ(StaticVal::playerhealth, 10);
    EXPECT_EQ(StaticVal::healthStatUp, 1);
    EXPECT_TRUE(Shown(kHealBut));
    EXPECT_EQ(SpriteOf(kHealBut), su->butHealthSprite[0].name);
    EXPECT_TRUE(Shown("Player/VFX_HealthBoost"));
    // the ship's health pips follow
    GameObject* bar = At("Canvas/HealthPanel/HealthBar");
    int lit = 0;
    for (GameObject* pip : bar->children()) lit += pip->activeSelf();
    EXPECT_EQ(lit, 10);

    StaticVal::playerhealth = 4;
    ASSERT_TRUE(Click("ButHealth"));
    EXPECT_EQ(StaticVal::playerhealth, 5);
    EXPECT_EQ(StaticVal::healthStatUp, 0);
    EXPECT_FALSE(Shown(kHealBut)) << "hidden the moment its last charge is spent";
    ASSERT_EQ(Comp<AudioSource>("Player")->history().size(), 2u);
    EXPECT_EQ(Comp<AudioSource>("Player")->history()[0].clip, "heal");
}

TEST_F(StatUp, AttackBoostsRunTenSecondsOneAtATime) {
    StaticVal::attackStatUp = 2;
    ASSERT_TRUE(Scene(false));
    Controls();
    auto* but = Comp<Button>(kAttackBut);
    auto* cd = Comp<Image>("Canvas/ControlLayer/ControlUI/ButAttackCD");
    ASSERT_TRUE(Click("ButAttack"));
    const double start = w.time().gameTime;
    EXPECT_FLOAT_EQ(StaticVal::cpd, 0.1f);
    EXPECT_TRUE(StaticVal::attackStatUpActive);
    EXPECT_FALSE(but->interactable);
    EXPECT_EQ(StaticVal::attackStatUp, 1);
    EXPECT_TRUE(Shown("Canvas/ControlLayer/ControlUI/ButAttackCD"));
    EXPECT_TRUE(Shown("Player/VFX_AttackBoost"));
    EXPECT_FALSE(Click("ButAttack")) << "greyed: boosts never overlap";
    EXPECT_FLOAT_EQ(StaticVal::cpd, 0.1f);
    RunUntilGame(start + 5);
    EXPECT_NEAR(cd->fillAmount(), 0.5f, 0.01f);
    RunUntilGame(start + 9.95);
    EXPECT_TRUE(StaticVal::attackStatUpActive);
    RunUntilGame(start + 10.05);
    EXPECT_FALSE(StaticVal::attackStatUpActive);
    EXPECT_EQ(StaticVal::cpd, 0);
    EXPECT_TRUE(but->interactable);
    EXPECT_TRUE(Shown(kAttackBut)) << "one charge left";
    EXPECT_FALSE(Shown("Canvas/ControlLayer/ControlUI/ButAttackCD"));
    EXPECT_FALSE(Shown("Player/VFX_AttackBoost"));

    ASSERT_TRUE(Click("ButAttack"));
    EXPECT_EQ(StaticVal::attackStatUp, 0);
    EXPECT_TRUE(Shown(kAttackBut)) << "stays until its boost ends";
    RunUntilGame(w.time().gameTime + 10.05);
    EXPECT_FALSE(Shown(kAttackBut));
    EXPECT_EQ(StaticVal::cpd, 0);
}

// With a controller the touch buttons are hidden: "UseHealth" and "UseAttack" (keys H and U, the
// pad's north button and right shoulder) spend the charges as a tap would, and only while the ship
// is flown and the game runs.
TEST_F(StatUp, KeysSpendChargesWhileTheShipIsFlown) {
    StaticVal::healthStatUp = 1;
    StaticVal::attackStatUp = 1;
    StaticVal::playerhealth = 5;
    GlobalInput().SetControllerNames({"Pad"});
    GlobalInput().Update(0);
    ASSERT_TRUE(Scene(false));
    EXPECT_FALSE(Shown("Canvas/ControlLayer/ControlUI"));
    auto* ship = Comp<Player_Controller>("Player");
    ASSERT_NE(ship, nullptr);

    ship->controllable = false; // as in the opening and after the boss's or the ship's death
    Press("UseHealth");
    EXPECT_EQ(StaticVal::healthStatUp, 1) << "the ship is not flown";
    ship->controllable = true;
    ui->PauseGame();
    Press("UseHealth");
    Press("UseAttack");
    EXPECT_EQ(StaticVal::healthStatUp, 1) << "paused";
    EXPECT_EQ(StaticVal::attackStatUp, 1) << "paused";
    ASSERT_TRUE(Click("Resume"));

    Press("UseHealth");
    EXPECT_EQ(StaticVal::playerhealth, 6);
    EXPECT_EQ(StaticVal::healthStatUp, 0);
    EXPECT_FALSE(At(kHealBut)->activeSelf());
    Press("UseHealth");
    EXPECT_EQ(StaticVal::playerhealth, 6) << "no charge left";

    Press("UseAttack");
    EXPECT_FLOAT_EQ(StaticVal::cpd, 0.1f);
    EXPECT_TRUE(StaticVal::attackStatUpActive);
    StaticVal::attackStatUp = 1; // a second charge: still no second boost while one runs
    Press("UseAttack");
    EXPECT_FLOAT_EQ(StaticVal::cpd, 0.1f);
    EXPECT_EQ(StaticVal::attackStatUp, 1);
    GlobalInput().SetControllerNames({});
    GlobalInput().Update(0);
}

// Without the on-screen controls the charge display carries what their buttons showed: the charges
// left, the boost's countdown, and the pad button (or, once the pad has gone, the key) for each.
class ChargePanel : public StatUp {
protected:
    static constexpr const char* kBox = "Canvas/ControlLayer/ChargePanel/Box";
    std::string Row(const char* row, const char* part) const {
        return TextAt(std::string(kBox) + "/" + row + "/" + part);
    }
    void Pads(std::vector<std::string> names) {
        GlobalInput().SetControllerNames(std::move(names));
        GlobalInput().Update(0);
    }
    void TearDown() override {
        Pads({});
        StatUp::TearDown();
    }
};

TEST_F(ChargePanel, FollowsTheChargesAndTheBoostsCountdown) {
    StaticVal::healthStatUp = 2;
    StaticVal::attackStatUp = 1;
    StaticVal::playerhealth = 5;
    Pads({"Pad"});
    ASSERT_TRUE(Scene(false));
    Comp<Player_Controller>("Player")->controllable = true;
    ASSERT_TRUE(Shown(kBox));
    EXPECT_EQ(Row("HealRow", "Count"), "HEAL x2");
    EXPECT_EQ(Row("HealRow", "KeyBadge/Key"), "Y");
    EXPECT_EQ(Row("AttackRow", "Count"), "ATK x1");
    EXPECT_EQ(Row("AttackRow", "KeyBadge/Key"), "RB");
    EXPECT_EQ(Row("AttackRow", "BoostLeft"), "");

    Press("UseHealth");
    Frames(1);
    EXPECT_EQ(Row("HealRow", "Count"), "HEAL x1");
    Press("UseAttack");
    const double start = w.time().gameTime;
    Frames(1);
    EXPECT_EQ(Row("AttackRow", "Count"), "ATK x0");
    EXPECT_TRUE(Shown(std::string(kBox) + "/AttackRow")) << "kept while the boost runs";
    EXPECT_EQ(Row("AttackRow", "BoostLeft"), "10s");
    RunUntilGame(start + 3.5);
    EXPECT_EQ(Row("AttackRow", "BoostLeft"), "7s");
    RunUntilGame(start + 9.5);
    EXPECT_EQ(Row("AttackRow", "BoostLeft"), "1s");
    RunUntilGame(start + 10.1);
    EXPECT_FALSE(Shown(std::string(kBox) + "/AttackRow")) << "no charge and no boost left";
    EXPECT_TRUE(Shown(kBox));

    // the pad leaves: the on-screen controls stay hidden, and the keys are named
    Pads({""});
    Frames(1);
    EXPECT_EQ(Row("HealRow", "KeyBadge/Key"), "H");
    Press("UseHealth");
    Frames(1);
    EXPECT_FALSE(Shown(kBox)) << "nothing left to spend";
}

TEST_F(ChargePanel, HiddenWhileTheOnScreenControlsShow) {
    struct Case {
        std::vector<std::string> pads;
        int heal, attack;
        bool shown;
    };
    for (const Case& c :
         {Case{{}, 1, 1, false}, Case{{""}, 2, 0, false}, Case{{"Pad"}, 0, 0, false}, Case{{"Pad"}, 0, 2, true}}) {
        StaticVal::healthStatUp = c.heal;
        StaticVal::attackStatUp = c.attack;
        Pads(c.pads);
        ASSERT_TRUE(Scene(false));
        Frames(1);
        const bool touch = Shown("Canvas/ControlLayer/ControlUI");
        EXPECT_EQ(touch, c.pads.empty() || c.pads[0].empty());
        EXPECT_EQ(Shown(kBox), c.shown) << c.pads.size() << " " << c.heal << " " << c.attack;
        if (c.shown) { // the attack row alone, moved up into a box of one row
            EXPECT_FALSE(Shown(std::string(kBox) + "/HealRow"));
            auto* d = Comp<ChargeDisplay>("Canvas/ControlLayer/ChargePanel");
            EXPECT_EQ(Comp<UIRect>(std::string(kBox) + "/AttackRow")->anchoredPosition.y, -d->topMargin);
            EXPECT_EQ(Comp<UIRect>(kBox)->sizeDelta.y, d->topMargin + d->bottomMargin + d->rowStep);
        }
    }
}

// The badges naming the keys come with a key, go at a finger on the controls or at a pad, and a
// scripted press changes nothing: a charge's button wears its badge only while it shows.
TEST_F(StatUp, KeyBadgesFollowTheDeviceLastUsed) {
    StaticVal::healthStatUp = 1;
    ASSERT_TRUE(Scene(false));
    Controls();
    const std::string ui = "Canvas/ControlLayer/ControlUI/";
    const auto badges = [&] {
        std::string on;
        for (const char* c : {"Joystick", "DashBut", "ShieldParryBut", "ButHealth", "ButAttack"})
            on += Shown(ui + c + "/KeyHint") ? '1' : '0';
        return on;
    };
    EXPECT_EQ(badges(), "00000") << "nothing pressed yet";
    Press("Fire1");
    EXPECT_EQ(badges(), "00000") << "a script is no device";
    Input& in = GlobalInput();
    const auto feed = [&](InputSource from, bool axis) {
        if (axis) {
            in.SetAxis(from, "Horizontal", 1, from != InputSource::Keyboard);
            Frames(1);
            in.SetAxis(from, "Horizontal", 0, from != InputSource::Keyboard);
        } else {
            in.SetButton(from, "Fire2", true);
            Frames(1);
            in.SetButton(from, "Fire2", false);
        }
        Frames(1);
    };
    feed(InputSource::Keyboard, false);
    EXPECT_EQ(badges(), "11110") << "the heal button shows, the attack one does not";
    feed(InputSource::Touch, true);
    EXPECT_EQ(badges(), "00000");
    feed(InputSource::Keyboard, true);
    EXPECT_EQ(badges(), "11110");
    in.SetAxis(InputSource::Touch, "Horizontal", 0.1f, true); // a finger resting inside the dead zone
    Frames(1);
    EXPECT_EQ(badges(), "11110");
    feed(InputSource::Touch, false);
    EXPECT_EQ(badges(), "00000");
}

// Whole seconds rounded up, so the display never reads 0s while the boost still runs.
TEST(ChargeDisplayText, SecondsRoundUp) {
    for (auto [left, want] : {std::pair{10.f, "10s"}, std::pair{9.01f, "10s"}, std::pair{0.2f, "1s"},
                              std::pair{0.f, "0s"}, std::pair{-1.f, "0s"}})
        EXPECT_EQ(ChargeDisplay::SecondsText(left), want) << left;
}

} // namespace
} // namespace rf::hudtest
