// A small world for the tests of boss 3: the boss 1 world (scenes written inline as JSON, 60 fps
// frames, the trace in memory) with the pieces of a boss 3 scene that several tests build.
#pragma once

#include "test_boss1_fixture.hpp"

namespace rf::boss3test {

using boss1test::At;
using boss1test::Inactive;
using boss1test::kFrame;
using boss1test::Obj;
using boss1test::Ref;
using boss1test::Tagged;

// The boss object "Boss" with its controller, its stats (bar "Bar", road "Road", stage flow
// "GameManager") and an open hit volume "Boss/Body" and an armoured one "Boss/Armour";
// `components` and `children` are added to the boss object.
inline Json Boss3Object(float health, Json components = Json::array(), Json children = Json::array()) {
    Json comps = Json::array({
        {{"type", "Animator"}, {"controller", "boss3_phase1.controller.json"}},
        {{"type", "Boss_3_Stats"},
         {"health", health},
         {"healthBar", Ref("Bar")},
         {"gamemanager", Ref("GameManager")},
         {"roadParentScript", Ref("Road")},
         {"SelfAnimate", Ref("Boss")}},
    });
    for (Json& c : components) comps.push_back(std::move(c));
    Json kids = Json::array({
        Obj("Body", {{{"type", "Boss_3_DamageDetector"}, {"BossStat", Ref("Boss")}}}),
        Obj("Armour", {{{"type", "Boss_3_DamageDetector"}, {"BossStat", Ref("Boss")}, {"ShieldDamage", true}}}),
    });
    for (Json& c : children) kids.push_back(std::move(c));
    return Obj("Boss", comps, kids);
}

// What a boss 3 scene needs around its boss: the stage flow, the bar and the road.
inline Json Boss3Stage(Json boss, Json more = Json::array()) {
    Json objects = Json::array({
        Obj("GameManager", {{{"type", "_GameManager"}, {"delayTime", 3}, {"CurrentBoss", 2}}}),
        Obj("Bar", {{{"type", "Image"}}}),
        Obj("Road", {{{"type", "RoadParentScript"}}}),
        std::move(boss),
    });
    for (Json& o : more) objects.push_back(std::move(o));
    return objects;
}

// A shot of the ship that can be handed to a hit volume.
inline Json ShipShot(const std::string& tag) {
    return Tagged(Obj("Shot", {{{"type", "BulletBehav"}, {"bulletNormal", false}}}), tag);
}

class Boss3World : public boss1test::Boss1World {};

} // namespace rf::boss3test
