// The typewriter.
#include "menus/TeleType.hpp"

#include "bosses/boss1/Boss1_Audio.hpp"

namespace rf {

void TeleType::OnCreate() { m_textBox = gameObject()->Get<RichText>(); }

// One text at a time: a new text ends the typing of the one before.
void TeleType::StartTeleTypeFunc() {
    StopAllSequences();
    StartSequence(StartTeleType());
}

// n characters show 0, 1, ..., n in n + 1 steps, a tick at each; the end is told one step later.
Sequence TeleType::StartTeleType() {
    RichText* box = m_textBox.get();
    if (!box) {
        LogOnce("TeleType: no rich text on '" + gameObject()->name() + "'");
        co_return;
    }
    box->ForceMeshUpdate();
    totalVisibleCharacters = box->CharacterCount();
    int counter = 0;
    if (tutman) tutman->clickable = true;
    while (true) {
        if (counter > totalVisibleCharacters) {
            if (tutman) tutman->DoneTeleType();
            co_return;
        }
        if (bossaud) bossaud->PlayOnceShoot(1, 10);
        if ((box = m_textBox.get())) box->maxVisibleCharacters = counter % (totalVisibleCharacters + 1);
        counter += 1;
        co_await WaitReal(kStep);
    }
}

// Stops the typing and shows the whole text; no end is told.
void TeleType::StopAllCor() {
    StopAllSequences();
    if (m_textBox) m_textBox->maxVisibleCharacters = totalVisibleCharacters;
}

RF_CLASS(TeleType) {
    c.Field("bossaud", &TeleType::bossaud)
        .Field("tutman", &TeleType::tutman)
        .Field("totalVisibleCharacters", &TeleType::totalVisibleCharacters)
        .Op("StartTeleTypeFunc", &TeleType::StartTeleTypeFunc)
        .Seq("StartTeleType", &TeleType::StartTeleType)
        .Op("StopAllCor", &TeleType::StopAllCor);
}

} // namespace rf
