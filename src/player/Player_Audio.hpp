// The ship's sounds: one-shot clips on three sources (main: shots and the explosion; skill:
// dash, shield and the stat-up charges; hit: the hurt sound), each with its own clip list.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class Player_Audio : public Behaviour {
public:
    Ref<AudioSource> asource;
    std::vector<ClipRef> aclip; // 0 shot, 4 explosion, 5 boosted shot
    Ref<AudioSource> skillAudioSource;
    std::vector<ClipRef> skillAudioClip; // 0 dash, 1 shield, 2 heal charge, 3 attack charge
    Ref<AudioSource> SFXinshot;
    std::vector<ClipRef> SFXinshotClip; // 3 hurt

    void OnStart() override;

    // Each plays clip `index` of its list once, laid over whatever its source is playing.
    // `extra` is accepted for callers that pass one and is not used.
    void PlayOnce(int index) { PlayOnce(index, 0); }
    void PlayOnce(int index, float extra);
    void PlayOnceSkill(int index) { PlayOnceSkill(index, 0); }
    void PlayOnceSkill(int index, float extra);
    void PlayOnceSFX(int index) { PlayOnceSFX(index, 0); }
    void PlayOnceSFX(int index, float extra);
    // The effects volume (0..1) of all three sources.
    void SetAudioSFXVol(float volume);
};

} // namespace rf
