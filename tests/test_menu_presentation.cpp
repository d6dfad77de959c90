// The presentation helpers: the typewriter, the rolling credits, the cutscene's operations and
// the menu model's spin, each on a small scene of its own.
#include "test_menu_fixture.hpp"

#include "menus/CreditScript.hpp"
#include "menus/Cutscene.hpp"
#include "menus/DragAndRotateObjectMenu.hpp"
#include "menus/TeleType.hpp"

#include <cmath>

namespace rf::menutest {
namespace {

// Stands in for the tutorial's manager: counts the end reports.
class MenuTestTypeReader : public TeleTypeListener {
public:
    int done = 0;
    // Stays at -1 until the first report. Real time is recorded because the typing test slows game
    // time down to a thousandth, where a game-time stamp would hardly move.
    double doneAtReal = -1;
    void DoneTeleType() override {
        ++done;
        doneAtReal = world().time().realTime;
    }
};
// Registers the class under its name, so the scene JSON below can create it and set clickable to
// false.
RF_CLASS(MenuTestTypeReader) { c.Field("clickable", &MenuTestTypeReader::clickable); }

const char* const kTwenty = "Dash through lasers";    // 19 letters and spaces...
const std::string kText = std::string(kTwenty) + "!"; // ...and one more: 20 characters

class MenuTypewriter : public MenuWorld {
protected:
    TeleType* type = nullptr;
    RichText* box = nullptr;
    MenuTestTypeReader* reader = nullptr;
    AudioSource* tickSource = nullptr;

    void SetUp() override {
        // Three objects wired by reference: the text holds the typewriter, which reports to
        // Manager and takes its sound from the audio component on Boss. The first shootClip entry
        // is empty and the second is the tick. The bold tags around the text are there to show
        // that markup is not typed.
        const Json objects = Json::array({
            {{"name", "Boss"},
             {"components",
              {{{"type", "AudioSource"}},
               {{"type", "Boss1_Audio"}, {"asource", {{"ref", "."}}}, {"shootClip", {nullptr, "tick"}}}}}},
            {{"name", "Manager"}, {"components", {{{"type", "MenuTestTypeReader"}, {"clickable", false}}}}},
            {{"name", "Text"},
             {"components",
              {{{"type", "RichText"}, {"text", "<b>" + kText + "</b>"}},
               {{"type", "TeleType"}, {"bossaud", {{"ref", "Boss"}}}, {"tutman", {{"ref", "Manager"}}}}}}},
        });
        std::string err;
        ASSERT_TRUE(w.LoadSceneFromJson(Json{{"objects", objects}}, "Tutorial", 1, "typewriter.json", err)) << err;
        w.Frame(1.0 / 60);
        type = Comp<TeleType>("Text");
        box = Comp<RichText>("Text");
        reader = Comp<MenuTestTypeReader>("Manager");
        tickSource = Comp<AudioSource>("Boss");
    }
    int Ticks() const {
        int n = 0;
        // Only the tick clip is counted, so another sound on the same source would not disturb the
        // result.
        for (auto& p : tickSource->history()) n += p.clip == "tick";
        return n;
    }
};

TEST_F(MenuTypewriter, TwentyCharactersTakeTwentyOneTicksAndReportOnTheNextStep) {
    w.SetTimeScale(0.001f); // the tutorial's slow motion: typing keeps its real-time pace
    w.Frame(1.0 / 60);
    const double start = w.time().realTime;
    type->StartTeleTypeFunc();
    EXPECT_TRUE(reader->clickable) << "taps are taken again once typing starts";
    EXPECT_EQ(type->totalVisibleCharacters, 20) << "markup does not count";
    // Collects each new value of the visible count, beginning with the one set by the start call.
    // Comparing the whole list with 0 to 20 catches a skipped, repeated or backward step, which
    // the final value alone would not.
    std::vector<int> shown{box->maxVisibleCharacters};
    while (w.time().realTime < start + 1.5) {
        // Frames of 1/120 second keep the sampling fine and set the tolerance of the time check
        // below to one frame.
        w.Frame(1.0 / 120);
        if (box->maxVisibleCharacters != shown.back()) shown.push_back(box->maxVisibleCharacters);
    }
    std::vector<int> expect;
    for (int i = 0; i <= 20; ++i) expect.push_back(i);
    EXPECT_EQ(shown, expect);
    EXPECT_EQ(Ticks(), 21);
    EXPECT_EQ(reader->done, 1);
    // The counts 0 to 20 take 21 steps, each with its tick, and the report comes one step after
    // the last character appears. That makes 21 steps from the start in real time.
    EXPECT_NEAR(reader->doneAtReal - start, 21 * TeleType::kStep, 1.0 / 120 + 1e-6);
}

TEST_F(MenuTypewriter, StoppingShowsTheWholeTextAndReportsNothing) {
    type->StartTeleTypeFunc();
    RunFor(0.3);
    // Guards the test itself: if the typing had already finished, stopping it would prove nothing.
    ASSERT_LT(box->maxVisibleCharacters, 20);
    const int ticks = Ticks();
    type->StopAllCor();
    EXPECT_EQ(box->maxVisibleCharacters, 20);
    RunFor(2);
    EXPECT_EQ(box->maxVisibleCharacters, 20);
    EXPECT_EQ(Ticks(), ticks);
    EXPECT_EQ(reader->done, 0);
}

TEST_F(MenuTypewriter, ANewTextEndsTheTypingOfTheLast) {
    type->StartTeleTypeFunc();
    RunFor(0.3);
    // The old text's ticks are set aside, so the difference below belongs to the new text alone:
    // five characters give the counts 0 to 5 and so six ticks. Typing left over from the first
    // text would add ticks and a second report.
    const int before = Ticks();
    box->text = "Go!!!"; // 5 characters
    type->StartTeleTypeFunc();
    RunFor(2);
    EXPECT_EQ(Ticks() - before, 6);
    EXPECT_EQ(reader->done, 1);
    EXPECT_EQ(box->maxVisibleCharacters, 5);
}

// ---- rolling credits --------------------------------------------------------------------------

class MenuCredits : public MenuWorld {
protected:
    void SetUp() override {
        Json cards = Json::array();
        for (int i = 0; i < 3; ++i)
            cards.push_back({{"name", "Card" + std::to_string(i)},
                             {"components", {{{"type", "UIRect"}, {"anchoredPosition", {0, 0}}}}}});
        // The one-element lists use Json::array because a brace list around a single Json value
        // may be taken as a copy of that value instead of an array. The panel starts inactive, so
        // the credits begin to roll only when Open activates it.
        const Json credits = {{"name", "Credits"}, {"components", {{{"type", "CreditScript"}}}}, {"children", cards}};
        const Json panel = {{"name", "Panel"}, {"active", false}, {"children", Json::array({credits})}};
        const Json canvas = {
            {"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}, {"children", Json::array({panel})}};
        const Json objects = Json::array({canvas});
        std::string err;
        ASSERT_TRUE(w.LoadSceneFromJson(Json{{"objects", objects}}, "MainMenu", 0, "credits.json", err)) << err;
        w.Frame(1.0 / 60);
    }
    float Y(int card) const {
        return Comp<UIRect>("Canvas/Panel/Credits/Card" + std::to_string(card))->anchoredPosition.y;
    }
    bool CardShown(int card) const { return Shown("Canvas/Panel/Credits/Card" + std::to_string(card)); }
    void Open() { At("Canvas/Panel")->SetActive(true); }
};

TEST_F(MenuCredits, CardsRiseInPauseAndRiseOutTheLastOneJustGoes) {
    Open();
    const double t0 = w.time().gameTime;
    EXPECT_EQ(Comp<CreditScript>("Canvas/Panel/Credits")->childcount, 3);
    EXPECT_FLOAT_EQ(Y(1), CreditScript::kBelow);
    EXPECT_FLOAT_EQ(Y(2), CreditScript::kBelow);
    // Runs frames up to t seconds after opening. The tiny margin keeps rounding in the summed
    // frame times from adding one more frame.
    auto until = [&](double t) {
        while (w.time().gameTime < t0 + t - 1e-9) w.Frame(1.0 / 60);
    };
    // The checked moments fit 1.5 seconds of rising, 0.5 of rest and 1.5 of rising out, so a card
    // that moves on takes 3.5 seconds. Card 0 is gone by 3.6, and card 2 starts at 7.0, rests from
    // 8.5 and goes at 9.0.
    until(0.75);
    EXPECT_GT(Y(0), CreditScript::kBelow);
    EXPECT_LT(Y(0), CreditScript::kInView);
    until(1.55);
    EXPECT_FLOAT_EQ(Y(0), CreditScript::kInView);
    until(1.95);
    EXPECT_FLOAT_EQ(Y(0), CreditScript::kInView) << "resting";
    until(2.8);
    EXPECT_GT(Y(0), CreditScript::kInView) << "rising out";
    until(3.6);
    EXPECT_FALSE(CardShown(0));
    // The card is switched off around the end of its rise, so its last position may lie slightly
    // off the target and gets a tolerance of one unit.
    EXPECT_NEAR(Y(0), CreditScript::kAbove, 1);
    EXPECT_TRUE(CardShown(1));
    until(8.6);
    EXPECT_FALSE(CardShown(1));
    EXPECT_TRUE(CardShown(2));
    EXPECT_FLOAT_EQ(Y(2), CreditScript::kInView);
    until(9.15);
    EXPECT_FALSE(CardShown(2)) << "the last card goes after its pause";
    EXPECT_FLOAT_EQ(Y(2), CreditScript::kInView) << "without rising";
}

TEST_F(MenuCredits, EachOpeningRollsAfresh) {
    Open();
    RunFor(4);
    ASSERT_FALSE(CardShown(0));
    // Closed and opened again with no frame in between, after the first card has gone. The new
    // opening must show that card again and put the cards back below, not carry on where the old
    // roll stopped.
    At("Canvas/Panel")->SetActive(false);
    Open();
    EXPECT_TRUE(CardShown(0));
    EXPECT_LT(Y(0), -700.f) << "from below again";
    EXPECT_FLOAT_EQ(Y(1), CreditScript::kBelow);
    RunFor(1.6);
    EXPECT_FLOAT_EQ(Y(0), CreditScript::kInView);
}

// ---- cutscene ---------------------------------------------------------------------------------

class MenuCutscene : public MenuWorld {
protected:
    Cutscene* cut = nullptr;
    void SetUp() override {
        // Stored before the scene is loaded, because the cutscene's source is expected to have
        // this volume right after the first frame.
        GlobalPrefs().SetFloat("MusicVol", 0.3f);
        const Json objects = Json::array({
            {{"name", "Director"},
             {"components",
              {{{"type", "AudioSource"}},
               {{"type", "Cutscene"},
                {"source", {{"ref", "Director"}}},
                {"panel", {{"ref", "Canvas/Black"}}},
                {"audioClip", {"boom", "whoosh"}}}}}},
            {{"name", "Canvas"},
             {"components", {{{"type", "Canvas"}}}},
             {"children", {{{"name", "Black"}, {"components", {{{"type", "Image"}, {"color", {0, 0, 0, 0}}}}}}}}},
        });
        std::string err;
        ASSERT_TRUE(w.LoadSceneFromJson(Json{{"objects", objects}}, "Tutorial", 1, "cutscene.json", err)) << err;
        w.Frame(1.0 / 60);
        cut = Comp<Cutscene>("Director");
    }
};

TEST_F(MenuCutscene, SoundsRoadSpeedAndTheFadeBackToTheMenu) {
    AudioSource* src = Comp<AudioSource>("Director");
    EXPECT_FLOAT_EQ(src->volume, 0.3f) << "the music volume preference";
    cut->PlaySFX(1);
    // The clip list has two entries, so 7 and -1 lie outside it on either side. Both calls must be
    // ignored, which leaves a single entry in the history.
    cut->PlaySFX(7); // no such sound
    cut->PlaySFX(-1);
    ASSERT_EQ(src->history().size(), 1u);
    EXPECT_EQ(src->history()[0].clip, "whoosh");
    EXPECT_TRUE(src->history()[0].overlay);

    cut->SlowDown(12.5f);
    EXPECT_FLOAT_EQ(StaticVal::RoadSpeed, 12.5f);

    const double t0 = w.time().gameTime;
    cut->ClosePanel();
    Frames(1);
    // The second call comes one frame into the fade. It must neither restart the fade, which would
    // upset the alpha checks, nor load the menu a second time.
    cut->ClosePanel(); // a timeline may call it twice
    Image* black = Comp<Image>("Canvas/Black");
    while (w.time().gameTime < t0 + 0.5) w.Frame(1.0 / 60);
    EXPECT_NEAR(black->color.a, 0.5f, 0.06f);
    while (w.time().gameTime < t0 + 1.05) w.Frame(1.0 / 60);
    EXPECT_FLOAT_EQ(black->color.a, 1.f);
    while (w.time().gameTime < t0 + 1.9) w.Frame(1.0 / 60);
    EXPECT_EQ(ActivatedScene(), "Tutorial");
    while (w.time().gameTime < t0 + 2.2) w.Frame(1.0 / 60);
    EXPECT_EQ(ActivatedScene(), "MainMenu");
    // One activation belongs to the Tutorial scene loaded in SetUp and the other to the menu, so a
    // doubled load would make three.
    EXPECT_EQ(Events("scene_activated").size(), 2u);
}

// ---- the menu model's spin --------------------------------------------------------------------

class MenuSpin : public MenuWorld {
protected:
    GameObject* model = nullptr;
    DragAndRotateObjectMenu* spin = nullptr;
    void SetUp() override {
        const Json objects = Json::array(
            {{{"name", "Model"},
              {"components", {{{"type", "SphereCollider"}, {"radius", 2}}, {{"type", "DragAndRotateObjectMenu"}}}}}});
        std::string err;
        ASSERT_TRUE(w.LoadSceneFromJson(Json{{"objects", objects}}, "MainMenu", 0, "spin.json", err)) << err;
        w.Frame(1.0 / 60);
        model = At("Model");
        spin = model->Get<DragAndRotateObjectMenu>();
    }
    float Yaw() const {
        const Vec3 f = model->forward();
        // The heading in degrees, 0 when the model faces +z and 90 when it faces +x. The result
        // lies between -180 and 180, so it jumps where the two ends meet.
        return std::atan2(f.x, f.z) * 180.f / 3.14159265f;
    }
    // The turn of one frame in degrees, with the pointer moved by dx pixels in it.
    float Step(float dx = 0) {
        const float before = Yaw();
        if (dx != 0) GlobalInput().AddPointerDelta(dx, 0);
        w.Frame(1.0 / 60);
        float d = Yaw() - before;
        // Removes that jump: going from 179.8 to -179.7 gives -359.5, and adding 360 leaves the
        // true turn of 0.5 degrees. This holds as long as one frame turns the model by less than
        // half a circle.
        if (d > 180) d -= 360;
        if (d < -180) d += 360;
        return d;
    }
};

TEST_F(MenuSpin, IdleTurnFastSwipeAndEasingBack) {
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(Step(), 0.5f, 1e-3) << "idle, degrees a frame";

    spin->OnPointerDown();
    std::vector<float> swipe;
    for (int i = 0; i < 8; ++i) swipe.push_back(Step(300)); // a fast drag to the right
    for (float d : swipe) EXPECT_LE(std::fabs(d), 3.f + 1e-3) << "a flick turns at most 3 degrees a frame";
    // The first swipe frame is only held to the limit above. From the second frame on the turn
    // must sit at the full 3 degrees, and it is negative because a drag to the right turns the
    // model against its idle direction.
    for (size_t i = 1; i < swipe.size(); ++i) EXPECT_NEAR(swipe[i], -3.f, 1e-3);
    EXPECT_EQ(spin->i_direction, -1);

    spin->OnPointerUp();
    std::vector<float> after;
    for (int i = 0; i < 70; ++i) after.push_back(Step());
    // The speed falls by 0.05 degrees each frame after release, from 3 to 2.95 and so on, and
    // reaches the idle 0.5 after 50 frames. The strict decrease is checked up to index 47, where
    // about 0.6 is left, and the steady band from index 52, which leaves room for rounding around
    // the change.
    EXPECT_NEAR(after[0], -2.95f, 1e-3);
    for (size_t i = 1; i < 48; ++i) EXPECT_LT(std::fabs(after[i]), std::fabs(after[i - 1])) << "easing, frame " << i;
    for (size_t i = 52; i < after.size(); ++i) {
        // The idle turn was positive before the swipe and is negative now, so the model keeps the
        // direction of the last swipe instead of returning to the first one.
        EXPECT_LT(after[i], 0.f) << "still the swipe's way round";
        EXPECT_GE(std::fabs(after[i]), 0.5f - 1e-3);
        EXPECT_LE(std::fabs(after[i]), 0.55f + 1e-3);
    }
}

} // namespace
} // namespace rf::menutest
