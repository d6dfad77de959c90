// The bosses' sound player, boss 1's explosion events and its simple action picker.
#include "test_boss1_fixture.hpp"

#include "bosses/boss1/Boss1_AI_Behav.hpp"
#include "bosses/boss1/Boss1_Audio.hpp"
#include "bosses/boss1/Boss1_Phase2_AnimTrigger.hpp"
#include "platform/prefs.hpp"

namespace rf::boss1test {
namespace {

// Records what the sources ask the sound back end to play.
struct FakeAudio : AudioEngine {
    // One recorded request. The source's own volume is copied at the moment of the call, so
    // changing the source later cannot alter what a test reads here.
    struct Play {
        std::string clip;
        float volumeScale;
        float sourceVolume;
    };
    std::vector<Play> plays;
    void Play(AudioSource& s, const std::string& clip, bool, float volumeScale) override {
        plays.push_back({clip, volumeScale, s.volume});
    }
    void Stop(AudioSource&) override {}
    // Nothing ever counts as playing, so code that asks sees each sound as already over.
    bool IsPlaying(const AudioSource&) const override { return false; }
    void Forget(AudioSource&) override {}
};

class Boss1Sound : public Boss1World {
protected:
    FakeAudio audio;
    AudioEngine* before = nullptr;
    // The fake replaces the current back end for the whole test, and the old one is kept so that
    // the destructor can put it back.
    Boss1Sound() {
        before = CurrentAudio();
        SetAudioEngine(&audio);
    }
    // This body runs before the member audio is destroyed, so the engine pointer never outlives
    // the fake. The base class is torn down after that, with the former engine back in place.
    ~Boss1Sound() override { SetAudioEngine(before); }
    // The clip lists have holes on purpose: only entry 3 of aclip gives "boom" and only entry 1 of
    // shootClip gives "launch", so the recorded name proves which list and index were used.
    Json Player() const {
        return Obj("Sfx", {{{"type", "AudioSource"}, {"volume", 1}},
                           {{"type", "Boss1_Audio"},
                            {"asource", Ref("Sfx")},
                            {"aclip", {"come", nullptr, nullptr, "boom"}},
                            {"shootClip", {nullptr, "launch"}}}});
    }
};

TEST_F(Boss1Sound, VolumeFollowsTheEffectSettingAndEveryClipPlaysAtIt) {
    // The preferences are global and outlast the test, so the player's own value is noted here and
    // put back at the end, or the key deleted if there was none.
    const bool had = GlobalPrefs().HasKey("SfxVol");
    const float old = GlobalPrefs().GetFloat("SfxVol");
    for (float setting : {-1.f, 0.3f}) { // -1: the player never chose a volume
        audio.plays.clear();
        if (setting < 0) GlobalPrefs().DeleteKey("SfxVol");
        else GlobalPrefs().SetFloat("SfxVol", setting);
        Load(Json::array({Player()}));
        Frames(1);
        auto* p = C<Boss1_Audio>("Sfx");
        // A missing key means volume 0, although the scene gives the source a volume of 1.
        const float expected = setting < 0 ? 0.f : setting;
        EXPECT_FLOAT_EQ(C<AudioSource>("Sfx")->volume, expected);
        p->PlayOnce(3, 0.01f); // the second argument changes nothing
        p->PlayOnceShoot(1, 9.f);
        p->PlayOnce(1);  // an empty entry
        p->PlayOnce(12); // past the end
        // Four calls, two sounds: the empty entry and the index past the end must be skipped
        // without reaching the back end.
        ASSERT_EQ(audio.plays.size(), 2u);
        EXPECT_EQ(audio.plays[0].clip, "boom");
        EXPECT_EQ(audio.plays[1].clip, "launch");
        for (auto& pl : audio.plays) {
            EXPECT_FLOAT_EQ(pl.volumeScale, 1.f);
            EXPECT_FLOAT_EQ(pl.sourceVolume, expected);
        }
        p->SetAudioSFXVol(0.8f);
        EXPECT_FLOAT_EQ(C<AudioSource>("Sfx")->volume, 0.8f);
        // The next round loads another object named Sfx, so this one has to go first.
        w.ClearScene();
    }
    if (had) GlobalPrefs().SetFloat("SfxVol", old);
    else GlobalPrefs().DeleteKey("SfxVol");
}

// One phase-2 explosion event: the upper blast at once, the lower 0.5 s later, each for 0.5 s.
TEST_F(Boss1Sound, Phase2ExplosionEventShowsUpperThenLowerBlast) {
    // The blasts are children of Boss, hence the "Boss/" paths in the references, and all start
    // inactive so that whatever is shown later was switched on by the event.
    Json up = Json::array(), down = Json::array(), upRefs = Json::array(), downRefs = Json::array();
    for (int i = 0; i < 3; ++i) {
        up.push_back(Inactive(Obj("U" + std::to_string(i))));
        down.push_back(Inactive(Obj("D" + std::to_string(i))));
        upRefs.push_back(Ref("Boss/U" + std::to_string(i)));
        downRefs.push_back(Ref("Boss/D" + std::to_string(i)));
    }
    Json kids = up;
    for (auto& d : down) kids.push_back(d);
    Load(Json::array({Player(), Obj("Boss",
                                    {{{"type", "Boss_1_Alpha_Behav"}, {"bossaudio", Ref("Sfx")}},
                                     {{"type", "Boss1_Phase2_AnimTrigger"},
                                      {"bossbehave", Ref("Boss")},
                                      {"ExplostionUpList", upRefs},
                                      {"ExplosionDownList", downRefs}}},
                                    kids)}),
         "Boss_1_Phase_2");
    Frames(1);
    // The event's number picks the entry in both lists: 2 means U2 and then D2.
    C<Boss1_Phase2_AnimTrigger>("Boss")->Call("EnableExplosion", 2);
    const double t0 = Now();
    // Gives one digit per blast in list order, so "001" says that number 2 is up and also that its
    // neighbours are not.
    auto shown = [&](const char* which) {
        std::string s;
        for (int i = 0; i < 3; ++i) s += O(std::string("Boss/") + which + std::to_string(i))->activeSelf() ? '1' : '0';
        return s;
    };
    EXPECT_EQ(shown("U"), "001");
    EXPECT_EQ(shown("D"), "000");
    // Each change is bracketed by a look 0.05 s before and after it: the swap is due at 0.5 s, and
    // the lower blast's end at 0.5 + 0.5 = 1.0 s.
    RunUntil(t0 + 0.45);
    EXPECT_EQ(shown("U"), "001");
    RunUntil(t0 + 0.55);
    EXPECT_EQ(shown("U"), "000");
    EXPECT_EQ(shown("D"), "001");
    RunUntil(t0 + 1.05);
    EXPECT_EQ(shown("D"), "000");
    ASSERT_EQ(audio.plays.size(), 2u) << "the explosion sound plays twice";
    EXPECT_EQ(audio.plays[0].clip, "boom");
    EXPECT_EQ(audio.plays[1].clip, "boom");
}

// Ctl carries both the picker and its thrower, so ThrowScript refers to the object itself. The
// stone is inactive and the mouth sits at depth 30, far from the ship at depth 0.
Json PickerScene() {
    return Json::array({
        Obj("Ctl",
            {{{"type", "Animator"}, {"controller", "picker.controller.json"}},
             {{"type", "Boss1_AI_Behav"}, {"ThrowScript", Ref("Ctl")}, {"Player", Ref("Ship")}},
             {{"type", "Boss1_Throw_Behav"}, {"ObjToThrow", Ref("Stone")}, {"BossShootOriginOBJ", {Ref("Ctl/Mouth")}}}},
            {At(Obj("Mouth"), 0, 0, 30)}),
        At(Tagged(Obj("Ship"), "Player"), 0, -3.2f, 0),
        Inactive(Obj("Stone")),
    });
}

TEST_F(Boss1World, PickerThrowsItsSeriesThenResetsAndPlansTheNext) {
    // The picker's controller file is in the test's own data folder, so the folder is set before
    // the scene is loaded.
    w.SetDataDir(RINGFIRE_TEST_DIR "/data/boss1");
    Load(PickerScene());
    Frames(1);
    auto* ai = C<Boss1_AI_Behav>("Ctl");
    EXPECT_EQ(ai->amountDoAction, 3);
    RunUntil(5.1);
    EXPECT_TRUE(ai->anim->GetBool("ThrowObj"));
    RunUntil(8.1);
    EXPECT_EQ(Count("boss_throw"), 1) << "the first throw 3 s after the series was asked for, 5 s in";
    EXPECT_EQ(ai->amountDoAction, 2);
    // Calling the throw directly saves waiting for the clock. Each throw takes one action off the
    // series: 3 at the start, 2 after the timed throw, 0 after these two.
    ai->throwStone();
    ai->throwStone();
    EXPECT_EQ(Count("boss_throw"), 3);
    EXPECT_EQ(ai->amountDoAction, 0);
    // no actions left: nothing is thrown, the series resets and the next one is planned
    ai->anim->SetBool("ShootBullet_1", true);
    ai->throwStone();
    EXPECT_EQ(Count("boss_throw"), 3);
    // The length of the next series is random, so only its range of 1 to 3 can be checked.
    EXPECT_GE(ai->amountDoAction, 1);
    EXPECT_LE(ai->amountDoAction, 3);
    EXPECT_TRUE(ai->IsScheduled("RandomAction"));
    EXPECT_FALSE(ai->anim->GetBool("ThrowObj"));
    EXPECT_FALSE(ai->anim->GetBool("ShootBullet_1"));
}

} // namespace
} // namespace rf::boss1test
