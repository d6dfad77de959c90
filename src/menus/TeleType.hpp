// The typewriter: reveals the text of the rich text on its object one character at a time with a
// tick, on real time so that it keeps its pace while the game runs in slow motion.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class Boss1_Audio;

// The behaviour whose texts the typewriter types (the tutorial's manager). A tap on the text is
// taken again once typing starts (`clickable`); `DoneTeleType` comes one step after the last
// character shows.
class TeleTypeListener : public Behaviour {
public:
    bool clickable = true;
    virtual void DoneTeleType() = 0;
};

class TeleType : public Behaviour {
public:
    static constexpr double kStep = 0.05; // real seconds between characters

    Ref<Boss1_Audio> bossaud; // plays the tick, shot clip 1
    Ref<TeleTypeListener> tutman;
    int totalVisibleCharacters = 0;
    Ref<RichText> m_textBox; // the text on this object, found on creation

    void OnCreate() override;

    void StartTeleTypeFunc();
    Sequence StartTeleType();
    void StopAllCor();
};

} // namespace rf
