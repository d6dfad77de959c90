// A small world for the tests of boss 2, on the same footing as boss 1's (inline scenes under the
// name of the phase they stand for, 60 fps, the trace in memory), with builders for the pieces
// every boss-2 test needs: the boss with its bar and hit volumes, and its gun with muzzles, a
// bullet pool and the laser.
#pragma once

#include "test_boss1_fixture.hpp"

#include <string>

namespace rf::boss2test {

using boss1test::At;
using boss1test::Inactive;
using boss1test::kFrame;
using boss1test::Obj;
using boss1test::Ref;
using boss1test::Tagged;

inline const char* PhaseScene(int phase) {
    static const char* const kNames[] = {"Boss_2_Phase_1", "Boss_2_Phase_2", "Boss_2_Phase_3"};
    return kNames[phase];
}

// The gun's settings that tests vary.
struct GunSpec {
    int muzzles = 3;
    int pool = 30;
    int shootAmount = 4;
    float timerShot = 0.2f;
    bool autoDisable = true;
};

// Boss 2 as the phase scenes build it, around `extra` components of the boss object: a sound
// player on the parent "Boss2"; on "Boss2/Boss" the animator, Boss_2_Stats, Boss_2_NormalShoot and
// the phase-1 anim trigger; hit volumes "Body" (open) and "Armour" (ShieldDamage); muzzles "M0".."Mn"
// each with a flash child; the laser "Laser" whose first child "Beam" has the box trigger; a pool
// "Bullets" at the root; the bar "Bar", the road "Road" and the stage flow "GameManager".
inline Json BossScene(const GunSpec& gun = {}, Json extra = Json::array(), float health = 300) {
    Json muzzles = Json::array();
    Json muzzleRefs = Json::array();
    for (int i = 0; i < gun.muzzles; ++i) {
        const std::string n = "M" + std::to_string(i);
        muzzles.push_back(At(Obj(n, {}, {Inactive(Obj("Flash"))}), float(i) - 1, 0, -2));
        muzzleRefs.push_back(Ref("Boss2/Boss/Muzzles/" + n));
    }
    Json comps = {
        {{"type", "Animator"}, {"controller", "boss2_phase1.controller.json"}},
        {{"type", "Boss_2_Stats"},
         {"health", health},
         {"healthBar", Ref("Bar")},
         {"gamemanager", Ref("GameManager")},
         {"roadParentScript", Ref("Road")},
         {"SelfAnimate", Ref("Boss2/Boss")},
         {"RendererBoss", Ref("Boss2/Boss/Hull")},
         {"MaterialNormal", "plain"},
         {"MaterialDamage", "hit"},
         {"bossaudio", Ref("Boss2")},
         {"bulletParent", {Ref("Bullets")}}},
        {{"type", "Boss_2_NormalShoot"},
         {"Bullet1Parent", Ref("Bullets")},
         {"Bullet1", "boss2_bullet"},
         {"Bullet1AmountToSpawn", gun.pool},
         {"shootAmount", gun.shootAmount},
         {"timerShot", gun.timerShot},
         {"autoDisable", gun.autoDisable},
         {"BulletSpawnLocation", muzzleRefs},
         {"LazorParent", Ref("Boss2/Boss/Laser")}},
        {{"type", "Boss_2_Phase_1_Anim_Trigger"},
         {"explosion", Ref("Boss2/Boss/Blast")},
         {"meshDisable", {Ref("Boss2/Boss/Hull")}}},
    };
    for (Json& c : extra) comps.push_back(std::move(c));
    return Json::array({
        Obj("GameManager", {{{"type", "_GameManager"}, {"delayTime", 3}, {"CurrentBoss", 1}}}),
        Obj("Bar", {{{"type", "Image"}}}),
        Obj("Road", {{{"type", "RoadParentScript"}}}),
        Obj("Boss2",
            {{{"type", "AudioSource"}},
             {{"type", "Boss1_Audio"},
              {"asource", Ref("Boss2")},
              {"aclip", {"arrive", nullptr, nullptr, "blast", "death"}}}},
            {At(Obj("Boss", comps,
                    {Obj("Hull", {{{"type", "MeshRenderer"}}}),
                     Obj("Body", {{{"type", "BoxCollider"}, {"layer", "Boss"}, {"size", {4, 4, 4}}},
                                  {{"type", "Boss_2_DamageDetector"}, {"BossStat", Ref("Boss2/Boss")}}}),
                     At(Obj("Armour", {{{"type", "BoxCollider"}, {"layer", "Boss"}, {"size", {2, 2, 2}}},
                                       {{"type", "Boss_2_DamageDetector"},
                                        {"BossStat", Ref("Boss2/Boss")},
                                        {"ShieldDamage", true}}}),
                        0, 8, 0),
                     Obj("Muzzles", {}, muzzles),
                     Inactive(Obj("Laser", {},
                                  {Tagged(Obj("Beam", {{{"type", "BoxCollider"}, {"size", {1, 1, 40}}}}),
                                          "Bullet_Boss_1")})),
                     Inactive(Obj("Blast"))}),
                0, 0, 30)}),
        Obj("Bullets"),
    });
}

class Boss2World : public boss1test::Boss1World {
protected:
    GameObject* Beam() const { return O("Boss2/Boss/Laser/Beam"); }
    bool LaserHurts() const {
        GameObject* beam = w.FindPath("Boss2/Boss/Laser/Beam");
        auto* box = beam ? beam->Get<BoxCollider>() : nullptr;
        return box && box->enabled() && beam->activeInHierarchy();
    }
};

} // namespace rf::boss2test
