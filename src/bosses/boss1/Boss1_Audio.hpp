// The bosses' sound player: one audio source with a numbered list of effect clips and one of
// shot clips. Every boss, the tutorial's practice boss and the typewriter text play through it.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class Boss1_Audio : public Behaviour {
public:
    Ref<AudioSource> asource;
    std::vector<ClipRef> aclip;     // effects: 0 arrival, 3 explosion, 4 death explosion, 5 minion death
    std::vector<ClipRef> shootClip; // shots: 1 launch

    void OnStart() override;

    // The second argument is ignored: every clip plays at the source's own volume.
    void PlayOnce(int index, float ignored = 0);
    void PlayOnceShoot(int index, float ignored = 0);
    void SetAudioSFXVol(float volume);

    // By-name entry points (animation events, bindings) carry one argument.
    void PlayOnceByName(int index) { PlayOnce(index); }
    void PlayOnceShootByName(int index) { PlayOnceShoot(index); }
};

} // namespace rf
