// Sound through OpenAL's loopback device (mixed into memory, deterministic): overlays, pitch,
// volume and mute on playing voices, the voice limit, and clip decoding.
#include "backend_fixture.hpp"

#include "platform/sdl/audio_openal.hpp"

#include <cmath>
#include <cstring>
#include <filesystem>

namespace rf::backendtest {
namespace {

// Both the test tones and the loopback mix use this rate, so a sample index in rendered output
// divided by kRate is a time in seconds.
constexpr int kRate = 44100;

sdl::PcmClip Tone(double seconds, double hz, double amp) {
    sdl::PcmClip c;
    c.rate = kRate;
    c.channels = 1;
    const int n = int(seconds * kRate);
    for (int i = 0; i < n; ++i)
        c.samples.push_back(int16_t(std::lround(std::sin(6.283185307 * hz * i / kRate) * amp * 32767)));
    return c;
}

// Loudness over the half-open range [from, to), with full scale as 1. The end is clamped to the
// buffer, and an empty range gives 0 instead of dividing by zero.
double Rms(const std::vector<int16_t>& s, size_t from, size_t to) {
    double acc = 0;
    to = std::min(to, s.size());
    for (size_t i = from; i < to; ++i) acc += double(s[i]) * s[i];
    return to > from ? std::sqrt(acc / double(to - from)) / 32768.0 : 0;
}

// Index of the last sample louder than the threshold (+1), i.e. how long something sounded.
size_t Span(const std::vector<int16_t>& s, int threshold = 200) {
    size_t last = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (std::abs(s[i]) > threshold) last = i + 1;
    return last;
}

// Rendering is what moves playback forward: each call continues where the last one ended, so a
// call whose result is dropped still uses up that much sound.
std::vector<int16_t> Seconds(sdl::OpenALAudio& a, double sec) { return a.Render(int(sec * kRate)); }

class Audio : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so the tests can rely on the
    // device, the source and both clips being present.
    void SetUp() override {
        audio = sdl::OpenALAudio::OpenLoopback("", kRate);
        ASSERT_TRUE(audio->hasDevice()) << "no loopback device";
        SetAudioEngine(audio.get());
        w.MakeCurrent();
        src = w.AddComponent<AudioSource>(w.CreateObject("Speaker"));
        ASSERT_TRUE(audio->AddClip("tone", Tone(0.5, 1000, 0.25)));
        ASSERT_TRUE(audio->AddClip("short", Tone(0.1, 200, 0.3)));
    }
    // Members are destroyed in reverse order, audio before the world and its sources. Clearing the
    // engine first keeps the global pointer from outliving the device it points to.
    void TearDown() override { SetAudioEngine(nullptr); }
    World w;
    std::unique_ptr<sdl::OpenALAudio> audio;
    AudioSource* src = nullptr;
};

TEST_F(Audio, TwoPlayOnceSoundsOnOneSourceOverlap) {
    src->PlayOneShot({"tone"});
    const auto first = Seconds(*audio, 0.1);
    // 0.1 s is a whole number of periods of the 1 kHz tone: the second copy adds in phase
    src->PlayOneShot({"tone"});
    EXPECT_EQ(audio->VoicesOf(*src), 2);
    const auto both = Seconds(*audio, 0.2);
    // The first 441 samples (10 ms) are skipped to keep the onset out of the measurement. One tone
    // gives about 0.177 and two in phase about 0.354, hence the ratio of 2; copies out of step
    // would add up to less.
    const double alone = Rms(first, 441, 4000), together = Rms(both, 441, 8000);
    EXPECT_GT(alone, 0.1);
    EXPECT_NEAR(together / alone, 2.0, 0.15);

    // Play, unlike play-once, restarts the source's own sound instead of adding one
    audio->Stop(*src);
    src->Play(); // no clip set: nothing
    // Both overlays still had at least 0.2 s to run, so a count of 0 also shows that Stop ends
    // overlays.
    EXPECT_EQ(audio->VoicesOf(*src), 0);
    src->clip = {"tone"};
    src->Play();
    src->Play();
    EXPECT_EQ(audio->VoicesOf(*src), 1);
}

TEST_F(Audio, PitchStretchesAClipAndReachesAPlayingOne) {
    struct Case {
        const char* what;
        float pitchAtStart, pitchLater;
        double expectSeconds;
    };
    // The clip lasts 0.1 s, so pitch 0.2 gives 0.1 / 0.2 = 0.5 s. In the last case the remaining
    // 0.05 s takes 0.05 / 0.2 = 0.25 s.
    const Case cases[] = {
        {"pitch 1", 1, 1, 0.1},
        {"pitch 0.2 lengthens five-fold", 0.2f, 0.2f, 0.5},
        // 0.05 s at normal speed, the other 0.05 s of the clip five times slower
        {"pitch 0.2 set while playing", 1, 0.2f, 0.05 + 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        audio->Stop(*src);
        src->pitch = c.pitchAtStart;
        src->PlayOneShot({"short"});
        auto out = Seconds(*audio, 0.05);
        src->pitch = c.pitchLater;
        audio->Update();
        // Must outlast the longest remainder, 0.45 s in the second case, or Span would measure the
        // end of the buffer instead of the end of the clip.
        const auto rest = Seconds(*audio, 1.0);
        out.insert(out.end(), rest.begin(), rest.end());
        EXPECT_NEAR(double(Span(out)) / kRate, c.expectSeconds, 0.012);
    }
}

TEST_F(Audio, VolumeAndMuteApplyToEverythingPlaying) {
    src->clip = {"tone"};
    src->loop = true;
    src->Play();
    // The overlay does not loop and lasts 0.5 s. The renders in this test add up to 0.31 s, so it
    // still sounds at the last measurement; rendering past 0.5 s would halve that level and break
    // the final ratio.
    src->PlayOneShot({"tone"}); // overlays follow the source's volume too
    const double full = Rms(Seconds(*audio, 0.1), 441, 4410);
    ASSERT_GT(full, 0.1);

    src->SetVolume(0.5f);
    audio->Update();
    Seconds(*audio, 0.02); // gain changes are smoothed over a few milliseconds
    EXPECT_NEAR(Rms(Seconds(*audio, 0.05), 0, 2205) / full, 0.5, 0.06);

    src->mute = true;
    audio->Update();
    Seconds(*audio, 0.02);
    EXPECT_LT(Rms(Seconds(*audio, 0.05), 0, 2205), 0.002);

    src->mute = false;
    src->SetVolume(1);
    audio->Update();
    Seconds(*audio, 0.02);
    EXPECT_NEAR(Rms(Seconds(*audio, 0.05), 0, 2205) / full, 1.0, 0.08);
    EXPECT_TRUE(src->isPlaying());
}

TEST_F(Audio, VoiceLimitStealsTheOldestOverlayFirst) {
    AudioSource* music = w.AddComponent<AudioSource>(w.CreateObject("Music"));
    music->clip = {"tone"};
    music->loop = true;
    music->Play();
    // With the music this asks for six voices more than the limit. Nothing is rendered in between,
    // so no overlay can end by itself, and the music, started first, would be the one to go if age
    // alone decided.
    for (int i = 0; i < sdl::OpenALAudio::kMaxVoices + 5; ++i) src->PlayOneShot({"tone"});
    EXPECT_EQ(audio->VoicesInUse(), sdl::OpenALAudio::kMaxVoices);
    EXPECT_EQ(audio->VoicesOf(*music), 1) << "a source's own sound outlives overlays";
    EXPECT_EQ(audio->VoicesOf(*src), sdl::OpenALAudio::kMaxVoices - 1);

    // finished overlays give their voices back on the next update
    Seconds(*audio, 0.6);
    // The 0.6 s just rendered outlasts the 0.5 s tone, so every overlay has run out and only the
    // looping music keeps its voice.
    audio->Update();
    EXPECT_EQ(audio->VoicesInUse(), 1);
}

TEST_F(Audio, HiddenOrDestroyedSourcesFallSilent) {
    src->clip = {"tone"};
    src->loop = true;
    src->Play();
    src->PlayOneShot({"tone"});
    EXPECT_EQ(audio->VoicesOf(*src), 2);
    src->gameObject()->SetActive(false);
    EXPECT_EQ(audio->VoicesInUse(), 0);
    src->Play(); // dropped while hidden
    EXPECT_EQ(audio->VoicesInUse(), 0);

    src->gameObject()->SetActive(true);
    src->Play();
    // One voice, not two: the overlay cut off by hiding does not come back with the object.
    EXPECT_EQ(audio->VoicesInUse(), 1);
    w.Destroy(src->gameObject());
    w.Frame(1.0 / 60);
    // The source went with its object, so the device-wide count is read here instead of
    // VoicesOf(*src).
    EXPECT_EQ(audio->VoicesInUse(), 0);
}

TEST_F(Audio, UnknownClipsPlayNothing) {
    src->PlayOneShot({"no_such_clip"});
    EXPECT_EQ(audio->VoicesInUse(), 0);
    EXPECT_EQ(src->history().size(), 1u) << "what was asked is still recorded";
}

// ---------------------------------------------------------------------------- decoding

std::vector<uint8_t> Wav(int format, int channels, int rate, int bits, const std::vector<uint8_t>& data,
                         bool extensible = false, bool junkChunk = false, int claimedData = -1) {
    // Numbers are written byte by byte, lowest first, whatever the host's byte order. A negative
    // claimedData writes the true size of the data; other values let the header disagree with what
    // follows.
    std::vector<uint8_t> b;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(t[i]));
    };
    tag("RIFF");
    // The overall size stays 0 in every file built here, so the cases that succeed also require a
    // decoder that does not depend on it.
    u32(0);
    tag("WAVE");
    if (junkChunk) { // odd length: padded to even
        tag("LIST");
        // The size counts 3 bytes but 4 follow. A reader that skips only 3 lands on the padding
        // byte and misses the format chunk.
        u32(3);
        b.insert(b.end(), {'a', 'b', 'c', 0});
    }
    tag("fmt ");
    // 40 is the 16 basic bytes, a 2-byte extension size and the 22-byte extension.
    u32(extensible ? 40 : 16);
    u16(uint16_t(extensible ? 0xFFFE : format));
    u16(uint16_t(channels));
    u32(uint32_t(rate));
    u32(uint32_t(rate * channels * bits / 8));
    u16(uint16_t(channels * bits / 8));
    u16(uint16_t(bits));
    if (extensible) {
        u16(22);
        u16(uint16_t(bits));
        u32(0);
        // In the extensible form the real format code sits here, at the start of the 16-byte
        // sub-format, while the main field holds 0xFFFE. The 14 zeros below fill the rest.
        u16(uint16_t(format));
        for (int i = 0; i < 14; ++i) b.push_back(0);
    }
    tag("data");
    u32(uint32_t(claimedData >= 0 ? claimedData : int(data.size())));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

TEST(WavDecoding, FormatsAndFaults) {
    const std::vector<uint8_t> pcm16 = {0x00, 0x40, 0x00, 0xC0}; // +0.5, -0.5
    float f[2] = {0.25f, -1.0f};
    std::vector<uint8_t> pcmF(8);
    std::memcpy(pcmF.data(), f, 8);
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        bool ok;
        int channels;
        std::vector<int16_t> samples;
        const char* error;
    };
    // Expected values follow each format's scaling. 8-bit is unsigned around 128: (192 - 128) *
    // 256 = 16384. 24-bit keeps the top 16 bits: 0x400000 becomes 0x4000. Float is multiplied by
    // 32767: 0.25 rounds to 8192 and -1 gives -32767.
    const Case cases[] = {
        {"16-bit mono", Wav(1, 1, 22050, 16, pcm16), true, 1, {16384, -16384}, ""},
        {"8-bit mono", Wav(1, 1, 8000, 8, {128, 192, 64}), true, 1, {0, 16384, -16384}, ""},
        {"24-bit mono", Wav(1, 1, 48000, 24, {0, 0, 0x40}), true, 1, {16384}, ""},
        {"32-bit float", Wav(3, 1, 48000, 32, pcmF), true, 1, {8192, -32767}, ""},
        {"16-bit stereo", Wav(1, 2, 44100, 16, pcm16), true, 2, {16384, -16384}, ""},
        {"extensible header", Wav(1, 1, 44100, 16, pcm16, true), true, 1, {16384, -16384}, ""},
        {"odd chunk before the format", Wav(1, 1, 44100, 16, pcm16, false, true), true, 1, {16384, -16384}, ""},
        {"data cut short", Wav(1, 1, 44100, 16, pcm16, false, false, 400), true, 1, {16384, -16384}, ""},
        {"not a wave file", {'O', 'g', 'g', 'S', 0, 0, 0, 0, 0, 0, 0, 0}, false, 0, {}, "not a RIFF WAVE"},
        {"compressed samples", Wav(2, 1, 44100, 4, pcm16), false, 0, {}, "unsupported sample format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sdl::PcmClip clip;
        std::string err;
        ASSERT_EQ(sdl::DecodeWav(c.file.data(), c.file.size(), clip, err), c.ok) << err;
        if (!c.ok) {
            EXPECT_NE(err.find(c.error), std::string::npos) << err;
            continue;
        }
        EXPECT_EQ(clip.channels, c.channels);
        EXPECT_EQ(clip.samples, c.samples);
    }
    // a missing data chunk
    auto noData = Wav(1, 1, 44100, 16, {});
    // An empty data chunk is just its 4-byte tag and 4-byte size, so dropping 8 bytes leaves a
    // file that ends after the format.
    noData.resize(noData.size() - 8);
    sdl::PcmClip clip;
    std::string err;
    EXPECT_FALSE(sdl::DecodeWav(noData.data(), noData.size(), clip, err));
    EXPECT_NE(err.find("no data chunk"), std::string::npos) << err;
}

TEST(WavDecoding, TheGamesClipsAllLoad) {
    const std::string dir = DataDir() + "/sounds";
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        if (e.path().extension() != ".wav") continue;
        SCOPED_TRACE(e.path().string());
        sdl::PcmClip clip;
        std::string err;
        ASSERT_TRUE(sdl::LoadClipFile(e.path().string(), clip, err)) << err;
        EXPECT_GT(clip.seconds(), 0.02);
        ++n;
    }
    // Without a minimum count, a folder holding no .wav files would pass the loop above unchecked.
    EXPECT_GE(n, 20);
    for (const char* loop : {"music_boss", "music_menu"}) {
        sdl::PcmClip clip;
        std::string err;
        ASSERT_TRUE(sdl::LoadClipFile(dir + "/" + loop + ".wav", clip, err)) << err;
        EXPECT_GT(clip.seconds(), 20) << loop;
    }
}

} // namespace
} // namespace rf::backendtest
