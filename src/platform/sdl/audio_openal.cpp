/*
 * Plays named clips through a fixed pool of OpenAL sources, called voices. Play finds or decodes
 * the clip through Buffer, takes a voice and ties it to the AudioSource by pointer. Update then
 * copies volume, pitch and mute to the owned voices and frees those that have finished. A voice is
 * free exactly when its owner is null. Owners are raw pointers that Update reads, so a source must
 * be passed to Forget before it is destroyed. When no context could be made, the playing calls
 * return without doing anything.
 */
#include "platform/sdl/audio_openal.hpp"

#include "platform/log.hpp"
#include "platform/paths.hpp"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <filesystem>

namespace rf::sdl {
namespace {

ALCdevice* Dev(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* Ctx(void* p) { return static_cast<ALCcontext*>(p); }

} // namespace

std::unique_ptr<OpenALAudio> OpenALAudio::Open(const std::string& soundsDir) {
    std::unique_ptr<OpenALAudio> a(new OpenALAudio());
    a->soundsDir_ = soundsDir;
    ALCdevice* d = alcOpenDevice(nullptr);
    if (!d || !a->Init(d, false, 0)) {
        // Init sets device_ only once it has a context. Until then the device belongs to this
        // function and is closed here; afterwards the destructor closes it.
        if (d && !a->device_) alcCloseDevice(d);
        Log("sound: no audio output device; the game runs silent");
        return a;
    }
    // Clips are decoded when first played, not all at start: the first frame comes sooner.
    return a;
}

std::unique_ptr<OpenALAudio> OpenALAudio::OpenLoopback(const std::string& soundsDir, int rate) {
    std::unique_ptr<OpenALAudio> a(new OpenALAudio());
    a->soundsDir_ = soundsDir;
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        Log("sound: the OpenAL loopback device is not available; silent");
        return a;
    }
    ALCdevice* d = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!d || !a->Init(d, true, rate)) {
        if (d && !a->device_) alcCloseDevice(d);
        Log("sound: the OpenAL loopback device cannot be opened; silent");
        return a;
    }
    // Clips in the folder are decoded up front here, whereas Open leaves that to the first Play.
    a->LoadFolder();
    return a;
}

bool OpenALAudio::Init(void* device, bool loopback, int rate) {
    ALCdevice* d = Dev(device);
    std::vector<ALCint> attrs;
    if (loopback) {
        // Asked before the context is made, so an unsupported rate fails while the caller still
        // owns the device.
        if (!alcIsRenderFormatSupportedSOFT(d, rate, ALC_MONO_SOFT, ALC_SHORT_SOFT)) return false;
        attrs = {ALC_FORMAT_CHANNELS_SOFT,
                 ALC_MONO_SOFT,
                 ALC_FORMAT_TYPE_SOFT,
                 ALC_SHORT_SOFT,
                 ALC_FREQUENCY,
                 rate,
                 ALC_HRTF_SOFT,
                 ALC_FALSE};
    }
    // OpenAL reads the list up to a zero. For a normal device this is the only entry, which asks
    // for the defaults.
    attrs.push_back(0);
    ALCcontext* c = alcCreateContext(d, attrs.data());
    if (!c) return false;
    device_ = d;
    context_ = c;
    loopback_ = loopback;
    alcMakeContextCurrent(c);
    const ALCchar* name = alcGetString(d, ALC_DEVICE_SPECIFIER);
    deviceName_ = name ? name : "";
    directChannels_ = alIsExtensionPresent("AL_SOFT_direct_channels");
    voices_.resize(kMaxVoices);
    for (Voice& v : voices_) {
        ALuint s = 0;
        alGenSources(1, &s);
        v.source = s;
        // not placed in space: centred on the listener, no distance fading
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(s, AL_POSITION, 0, 0, 0);
        alSourcef(s, AL_ROLLOFF_FACTOR, 0);
        // Sends a stereo clip's channels straight to the matching outputs, without virtual speaker
        // processing.
        if (directChannels_) alSourcei(s, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    }
    if (alGetError() != AL_NO_ERROR) Log("sound: OpenAL reported an error while setting up its voices");
    return true;
}

OpenALAudio::~OpenALAudio() {
    // Unregistered first, so that CurrentAudio no longer leads to an engine being torn down.
    if (CurrentAudio() == this) SetAudioEngine(nullptr);
    if (context_) {
        MakeCurrent();
        for (Voice& v : voices_) {
            alSourceStop(v.source);
            // OpenAL refuses to delete a buffer that a source still uses, so the voices let go of
            // theirs before the buffers are deleted. The context goes after both, and the device
            // last.
            alSourcei(v.source, AL_BUFFER, 0);
            alDeleteSources(1, &v.source);
        }
        for (auto& [n, b] : buffers_)
            if (b) alDeleteBuffers(1, &b);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(Ctx(context_));
    }
    if (device_) alcCloseDevice(Dev(device_));
}

void OpenALAudio::MakeCurrent() const {
    // The current context is shared by the whole process, and another engine may have set its own.
    // AL calls act on whichever is current, so methods that make them call this first.
    if (context_ && alcGetCurrentContext() != Ctx(context_)) alcMakeContextCurrent(Ctx(context_));
}

void OpenALAudio::LoadFolder() {
    std::error_code ec;
    if (soundsDir_.empty() || !std::filesystem::is_directory(soundsDir_, ec)) return;
    for (const auto& e : std::filesystem::directory_iterator(soundsDir_, ec)) {
        const std::string ext = e.path().extension().string();
        // Stored under the stem, the name Play is given. If hit.wav and hit.ogg both exist, the
        // first visit loads the .wav, as Buffer tries it first, and the second finds the name
        // already known.
        if (ext == ".wav" || ext == ".ogg") Buffer(e.path().stem().string());
    }
}

bool OpenALAudio::AddClip(const std::string& name, const PcmClip& pcm) {
    if (!context_ || pcm.samples.empty() || pcm.rate <= 0 || (pcm.channels != 1 && pcm.channels != 2)) return false;
    MakeCurrent();
    if (auto it = buffers_.find(name); it != buffers_.end() && it->second) {
        for (Voice& v : voices_) {
            ALint buf = 0;
            alGetSourcei(v.source, AL_BUFFER, &buf);
            // A buffer in use cannot be deleted, so voices playing the old clip are cut off before
            // it is replaced.
            if (ALuint(buf) == it->second) Release(v);
        }
        alDeleteBuffers(1, &it->second);
    }
    ALuint b = 0;
    alGenBuffers(1, &b);
    alBufferData(b, pcm.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.samples.data(),
                 ALsizei(pcm.samples.size() * sizeof(int16_t)), pcm.rate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &b);
        return false;
    }
    buffers_[name] = b;
    return true;
}

bool OpenALAudio::HasClip(const std::string& name) { return Buffer(name) != 0; }

unsigned OpenALAudio::Buffer(const std::string& clip) {
    // Returns the known result, including 0 for a clip that failed earlier. A missing file is
    // therefore searched for once, and the name stays silent unless AddClip supplies it.
    if (auto it = buffers_.find(clip); it != buffers_.end()) return it->second;
    // Entered as a failure up front, so the early returns below need no bookkeeping. AddClip
    // overwrites it on success.
    buffers_[clip] = 0;
    if (!context_) return 0;
    std::string path;
    if (clip.find("..") == std::string::npos && !soundsDir_.empty()) {
        for (const char* ext : {"", ".wav", ".ogg"}) {
            const std::string p = JoinPath(soundsDir_, clip + ext);
            // The bare name is tried only if it contains a dot: "hit.wav" is looked up as it is,
            // while "hit" goes on to hit.wav and then hit.ogg.
            if ((*ext || clip.find('.') != std::string::npos) && FileExists(p) && !std::filesystem::is_directory(p)) {
                path = p;
                break;
            }
        }
    }
    if (path.empty()) {
        LogOnce("sound '" + clip + "': no such clip in " + soundsDir_);
        return 0;
    }
    PcmClip pcm;
    std::string err;
    if (!LoadClipFile(path, pcm, err) || pcm.samples.empty()) {
        LogOnce("sound: " + (err.empty() ? path + " is empty" : err));
        return 0;
    }
    AddClip(clip, pcm);
    // Read back from the map, since AddClip may have refused the clip, which leaves the 0 in
    // place.
    return buffers_[clip];
}

// Returns a voice without an owner, stopping one if all are taken. With a full pool whose lowest
// orders are 5 for a main voice and 9 for an overlay, the overlay with 9 is taken although 5 is
// older. The pool must not be empty.
OpenALAudio::Voice* OpenALAudio::TakeVoice() {
    Voice* oldestOverlay = nullptr;
    Voice* oldest = nullptr;
    for (Voice& v : voices_) {
        if (!v.owner) return &v;
        if (v.overlay && (!oldestOverlay || v.order < oldestOverlay->order)) oldestOverlay = &v;
        if (!oldest || v.order < oldest->order) oldest = &v;
    }
    Voice* v = oldestOverlay ? oldestOverlay : oldest;
    Release(*v);
    return v;
}

// Detaching the buffer lets AddClip or the destructor delete it later. The order and volumeScale
// stay stale, and Play sets both when the voice is used again.
void OpenALAudio::Release(Voice& v) {
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
    v.owner = nullptr;
    v.overlay = false;
}

void OpenALAudio::Apply(Voice& v) {
    const AudioSource& s = *v.owner;
    // Needs an owner. The source's volume is limited before the scale is applied: volume 1.5 with
    // scale 0.5 gives 0.5, not 0.75.
    const float gain = s.mute ? 0.f : std::clamp(s.volume, 0.f, 1.f) * std::max(v.volumeScale, 0.f);
    alSourcef(v.source, AL_GAIN, gain);
    alSourcef(v.source, AL_PITCH, std::clamp(s.pitch, 0.f, 10.f));
    if (!v.overlay) alSourcei(v.source, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
}

void OpenALAudio::Play(AudioSource& s, const std::string& clip, bool overlay, float volumeScale) {
    if (!context_) return;
    MakeCurrent();
    // Looked up before a voice is touched, so an unknown clip leaves the source's current sound
    // running.
    const unsigned buf = Buffer(clip);
    if (!buf) return;
    Voice* v = nullptr;
    if (!overlay)
        for (Voice& x : voices_)
            if (x.owner == &s && !x.overlay) {
                Release(x);
                v = &x;
                break;
            }
    if (!v) v = TakeVoice();
    v->owner = &s;
    v->overlay = overlay;
    v->volumeScale = overlay ? volumeScale : 1.f;
    // A rising stamp that TakeVoice compares to find the oldest sound.
    v->order = ++order_;
    alSourcei(v->source, AL_BUFFER, ALint(buf));
    // Clears what the voice's last user left. Apply then turns looping on if the source loops, but
    // leaves overlays alone.
    alSourcei(v->source, AL_LOOPING, AL_FALSE);
    Apply(*v);
    alSourcePlay(v->source);
}

void OpenALAudio::Stop(AudioSource& s) {
    if (!context_) return;
    MakeCurrent();
    // No early exit, because overlays of the same source have to stop too.
    for (Voice& v : voices_)
        if (v.owner == &s) Release(v);
}

// Clears the owner pointers to s, after which Update no longer reads it.
void OpenALAudio::Forget(AudioSource& s) { Stop(s); }

bool OpenALAudio::IsPlaying(const AudioSource& s) const {
    if (!context_) return false;
    MakeCurrent();
    for (const Voice& v : voices_) {
        if (v.owner != &s) continue;
        ALint st = 0;
        alGetSourcei(v.source, AL_SOURCE_STATE, &st);
        // OpenAL is asked because a finished voice keeps its owner until the next Update.
        if (st == AL_PLAYING) return true;
    }
    return false;
}

int OpenALAudio::VoicesInUse() const {
    // Counts owned voices, so one that has just finished still counts until Update frees it.
    return int(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.owner != nullptr; }));
}

int OpenALAudio::VoicesOf(const AudioSource& s) const {
    return int(std::count_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.owner == &s; }));
}

void OpenALAudio::Update() {
    if (!context_) return;
    MakeCurrent();
    for (Voice& v : voices_) {
        if (!v.owner) continue;
        ALint st = 0;
        alGetSourcei(v.source, AL_SOURCE_STATE, &st);
        // Frees the voice for TakeVoice. Voices still running get the source's present settings,
        // so a volume change is heard from the next Update on.
        if (st == AL_STOPPED) Release(v);
        else Apply(v);
    }
}

void OpenALAudio::SetPaused(bool paused) {
    if (!context_ || loopback_ || !alcIsExtensionPresent(Dev(device_), "ALC_SOFT_pause_device")) return;
    if (paused) alcDevicePauseSOFT(Dev(device_));
    else alcDeviceResumeSOFT(Dev(device_));
}

std::vector<int16_t> OpenALAudio::Render(int frames) {
    // One sample per frame, as Init asks for mono. An engine that cannot render returns silence of
    // the requested length, and a negative count gives an empty vector.
    std::vector<int16_t> out(size_t(std::max(frames, 0)), 0);
    if (!context_ || !loopback_ || frames <= 0) return out;
    MakeCurrent();
    alcRenderSamplesSOFT(Dev(device_), out.data(), frames);
    return out;
}

} // namespace rf::sdl
