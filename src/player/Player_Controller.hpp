// The ship's controller: slides it along the waypoint ring under the steering axis, rolls it
// across the ring, fires its bullets from the pool, starts the dash and the shield, and places
// the small impact effects that bullets and bosses ask for.
#pragma once

#include "platform/platform.hpp"
#include "state/StageShip.hpp"

namespace rf {

class EditorPathScript;
class Player_Skill;
class Player_Audio;
class ShipEvents;
class _GameManager;

class Player_Controller : public Behaviour, public StageShip {
public:
    Ref<Animator> playerAnim; // floats "GoRight", "LastGoRight"; trigger "hurt"
    Ref<EditorPathScript> PathToFollow;
    int currentWaypointID = 0; // also the start waypoint
    int leftWaypointID = 0;
    int rightWaypointID = 1;
    float movingSpeed = 8; // units per second at full deflection
    float reachDistance = 0.2f;
    float rotationSpeed = 5; // roll speed, a factor of the frame time
    int resetNodeWaypoint = 0;
    float distance = 0;
    Quat rotation{1, 0, 0, 0};
    bool firstMove = true; // no roll before the first steering input
    Vec3 up{0, 1, 0};
    float ControlLastVal = 0; // last non-zero steering value; its sign is the roll's direction
    Ref<Player_Skill> PlayerSkillScript;
    ObjRef Bullet1Parent;
    TemplateRef Bullet1;
    bool autofire = true;
    bool controllable = false;
    ObjRef BulletHitParent;
    ObjRef BulletDeflectParent;
    ObjRef BulletEnemyShieldParryParent;
    ObjRef BulletEnemyShieldParrySucceedParent;
    ObjRef BulletEnemyParrySucceedParent;
    Ref<ShipEvents> UIScript;  // the HUD
    Ref<Image> DashBut;        // receives touches = the dash is ready
    Ref<Image> ShieldParryBut; // receives touches = the shield is ready
    Ref<_GameManager> gamemanager;
    Ref<Player_Audio> playeraudiomanager;
    bool deadFlag = false;
    int lengthWaypoint = 0;
    Vec3 upDirection{0};

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

    void waitForIntro();
    void ShootBullet1();
    void UseDash();
    void UseShieldParry();
    void ReEnableDash();
    void ReEnableDashShieldParry();
    void FinalReEnableDashShieldParry();
    void DisableMovementAndShot();
    void DisableControl();
    void ResetPlayer() override;
    void PlayBulletHit(Vec3 position);
    void PlayBulletDeflect(Vec3 position);
    void PlayBulletShieldParryEnemy(Vec3 position);
    void PlayBulletShieldParryEnemySucceed(Vec3 position);
    void PlayBulletEnemyParrySucceedParent(Vec3 position);

private:
    void MoveAlongRing(float v);
    void MoveToward(int waypoint, float step);
    void Roll();
    GameObject* PlaceEffect(GameObject* pool, Vec3 position);
    Sequence HideAfter(ObjRef fx, float seconds);
    void SetAnimFloat(const char* name, float v);
    int tracedWaypoint_ = -1;
};

} // namespace rf
