// The phase camera's roll and shake, and the tilt-driven ship on its arm.
#include "test_player_fixture.hpp"

#include "player/Controller.hpp"

namespace rf::playertest {
namespace {

class PlayerCamera : public PlayerWorld {
protected:
    CamScript* cam = nullptr;
    GameObject* ship = nullptr;
    // The scene rotation is set before the script is added, and the script's fields before its
    // first frame, so that its start sees the finished set-up.
    void Make(bool justRotate, Vec3 sceneEuler = Vec3(0)) {
        ship = w.CreateObject("Ship");
        GameObject* c = w.CreateObject("Cam");
        c->SetEulerAngles(sceneEuler);
        cam = w.AddComponent<CamScript>(c);
        cam->player = ship;
        cam->JustRotate = justRotate;
        Frames(1);
    }
};

TEST_F(PlayerCamera, RollKeepsTheTopFromTheShipTowardTheRingCentre) {
    struct {
        Vec3 ship;
        Vec3 up;
        // The roll that turns the camera's top toward the axis: with the ship at x 3 the top
        // points to -x, which is up turned by 90 degrees about z. The ship's z plays no part.
        float rollZ;
    } cases[] = {{{0, -3, 5}, {0, 1, 0}, 0},
                 {{3, 0, 5}, {-1, 0, 0}, 90},
                 {{-3, 0, -2}, {1, 0, 0}, 270},
                 {{0, 3, 0}, {0, -1, 0}, 180}};
    Make(true, Vec3(4, 0, 0)); // a scene pitch is removed
    for (auto c : cases) {
        SCOPED_TRACE(c.rollZ);
        ship->SetPosition(c.ship);
        // Leaves the roll time to settle on the new target before it is measured.
        Frames(120);
        const Vec3 up = cam->gameObject()->up();
        EXPECT_NEAR(up.x, c.up.x, 1e-3f);
        EXPECT_NEAR(up.y, c.up.y, 1e-3f);
        EXPECT_NEAR(up.z, 0, 1e-3f);
        // Folds the roll into -0.5 to 359.5, so that a value a hair below zero is compared as
        // -0.01 and not as 359.99, while -90 still reads as 270.
        EXPECT_NEAR(std::fmod(cam->rotZ + 360.f + 0.5f, 360.f) - 0.5f, c.rollZ, 0.05f);
        const Vec3 fwd = cam->gameObject()->forward();
        EXPECT_NEAR(fwd.z, 1, 1e-4f) << "looks down the stage";
    }
}

TEST_F(PlayerCamera, ShakeWobblesAboutTheRollForAboutFourTenthsOfASecond) {
    Make(true);
    ship->SetPosition(Vec3(3, 0, 0));
    Frames(120);
    const float roll = cam->rotZ;
    cam->UseCamShake();
    int frames = 0;
    float maxWobble = 0;
    // The shake runs as one sequence, and the loop below takes the end of that sequence as the end
    // of the shake.
    ASSERT_EQ(w.RunningSequenceCount(), 1u);
    while (w.RunningSequenceCount() > 0 && frames < 100) {
        const Vec3 e = cam->gameObject()->localEulerAngles();
        // Euler angles read back as 0 to 360; folding makes 359.5 count as a wobble of -0.5.
        auto fold = [](float a) { return a > 180 ? a - 360 : a; };
        maxWobble = std::max({maxWobble, std::abs(fold(e.x)), std::abs(fold(e.y))});
        EXPECT_NEAR(std::abs(DeltaAngle(e.z, roll)), 0, 0.01f) << "keeps the roll";
        w.Frame(kDt);
        ++frames;
    }
    const Vec3 end = cam->gameObject()->localEulerAngles();
    EXPECT_NEAR(std::abs(DeltaAngle(end.x, 0)) + std::abs(DeltaAngle(end.y, 0)), 0, 1e-3f) << "ends level";
    EXPECT_GT(maxWobble, 0.05f);
    EXPECT_LE(maxWobble, 0.7f + 1e-3f);
    // A range of frames, because the length of the shake is only about 0.4 s and not a fixed
    // count.
    EXPECT_GE(frames, 22);
    EXPECT_LE(frames, 28);
}

TEST_F(PlayerCamera, WithoutRollTheSceneRotationStaysAndAShakeEndsLevel) {
    Make(false, Vec3(0, 10, 0));
    ship->SetPosition(Vec3(3, 0, 0));
    Frames(30);
    EXPECT_NEAR(cam->gameObject()->eulerAngles().y, 10, 1e-3f);
    cam->UseCamShake();
    cam->UseCamShake(); // a second hit: both shakes write until each ends
    // Longer than the 30 frames at most that one shake may take, so both have ended.
    Frames(40);
    // A shake ends on the identity rotation, so without roll the scene's yaw of 10 degrees is gone
    // afterwards.
    EXPECT_EQ(cam->gameObject()->localRotation(), Quat(1, 0, 0, 0));
}

class PlayerTiltController : public PlayerWorld {
protected:
    Controller* con = nullptr;
    GameObject* arm = nullptr;
    GameObject* model = nullptr;
    // Builds an arm at the origin with the model 3 units below it, so turning the arm about z
    // carries the model round a ring of radius 3. The turn limits are symmetric, -maxRot to
    // maxRot.
    void Make(float maxRot, bool stiff, bool tilt = false) {
        Json objects = Json::array({{{"name", "Pool"}},
                                    {{"name", "Arm"},
                                     {"children", {{{"name", "Model"}, {"position", {0, -3, 0}}}}},
                                     {"components",
                                      {{{"type", "Controller"},
                                        {"PlayerOBJ", Ref_("Arm/Model")},
                                        {"playerController", Ref_("Arm")},
                                        {"MaxRot", maxRot},
                                        {"MinRot", -maxRot},
                                        {"stiffKeyboardInput", stiff},
                                        {"tiltControls", tilt},
                                        {"Bullet1Parent", Ref_("Pool")},
                                        {"Bullet1", "player_bullet"}}}}}});
        Build(objects);
        arm = At("Arm");
        model = At("Arm/Model");
        con = arm->Get<Controller>();
    }
    // Brings an angle read as 0 to 360 back to a signed one, so that a bank of -30 does not show
    // up as 330.
    static float Fold(float a) { return a > 180 ? a - 360 : a; }
};

TEST_F(PlayerTiltController, FullInputForTwoSecondsTurnsTheArmAndBanksTheModel) {
    // Two seconds of full input turn the arm by 100 degrees, 50 a second; with a limit of 60 the
    // same input stops at 60.
    struct {
        float maxRot;
        float turned;
    } cases[] = {{180, 100}, {60, 60}};
    for (auto c : cases) {
        SCOPED_TRACE(c.maxRot);
        Make(c.maxRot, true);
        EXPECT_EQ(At("Pool")->childCount(), 100);
        Steer(1);
        RunFor(2.0);
        EXPECT_NEAR(Fold(arm->eulerAngles().z), c.turned, 1.0f);
        EXPECT_NEAR(Fold(model->localEulerAngles().z), -30, 1e-3f);
        Steer(0);
        Frames(1);
        // The bank follows the input and is gone one frame after release, while the arm stays
        // where it was turned.
        EXPECT_NEAR(Fold(model->localEulerAngles().z), 0, 1e-3f);
        EXPECT_NEAR(Fold(arm->eulerAngles().z), c.turned, 1.0f);
        // The scene and the input are global to the test, so both are cleared before the next case
        // builds its own arm.
        w.ClearScene();
        GlobalInput().ResetAll();
    }
}

TEST_F(PlayerTiltController, TiltSteersUntilTheAxisIsUsed) {
    Make(90, false, true);
    GlobalInput().SetTilt(0.5f);
    RunFor(1.0);
    const float tilted = Fold(arm->eulerAngles().z);
    EXPECT_GT(tilted, 1.0f);
    Steer(-1);
    Frames(1);
    Steer(0);
    // Lets the last of the axis movement run out before the angle is recorded. The tilt is still
    // at 0.5, so an arm that now stands still shows that one use of the axis has switched the tilt
    // off.
    Frames(5);
    const float after = Fold(arm->eulerAngles().z);
    RunFor(1.0);
    EXPECT_NEAR(Fold(arm->eulerAngles().z), after, 1e-3f) << "the tilt no longer steers";
}

TEST_F(PlayerTiltController, HeldFireShootsFromTheModelEveryFifthOfASecond) {
    Make(90, true);
    Hold("Fire1", true);
    RunFor(1.0);
    int fired = 0;
    for (GameObject* b : At("Pool")->children()) fired += b->activeSelf() ? 1 : 0;
    // One shot each 0.2 s makes five in a second, and none has flown long enough to return to the
    // pool, so counting active bullets counts shots.
    EXPECT_EQ(fired, 5);
    Hold("Fire1", false);
    RunFor(1.0);
    int later = 0;
    for (GameObject* b : At("Pool")->children()) later += b->activeSelf() ? 1 : 0;
    // At most, not equal, since bullets may return to the pool meanwhile; continued fire would
    // push the count above the first one.
    EXPECT_LE(later, fired) << "no more shots once released";
}

} // namespace
} // namespace rf::playertest
