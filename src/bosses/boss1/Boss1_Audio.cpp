// The bosses' sound player.
#include "bosses/boss1/Boss1_Audio.hpp"

namespace rf {

namespace {
// Plays numbered clips through one shared source; PlayOnce and PlayOnceShoot differ only in the
// list they hand to PlayFrom. A missing source, an index outside the list or an empty clip slot
// ends the call with neither sound nor trace. The volume belongs to the source, so SetAudioSFXVol
// changes it for both lists at once.
void PlayFrom(World& w, AudioSource* source, const std::vector<ClipRef>& list, int index, const char* which) {
    if (!source || index < 0 || index >= int(list.size()) || list[size_t(index)].empty()) return;
    source->PlayOneShot(list[size_t(index)]);
    // Testing Enabled first saves building the trace's fields for each sound while tracing is off.
    if (GlobalTracer().Enabled())
        w.Trace("boss_sound", {{"list", which}, {"index", index}, {"clip", list[size_t(index)].name}});
}
} // namespace

void Boss1_Audio::OnStart() {
    // the effect volume of the settings; silent until the player has chosen one
    if (asource) asource->SetVolume(GlobalPrefs().GetFloat("SfxVol", 0.f));
}

void Boss1_Audio::PlayOnce(int index, float) { PlayFrom(world(), asource.get(), aclip, index, "aclip"); }

void Boss1_Audio::PlayOnceShoot(int index, float) { PlayFrom(world(), asource.get(), shootClip, index, "shootClip"); }

void Boss1_Audio::SetAudioSFXVol(float volume) {
    if (asource) asource->SetVolume(volume);
}

RF_CLASS(Boss1_Audio) {
    c.Field("asource", &Boss1_Audio::asource)
        .Field("aclip", &Boss1_Audio::aclip)
        .Field("shootClip", &Boss1_Audio::shootClip)
        .Op("PlayOnce", &Boss1_Audio::PlayOnceByName)
        .Op("PlayOnceShoot", &Boss1_Audio::PlayOnceShootByName)
        .Op("SetAudioSFXVol", &Boss1_Audio::SetAudioSFXVol);
}

} // namespace rf
