// Sound through OpenAL Soft: the engine behind AudioSource.
//
//  - Clips by name: data/sounds/NAME.wav (or .ogg), all decoded when the engine opens.
//  - Play: the source's own voice restarts with the clip (looping if the source loops).
//    Play once: a new voice laid over whatever the source plays; overlays never loop.
//  - Volume, pitch and mute of a source reach all its voices (overlays included) on Update, once a
//    frame. Sounds are not placed in space and ignore the time scale.
//  - At most 32 voices: a new sound takes a free voice, else the oldest overlay, else the oldest voice.
//  - With no output device the engine runs silent and says so once; sources still record what
//    they played.
#pragma once

#include "platform/components.hpp"
#include "platform/sdl/audio_clip.hpp"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rf::sdl {

class OpenALAudio : public AudioEngine {
public:
    static constexpr int kMaxVoices = 32;

    // The default output device.
    static std::unique_ptr<OpenALAudio> Open(const std::string& soundsDir);
    // Renders into memory instead of a device (tests): mono, 16-bit, at `rate`. Silent (no device)
    // when the loopback extension is missing.
    static std::unique_ptr<OpenALAudio> OpenLoopback(const std::string& soundsDir, int rate);
    ~OpenALAudio() override;

    bool hasDevice() const { return context_ != nullptr; }
    const std::string& deviceName() const { return deviceName_; }

    void Play(AudioSource& s, const std::string& clip, bool overlay, float volumeScale) override;
    void Stop(AudioSource& s) override;
    bool IsPlaying(const AudioSource& s) const override;
    void Forget(AudioSource& s) override;
    void Update() override;

    // The app lost focus: the device stops mixing until resumed.
    void SetPaused(bool paused);
    // A clip from memory under a name (tests, generated sounds); replaces one of the same name.
    bool AddClip(const std::string& name, const PcmClip& pcm);
    bool HasClip(const std::string& name);
    int VoicesInUse() const;
    int VoicesOf(const AudioSource& s) const;
    // Loopback only: mixes the next `frames` samples.
    std::vector<int16_t> Render(int frames);

private:
    struct Voice {
        unsigned source = 0;
        const AudioSource* owner = nullptr;
        bool overlay = false;
        float volumeScale = 1;
        uint64_t order = 0;
    };
    OpenALAudio() = default;
    bool Init(void* device, bool loopback, int rate);
    void MakeCurrent() const;
    unsigned Buffer(const std::string& clip);
    Voice* TakeVoice();
    void Apply(Voice& v);
    void Release(Voice& v);
    void LoadFolder();

    std::string soundsDir_;
    void* device_ = nullptr;  // ALCdevice
    void* context_ = nullptr; // ALCcontext
    bool loopback_ = false;
    bool directChannels_ = false;
    std::string deviceName_;
    std::vector<Voice> voices_;
    std::map<std::string, unsigned> buffers_; // 0: could not be loaded
    uint64_t order_ = 0;
};

} // namespace rf::sdl
