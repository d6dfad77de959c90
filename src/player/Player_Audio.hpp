// The ship's sounds: shots and skills over one source (first version).
#pragma once

#include "platform/platform.hpp"

namespace rf {

class Player_Audio : public Behaviour {
public:
    Ref<AudioSource> audioSource;
    std::vector<ClipRef> aclip;          // shots and hurt sounds by index
    std::vector<ClipRef> skillAudioClip; // skill sounds by index

    void PlayOnce(int index);
    void PlayOnceSkill(int index);
};

} // namespace rf
