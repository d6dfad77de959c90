// The tilt-driven ship on its turning arm.
#include "player/Controller.hpp"

#include <algorithm>

namespace rf {

// Steers an arm between two angles and fires from a pool filled once at creation. OnStart takes
// the arm's placed angle into ValRot, and from then on OnUpdate writes the arm from ValRot,
// overwriting turns made elsewhere. Holding the fire button repeats ShootBullet1, which reuses
// inactive pool children.
void Controller::OnCreate() {
    if (!Bullet1Parent || !Bullet1) {
        LogOnce("Controller: no bullet template or bullet pool set");
        return;
    }
    for (int i = 0; i < kPoolSize; ++i) world().Instantiate(Bullet1, Bullet1Parent.get());
}

void Controller::OnStart() {
    // the arm's present roll, read as -180..180 so that limits either side of 0 hold
    if (playerController) {
        const float z = playerController->eulerAngles().z;
        ValRot = z > 180 ? z - 360 : z;
    }
}

void Controller::OnUpdate() {
    Input& in = GlobalInput();
    const float dt = DeltaTime();
    if (tiltControls) rotateDirection = in.TiltX() * 80 * touchSensitivity * dt;
    const float smooth = in.GetAxis("Horizontal");
    const float raw = in.GetAxisRaw("Horizontal");
    if (smooth != 0 || raw != 0) usingGamepad = true;
    // The first shot is due at once, then one every 0.2 seconds. Scheduled calls run after the
    // per-frame hooks, so a shot leaves from the ship as already turned this frame. The name must
    // match the registered operation.
    if (in.GetButtonDown("Fire1")) ScheduleRepeating("ShootBullet1", 0.f, 0.2f);
    if (in.GetButtonUp("Fire1")) CancelScheduled("ShootBullet1");
    const float direction = usingGamepad ? (stiffKeyboardInput ? raw : smooth) : rotateDirection;
    rotateDirection = std::clamp(direction, -1.f, 1.f);
    // At full input and speed 50, a frame of 0.02 seconds turns the arm by 1 degree. MinRot must
    // not exceed MaxRot, as std::clamp requires; with both left at 0 the arm stays at 0.
    ValRot = std::clamp(ValRot + dt * rotateSpeed * rotateDirection, MinRot, MaxRot);
    if (playerController) playerController->SetEulerAngles(Vec3(0, 0, ValRot));
    if (PlayerOBJ) PlayerOBJ->SetLocalEulerAngles(Vec3(0, 0, -rotateDirection * tiltRange));
}

void Controller::ShootBullet1() {
    GameObject* pool = Bullet1Parent.get();
    GameObject* from = PlayerOBJ.get();
    if (!pool || !from) return;
    for (GameObject* b : pool->children()) {
        // The first inactive bullet is taken; when all are in flight, no shot is fired.
        if (b->activeSelf()) continue;
        b->SetPosition(from->position());
        b->SetLocalRotation(from->localRotation());
        // Activated last, so that enable hooks meet a bullet already in place.
        b->SetActive(true);
        return;
    }
}

RF_CLASS(Controller) {
    c.Field("PlayerOBJ", &Controller::PlayerOBJ)
        .Field("playerController", &Controller::playerController)
        .Field("rotateSpeed", &Controller::rotateSpeed)
        .Field("tiltRange", &Controller::tiltRange)
        .Field("tiltControls", &Controller::tiltControls)
        .Field("touchSensitivity", &Controller::touchSensitivity)
        .Field("stiffKeyboardInput", &Controller::stiffKeyboardInput)
        .Field("MaxRot", &Controller::MaxRot)
        .Field("MinRot", &Controller::MinRot)
        .Field("Bullet1Parent", &Controller::Bullet1Parent)
        .Field("Bullet1", &Controller::Bullet1)
        .Op("ShootBullet1", &Controller::ShootBullet1);
}

} // namespace rf
