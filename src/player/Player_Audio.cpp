// The ship's sounds (first version).
#include "player/Player_Audio.hpp"

namespace rf {

void Player_Audio::PlayOnce(int index) {
    if (!audioSource || index < 0 || index >= int(aclip.size())) return;
    audioSource->PlayOneShot(aclip[size_t(index)]);
}

void Player_Audio::PlayOnceSkill(int index) {
    if (!audioSource || index < 0 || index >= int(skillAudioClip.size())) return;
    audioSource->PlayOneShot(skillAudioClip[size_t(index)]);
}

RF_CLASS(Player_Audio) {
    c.Field("audioSource", &Player_Audio::audioSource)
        .Field("aclip", &Player_Audio::aclip)
        .Field("skillAudioClip", &Player_Audio::skillAudioClip)
        .Op("PlayOnce", &Player_Audio::PlayOnce)
        .Op("PlayOnceSkill", &Player_Audio::PlayOnceSkill);
}

} // namespace rf
