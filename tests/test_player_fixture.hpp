// A small phase scene for the ship's tests: the real ship template (model, shield, dash trail,
// invulnerability halo, explosion, sounds) on a ring of 8 waypoints, a HUD with the dash and shield
// buttons, cooldown fills, health pips and lose panel, a camera with CamScript, the bullet pool,
// the effect pools and a launcher of catchable shots of the tests' own (PlayerTestLauncher).
#pragma once

#include "hud/Ingame_UI.hpp"
#include "platform/platform.hpp"
#include "platform/project.hpp"
#include "platform/scene.hpp"
#include "player/CamScript.hpp"
#include "player/ParryLauncher.hpp"
#include "player/Player_Audio.hpp"
#include "player/Player_Controller.hpp"
#include "player/Player_Skill.hpp"
#include "player/Player_Stats.hpp"
#include "state/StaticVal.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace rf::playertest {

inline constexpr double kDt = 1.0 / 60;
inline constexpr float kRingRadius = 3;

// The launcher side of the special-shot exchange, as small as it can be: Launch() flies the shot
// in a straight line from where it stands to the ship's present position over `flightTime`;
// StopLaunch ends the flight at once and leaves the shot where it is.
class PlayerTestLauncher : public Behaviour, public ParryLauncher {
public:
    ObjRef shot;
    ObjRef mouth;  // what LaunchOrigin reports
    ObjRef target; // the ship
    float flightTime = 1;
    int stops = 0;
    SeqHandle flight;

    void Launch() {
        if (!shot || !target) return;
        flight.Stop();
        shot->SetTag("Bullet_Boss_Special_1");
        shot->SetActive(true);
        flight = StartSequence(Fly(shot, shot->position()));
    }
    void StopLaunch() override {
        ++stops;
        flight.Stop();
    }
    GameObject* LaunchOrigin() const override { return mouth.get(); }

private:
    Sequence Fly(ObjRef s, Vec3 from) {
        float elapsed = 0;
        while (elapsed < flightTime && s && target) {
            elapsed += DeltaTime();
            s->SetPosition(Lerp(from, target->position(), elapsed / flightTime));
            co_await EndOfFrame();
        }
    }
};

// A device that counts vibrations, and an advertising service whose readiness a test sets.
struct CountingDevice : DeviceService {
    void Vibrate() override { ++vibrations; }
};

inline Json Vec(Vec3 v) { return Json::array({v.x, v.y, v.z}); }
inline Json Ref_(const std::string& path) { return Json{{"ref", path}}; }

inline Vec3 RingPoint(int i, int count = 8) {
    const double a = (-90.0 + 360.0 * i / count) * 3.14159265358979 / 180.0;
    return Vec3(float(kRingRadius * std::cos(a)), float(kRingRadius * std::sin(a)), 0);
}

struct SceneOptions {
    bool loop = true;
    int waypoints = 8;
    int start = 0; // start waypoint of the ship
    std::string bossFlag = "Boss2";
    float shieldCooldown = 4; // the ship's; long, so a ready button means a reset
    float dashCooldown = 1.5f;
};

inline Json PlayerScene(const SceneOptions& o = {}) {
    Json ring = {{"name", "Ring"}, {"children", Json::array()}};
    Json refs = Json::array();
    for (int i = 0; i < o.waypoints; ++i) {
        ring["children"].push_back({{"name", "WP" + std::to_string(i)}, {"position", Vec(RingPoint(i, o.waypoints))}});
        refs.push_back(Ref_("Ring/WP" + std::to_string(i)));
    }
    ring["components"] = {{{"type", "EditorPathScript"}, {"Loop", o.loop}, {"path_objs", refs}}};

    Json pips = Json::array();
    for (int i = 0; i < 10; ++i)
        pips.push_back({{"name", "Pip" + std::to_string(i)}, {"components", {{{"type", "Image"}}}}});
    Json canvas = {
        {"name", "Canvas"},
        {"components",
         {{{"type", "Ingame_UI"},
           {"Shield_CD", Ref_("Canvas/ShieldParryBut/Shield_CD")},
           {"Dash_CD", Ref_("Canvas/DashBut/Dash_CD")},
           {"LosePanel", Ref_("Canvas/LosePanel")},
           {"IndicatorOBJ", {Ref_("Canvas/Indicator")}},
           {"NormalIndicator", {"indicator_normal"}},
           {"GetHitIndicator", {"indicator_hit"}},
           {"ShieldIndicator", {"indicator_shield"}}}}},
        {"children",
         {{{"name", "DashBut"},
           {"components", {{{"type", "Image"}}}},
           {"children", {{{"name", "Dash_CD"}, {"active", false}, {"components", {{{"type", "Image"}}}}}}}},
          {{"name", "ShieldParryBut"},
           {"components", {{{"type", "Image"}}}},
           {"children", {{{"name", "Shield_CD"}, {"active", false}, {"components", {{{"type", "Image"}}}}}}}},
          {{"name", "HealthBar"}, {"children", pips}},
          {{"name", "Indicator"},
           {"components", {{{"type", "Image"}}}},
           {"children", {{{"name", "HitGlow"}, {"active", false}}}}},
          {{"name", "LosePanel"}, {"active", false}}}}};

    auto effectPool = [](const std::string& name, int n, float timerDead) {
        Json pool = {{"name", name}, {"children", Json::array()}};
        for (int i = 0; i < n; ++i) {
            Json fx = {{"name", name + std::to_string(i)},
                       {"active", false},
                       {"components", {{{"type", "ParticleSystem"}, {"burst", 4}}}}};
            if (timerDead > 0) fx["components"].push_back({{"type", "Player_Anim_Trigger"}, {"timerDead", timerDead}});
            pool["children"].push_back(fx);
        }
        return pool;
    };

    const int count = o.waypoints;
    Json ship = {{"template", "ship"},
                 {"position", Vec(RingPoint(o.start, count))},
                 {"set",
                  {{"Player_Controller",
                    {{"PathToFollow", Ref_("Ring")},
                     {"currentWaypointID", o.start},
                     {"leftWaypointID", o.loop ? (o.start + count - 1) % count : o.start - 1},
                     {"rightWaypointID", o.loop ? (o.start + 1) % count : o.start + 1},
                     {"Bullet1Parent", Ref_("Pool")},
                     {"autofire", false},
                     {"UIScript", Ref_("Canvas")},
                     {"DashBut", Ref_("Canvas/DashBut")},
                     {"ShieldParryBut", Ref_("Canvas/ShieldParryBut")},
                     {"BulletHitParent", Ref_("Effects/Hit")},
                     {"BulletDeflectParent", Ref_("Effects/Deflect")},
                     {"BulletEnemyParrySucceedParent", Ref_("Effects/ParrySucceed")}}},
                   {"Player_Skill", {{"ShieldCooldownTimer", o.shieldCooldown}, {"DashCooldownTimer", o.dashCooldown}}},
                   {"Player_Stats",
                    {{"MainCam", Ref_("Main Camera")},
                     {"ingameUI", Ref_("Canvas")},
                     {"HealthBar", Ref_("Canvas/HealthBar")},
                     {o.bossFlag, true},
                     {"BossParryTo", Ref_("BossTarget")},
                     {"Boss", Ref_("Launcher")}}}}}};

    Json launcher = {{"name", "Launcher"},
                     {"position", {0, 0, 30}},
                     {"components",
                      {{{"type", "PlayerTestLauncher"},
                        {"shot", Ref_("Launcher/Shot")},
                        {"mouth", Ref_("Launcher/Mouth")},
                        {"target", Ref_("Player")}}}},
                     {"children",
                      {{{"name", "Mouth"}, {"position", {0, 2, 0}}},
                       {{"name", "Shot"},
                        {"active", false},
                        {"components",
                         {{{"type", "SphereCollider"}, {"radius", 0.5}},
                          {{"type", "BulletBehav"}, {"bulletNormal", false}},
                          {{"type", "MeshRenderer"}, {"mesh", "sphere"}}}}}}}};

    return Json::array(
        {ring,
         canvas,
         {{"name", "Main Camera"},
          {"position", {0, 1, -12}},
          {"components", {{{"type", "Camera"}}, {{"type", "CamScript"}, {"player", Ref_("Player")}}}}},
         ship,
         {{"name", "Pool"}},
         {{"name", "Effects"},
          {"children", {effectPool("Hit", 3, 0), effectPool("Deflect", 3, 0), effectPool("ParrySucceed", 2, 0.5f)}}},
         launcher,
         {{"name", "BossTarget"}, {"position", {0, 0, 40}}}});
}

class PlayerWorld : public ::testing::Test {
protected:
    World w;
    CountingDevice* device = nullptr;

    PlayerWorld() {
        w.MakeCurrent();
        std::string err;
        EXPECT_TRUE(LoadProject(w, RINGFIRE_DATA_DIR, err)) << err; // build list and collision layers
        StaticVal::ResetProcessState();
        GlobalPrefs().DeleteAll();
        GlobalInput().ResetAll();
        GlobalRandom().Seed(7);
        w.onInput = [this] { GlobalInput().Update(w.time().unscaledDeltaTime); };
        auto d = std::make_unique<CountingDevice>();
        device = d.get();
        SetDeviceService(std::move(d));
        SetAdService(std::make_unique<AdService>());
        GlobalTracer().CaptureToMemory(true);
        SetLogQuiet(true);
    }
    ~PlayerWorld() override {
        GlobalTracer().CaptureToMemory(false);
        SetLogQuiet(false);
        GlobalInput().ResetAll();
        GlobalPrefs().DeleteAll();
        StaticVal::ResetProcessState();
    }

    // Builds the scene under a build-list name (the ship's code reads the active scene's name) and
    // runs its first frame, after which the controls are on.
    void Build(const Json& objects, const std::string& sceneName = "Boss_2_Phase_1") {
        std::string err;
        const int index = std::max(0, w.BuildIndexOf(sceneName));
        ASSERT_TRUE(w.LoadSceneFromJson(Json{{"objects", objects}}, sceneName, index, sceneName + ".json", err)) << err;
        Frames(2);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) w.Frame(kDt);
    }
    void RunFor(double seconds) {
        const double end = w.time().gameTime + seconds;
        while (w.time().gameTime < end - 1e-9) w.Frame(kDt);
    }
    void Hold(const std::string& button, bool held) { GlobalInput().SetButton(InputSource::Script, button, held); }
    // A stick held at a value: no easing, so a test knows the axis exactly.
    void Steer(float v) { GlobalInput().SetAxis(InputSource::Controller, "Horizontal", v, true); }
    // Pressed in the next frame, released in the one after.
    void Tap(const std::string& button) {
        Hold(button, true);
        w.Frame(kDt);
        Hold(button, false);
        w.Frame(kDt);
    }

    GameObject* At(const std::string& path) const { return w.FindPath(path); }
    GameObject* Ship() const { return At("Player"); }
    Player_Controller* Con() const { return Ship()->Get<Player_Controller>(); }
    Player_Skill* Skill() const { return Ship()->Get<Player_Skill>(); }
    Player_Stats* Stats() const { return Ship()->Get<Player_Stats>(); }
    PlayerTestLauncher* Launcher() const { return At("Launcher")->Get<PlayerTestLauncher>(); }
    GameObject* Shot() const { return At("Launcher/Shot"); }

    // A hostile object with a trigger volume, switched on over the ship (it touches in the next
    // physics step).
    GameObject* Spawn(const std::string& name, const std::string& tag) {
        GameObject* o = w.CreateObject(name);
        o->SetTag(tag);
        o->SetActive(false);
        w.AddComponent<SphereCollider>(o)->radius = 0.3f;
        o->SetPosition(Ship()->position());
        o->SetActive(true);
        return o;
    }
    // Places an object on the ship and lets one physics step see it.
    void Touch(GameObject* o) {
        o->SetPosition(Ship()->position());
        o->SetActive(true);
        Frames(2);
    }

    int ShownPips() const {
        int n = 0;
        for (GameObject* p : At("Canvas/HealthBar")->children()) n += p->activeSelf() ? 1 : 0;
        return n;
    }
    std::vector<nlohmann::json> Events(const std::string& name) const { return testsupport::CapturedEvents(name); }
    static std::vector<std::string> Clips(GameObject* sourceObject) {
        std::vector<std::string> out;
        for (auto& p : sourceObject->Get<AudioSource>()->history()) out.push_back(p.clip);
        return out;
    }
};

} // namespace rf::playertest
