// The typewriter: reveals the text of the rich text on its object one character at a time with a
// tick, on real time so that it keeps its pace while the game runs in slow motion.
#pragma once

#include "platform/platform.hpp"
#include "tutorial/TutorText.hpp"

namespace rf {

class Boss1_Audio;

class TeleType : public Behaviour, public TutorTypewriter {
public:
    static constexpr double kStep = 0.05; // real seconds between characters

    Ref<Boss1_Audio> bossaud; // plays the tick, shot clip 1
    Ref<TeleTypeListener> tutman;
    int totalVisibleCharacters = 0;
    Ref<RichText> m_textBox; // the text on this object, found on creation

    void OnCreate() override;

    void StartTeleTypeFunc() override;
    Sequence StartTeleType();
    void StopAllCor() override;
};

} // namespace rf
