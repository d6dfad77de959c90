// What the ship asks of a boss's launcher of catchable special shots when its shield catches one.
//
// A launcher flies an object tagged "Bullet_Boss_Special_1" (with a BulletBehav whose bulletNormal
// is false) at the ship. When the raised shield meets it, Player_Stats calls StopLaunch, which must
// stop moving the shot at once and leave it where it is, active, for the ship to throw back. The
// launcher re-arms the shot (tag, renderer, position) when it next launches it.
//
// Launchers implement this beside Behaviour. One that does not is still stopped through its
// registered "StopLaunch" operation; LaunchOrigin is how boss 1's thrower tells the ship which of
// its mouths the shot left from, so that the shot is thrown back there.
#pragma once

namespace rf {

class GameObject;

class ParryLauncher {
public:
    virtual ~ParryLauncher() = default;
    virtual void StopLaunch() = 0;
    // Where the shot in flight was launched from; nullptr when the launcher does not say.
    virtual GameObject* LaunchOrigin() const { return nullptr; }
};

} // namespace rf
