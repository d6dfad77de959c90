// How the tutorial's manager and the typewriter that types its texts meet. The typewriter lives
// with the menus' presentation helpers (above this folder): it implements TutorTypewriter, and it
// reports to a TeleTypeListener (the manager) when a text is fully shown.
#pragma once

#include "platform/platform.hpp"

namespace rf {

// The behaviour whose texts the typewriter types. A tap on the text is taken again once typing
// starts (`clickable`); `DoneTeleType` comes one step after the last character shows.
class TeleTypeListener : public Behaviour {
public:
    bool clickable = true;
    virtual void DoneTeleType() = 0;
};

// The typewriter on the text box: types the box's text from the start (ending the typing of the
// one before), or stops and shows the whole text without reporting an end.
class TutorTypewriter {
public:
    virtual ~TutorTypewriter() = default;
    virtual void StartTeleTypeFunc() = 0;
    virtual void StopAllCor() = 0;
};

} // namespace rf
