// A small phase scene built from JSON for the stage-flow and ship tests: a ring of waypoints, the
// ship with its bullet pool, the stage flow and a HUD.
#pragma once

#include "build_list.hpp"
#include "platform/platform.hpp"
#include "platform/scene.hpp"
#include "state/StaticVal.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace rf::flowtest {

// Builds the scene as plain JSON. Objects find each other through "ref" paths such as "Ring/WP0",
// so the names and nesting built here have to match the paths used further down. Pass at least 2
// waypoints: the ship starts on WP0 and names waypoint 1 as its right neighbour.
inline Json RingScene(int waypoints, bool loop, bool autofire, int delayTime, bool withStatUp = false) {
    Json ring = {{"name", "Ring"}, {"children", Json::array()}};
    Json refs = Json::array();
    for (int i = 0; i < waypoints; ++i) {
        // Waypoints lie on a circle of radius 3, starting at the bottom and running
        // counterclockwise. With 4 of them the angles are -90, 0, 90 and 180 degrees, giving
        // (0,-3), (3,0), (0,3) and (-3,0).
        const double a = (-90.0 + 360.0 * i / waypoints) * 3.14159265358979 / 180.0;
        ring["children"].push_back(
            {{"name", "WP" + std::to_string(i)}, {"position", {3 * std::cos(a), 3 * std::sin(a), 0}}});
        refs.push_back({{"ref", "Ring/WP" + std::to_string(i)}});
    }
    ring["components"] = {{{"type", "EditorPathScript"}, {"Loop", loop}, {"path_objs", refs}}};
    Json bullet = {
        {"name", "Bullet"},
        {"tag", "BulletNormal"},
        {"active", false},
        {"components", {{{"type", "SphereCollider"}, {"radius", 0.3}}, {{"type", "BulletBehav"}, {"PlayerBul", true}}}},
        {"children", {{{"name", "Normal"}}, {{"name", "Boosted"}, {"active", false}}}}};
    // The ship starts exactly on WP0. On a loop of 8 its left neighbour is waypoint 7; on an open
    // path it is -1, which no waypoint has. The bullet is embedded whole as a template, not
    // referred to as a scene object.
    Json ship = {{"name", "Player"},
                 {"tag", "Player"},
                 {"position", ring["children"][0]["position"]},
                 {"components",
                  {{{"type", "Player_Controller"},
                    {"PathToFollow", {{"ref", "Ring"}}},
                    {"currentWaypointID", 0},
                    {"leftWaypointID", loop ? waypoints - 1 : -1},
                    {"rightWaypointID", 1},
                    {"movingSpeed", 6},
                    {"PlayerSkillScript", {{"ref", "Player"}}},
                    {"Bullet1Parent", {{"ref", "Pool"}}},
                    {"Bullet1", bullet},
                    {"autofire", autofire},
                    {"UIScript", {{"ref", "Canvas"}}},
                    {"DashBut", {{"ref", "Canvas/DashBut"}}},
                    {"ShieldParryBut", {{"ref", "Canvas/ShieldParryBut"}}},
                    {"gamemanager", {{"ref", "GameManager"}}}},
                   {{"type", "Player_Skill"}, {"playerController", {{"ref", "Player"}}}}}}};
    Json canvas = {{"name", "Canvas"},
                   {"components", {{{"type", "Ingame_UI"}}}},
                   {"children",
                    {{{"name", "DashBut"}, {"components", {{{"type", "Image"}}}}},
                     {{"name", "ShieldParryBut"}, {"components", {{{"type", "Image"}}}}}}}};
    if (withStatUp) {
        // Index 0 is the canvas's only component. This has to happen before canvas is copied into
        // the object list below, because later changes would not reach that copy.
        canvas["components"][0]["StatUpPanel"] = {{"ref", "StatUp"}};
    }
    Json objects = {{{"name", "GameManager"},
                     {"components",
                      {{{"type", "_GameManager"},
                        {"delayTime", delayTime},
                        {"UI_Manager", {{"ref", "Canvas"}}},
                        {"saveDat", {{"ref", "Save"}}}}}}},
                    {{"name", "Save"}, {"components", {{{"type", "SaveDataScript"}}}}},
                    {{"name", "CamEnd"}, {"components", {{{"type", "Camera"}}}}},
                    {{"name", "Main Camera"}, {"tag", "MainCamera"}, {"components", {{{"type", "Camera"}}}}},
                    canvas,
                    ring,
                    ship,
                    {{"name", "Pool"}}};
    // Gives the panel reference set above an object to resolve to, inactive at first.
    if (withStatUp) objects.push_back({{"name", "StatUp"}, {"active", false}});
    return {{"objects", objects}};
}

// A world with the build list of the game and a scene loaded from JSON under a given name.
struct FlowWorld {
    World w;
    // Input and StaticVal outlive a single world, so both are reset here to keep one test from
    // seeing another's state. The input hook captures this, so a FlowWorld must stay where it was
    // built.
    FlowWorld() {
        w.MakeCurrent();
        w.SetDataDir(RINGFIRE_DATA_DIR);
        w.SetBuildList(testdata::BuildNames(), RINGFIRE_DATA_DIR);
        // Input is stepped with unscaled time, so it does not depend on the game's time scale.
        w.onInput = [this] { GlobalInput().Update(w.time().unscaledDeltaTime); };
        GlobalInput().ResetAll();
        StaticVal::ResetProcessState();
        SetLogQuiet(true);
    }
    ~FlowWorld() {
        GlobalInput().ResetAll();
        SetLogQuiet(false);
    }
    void Load(const Json& scene, const std::string& name) {
        std::string err;
        // A failed load ends only this function; the calling test carries on with the failure
        // recorded.
        ASSERT_TRUE(w.LoadSceneFromJson(scene, name, w.BuildIndexOf(name), "test.json", err)) << err;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) w.Frame(1.0 / 60);
    }
    // Runs frames until game time reaches t (seconds).
    void Until(double t) {
        while (w.time().gameTime + 1e-9 < t) w.Frame(1.0 / 60);
    }
    template <class T> T* Find(const char* object) {
        // Null means either that the path was not found or that the object lacks a T.
        GameObject* o = w.FindPath(object);
        return o ? o->Get<T>() : nullptr;
    }
    void Steer(float v) { GlobalInput().SetAxis(InputSource::Script, "Horizontal", v, false); }
    void Button(const char* name, bool held) { GlobalInput().SetButton(InputSource::Script, name, held); }
};

} // namespace rf::flowtest
