// The cover over a scene as it starts: a random tip and a waiting tune while the game is held
// almost still; its button fades the tune out, lifts the cover and starts the clock again.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class LoadingScreenScript : public Behaviour {
public:
    Ref<AudioSource> AudioSourceBGM;
    Ref<AudioSource> AudioSourceSFX;
    Ref<AudioSource> AudioSourceBoss; // silenced while the cover is shown
    ClipRef NormalBGM;
    ClipRef LoadingScreenBGM;
    ClipRef ClickSFX;
    Ref<Text> TextClue;
    std::vector<std::string> ClueString;

    void OnEnable() override;
    // A cover is up in that world (from the scene's start until its fade-in ends).
    static bool CoverShown(const World& w);

    void Play();
    void ChangeTextClue();
    Sequence soundDecrement();
    Sequence soundIncrement();
};

} // namespace rf
