// The ship's sounds.
#include "player/Player_Audio.hpp"

namespace rf {

namespace {
// Plays one-shot clips on three sources, each with its own list, through one shared check that
// turns an empty source or an index outside the list into silence. One volume is applied to all
// three sources, at start and on request.
void PlayFrom(AudioSource* source, const std::vector<ClipRef>& clips, int index) {
    if (!source || index < 0 || index >= int(clips.size())) return; // a missing clip plays nothing
    source->PlayOneShot(clips[size_t(index)]);
}
} // namespace

// The preference is read once here; a later change is heard only after SetAudioSFXVol is called.
void Player_Audio::OnStart() { SetAudioSFXVol(GlobalPrefs().GetFloat("SfxVol")); }

void Player_Audio::PlayOnce(int index, float) { PlayFrom(asource.get(), aclip, index); }
void Player_Audio::PlayOnceSkill(int index, float) { PlayFrom(skillAudioSource.get(), skillAudioClip, index); }
void Player_Audio::PlayOnceSFX(int index, float) { PlayFrom(SFXinshot.get(), SFXinshotClip, index); }

void Player_Audio::SetAudioSFXVol(float volume) {
    // Sources are optional: an empty one is skipped and the others still get the volume.
    for (AudioSource* s : {asource.get(), skillAudioSource.get(), SFXinshot.get()})
        if (s) s->SetVolume(volume);
}

RF_CLASS(Player_Audio) {
    c.Field("asource", &Player_Audio::asource)
        .Field("aclip", &Player_Audio::aclip)
        .Field("skillAudioSource", &Player_Audio::skillAudioSource)
        .Field("skillAudioClip", &Player_Audio::skillAudioClip)
        .Field("SFXinshot", &Player_Audio::SFXinshot)
        .Field("SFXinshotClip", &Player_Audio::SFXinshotClip)
        .Op("PlayOnce", &Player_Audio::PlayOnce)
        .Op("PlayOnceSkill", &Player_Audio::PlayOnceSkill)
        .Op("PlayOnceSFX", &Player_Audio::PlayOnceSFX)
        .Op("SetAudioSFXVol", &Player_Audio::SetAudioSFXVol);
}

} // namespace rf
