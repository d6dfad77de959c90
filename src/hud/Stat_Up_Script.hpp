// The stat-up choice between two phases (a heal or an attack charge, picked within 20 s) and the
// spending of those charges from the HUD's "ButHealth" and "ButAttack" buttons during play.
#pragma once

#include "platform/platform.hpp"
#include "state/StaticVal.hpp"

namespace rf {

class Ingame_UI;
class Player_Audio;

class Stat_Up_Script : public Behaviour {
public:
    Ref<Image> ButAttackCD; // the attack boost's countdown overlay, found by name
    Ref<Ingame_UI> ingameUI;
    Ref<Text> healthText; // two levels below the heal option's frame
    Ref<Text> attackText; // two levels below the attack option's frame
    int healthAmount = 1; // tenths of the full health of 10
    float attackAmount = 0.1f;
    std::string selectedStat;               // "", "health" or "attack"
    std::vector<SpriteRef> butAttackSprite; // [0] one charge, [1] two
    std::vector<SpriteRef> butHealthSprite;
    Ref<Image> butAttack;
    Ref<Image> butHealth;
    std::vector<SpriteRef> choseAttack; // the option's frame: [0] not picked, [1] picked
    std::vector<SpriteRef> choseHealth;
    Ref<Text> timerText;
    int timer = 20; // seconds left to choose
    ObjRef vfxHealth;
    ObjRef vfxAttack;
    ObjRef DronePlayer; // animation int "powerChose": 1 heal, 2 attack
    Ref<Player_Audio> playerAud;

    void OnEnable() override;
    void OnStart() override;
    void OnUpdate() override;

    void StartTimer();
    void TimerInvoke();
    void AddHealth();
    void AddAttack();
    void ContinueGame();
    void DelayContinue();
    void UseHealthStatUp(GameObject* obj);
    void UseAttackStatUp(GameObject* obj);
    Sequence DisableAttackStatUp(ObjRef obj, float timer);

    // "10", "12.5": at most 7 significant digits, no trailing zeros.
    static std::string FormatNumber(float v);

    // Seconds left of the running attack boost; 0 when none runs.
    float BoostSecondsLeft() const { return StaticVal::attackStatUpActive ? boostLeft_ : 0.f; }

private:
    bool continuing_ = false;
    float boostLeft_ = 0;
    void FindSceneObjects();
    bool KeyMaySpend(const Image* button) const;
};

} // namespace rf
