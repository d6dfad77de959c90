// A player made of code: it looks at what a player sees (boss bullets, special shots, lasers,
// walls and craft near the ring; the HUD's cooldowns, health and buttons) and presses what a
// player presses (the steering axis, fire, dash and shield, clicks on the interface's buttons).
// Its skill is how late it reacts and how far off its reading of the shots is.
#pragma once

#include "platform/object.hpp"
#include "platform/types.hpp"

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rf {

class World;
class Input;

struct AutopilotSkill {
    double reaction = 0.05; // seconds before a new shot is noticed
    double aimError = 0.02; // seconds off in the shield's timing; a tenth of it in scene units off in aim
    // "strong", "weak" or "REACTION,AIMERROR"; false with a message when it is neither
    static bool Parse(const std::string& text, AutopilotSkill& out, std::string& err);
};

class Autopilot {
public:
    Autopilot(AutopilotSkill skill, uint64_t seed);

    // Before each frame: looks at the world and feeds this frame's input.
    void Step(World& w, Input& in);
    // The run is over: a run started on a phase has played on to its boss's end (won, or the ship
    // lost), or a run from the menu came back to it with every boss beaten.
    bool done() const { return done_; }
    const std::string& why() const { return why_; }

private:
    struct Threat {
        Vec3 p, v;
        float radius = 0.5f;
        Vec3 half{0}; // a wall's half size across the ring (its box), 0 for a round shot
        float weight = 1.f;
        bool special = false, laser = false;
        float jitter = 0; // this shot's misreading of its own timing, seconds
    };
    struct Seen {
        Vec3 pos;
        double first = 0, last = 0;
        float jitter = 0;
    };

    void Look(World& w);
    GameObject* Named(std::string_view name) const; // this frame's first active object of that name
    bool Ready(const char* cooldown) const;
    void Collect(GameObject* o);
    void Watch(GameObject* o, double now);
    void Play(World& w, Input& in, GameObject* ship);
    // The tutorial's goal on screen, and what it asks: true when it took the ship this frame.
    bool Drill(World& w, Input& in, GameObject* ship, bool dashReady, bool shieldReady);
    bool SteerOnly(Input& in, float axis);
    float SteerToward(const Vec3& at, const Vec3& ship) const;
    float RingPos(const Vec3& at) const;
    void Interface(World& w);
    bool Clickable(World& w, const char* name);
    void Click(World& w, const char* name);
    void Press(Input& in, const char* button);
    void Project(float planeZ);
    float Danger(const Vec3& at, float horizon) const;

    AutopilotSkill skill_;
    std::mt19937_64 rng_;
    std::vector<Threat> threats_;
    // a threat where it meets the ship's plane: reach is how far its look ahead stretches (walls
    // are read further ahead), below 0 for a beam, which is there now
    struct Hazard {
        float x, y, eta, reach, halfX, halfY, r2, weight;
    };
    std::vector<Hazard> hazards_;
    std::unordered_map<uint64_t, Seen> seen_;
    std::vector<Vec3> ring_;
    std::vector<float> far_, pass_; // danger of each spot of the ring, scratch
    float ringPos_ = 0;             // where the ship is on it, in waypoints
    bool ringLoop_ = true;
    std::unordered_map<std::string_view, int> nameIndex_;
    uint64_t nameLengths_ = 0;       // one bit for each length of a name in nameIndex_
    std::vector<GameObject*> named_; // by nameIndex_, found by this frame's walk
    GameObject* ship_ = nullptr;
    std::vector<ObjectId> namedIds_, poolIds_, watchIds_; // found by the last walk
    ObjectId shipId_;
    int walkIn_ = 0;
    std::vector<const char*> releases_;
    std::unordered_map<std::string, double> clickedAt_; // real time of the last click on each name
    int scene_ = -2, startScene_ = -2;
    bool startedAlone_ = false, pickedStat_ = false;
    int bossesWon_ = 0;
    double nextClick_ = 0, nextCharge_ = 0, shieldAt_ = -1, lastShield_ = -10, lastDash_ = -10;
    double dashAt_ = -1;
    std::normal_distribution<double> noise_{0.0, 1.0};
    float axis_ = 0;
    int target_ = -1;
    double steerSince_ = 0;
    float lastLaserX_ = -1e9f;
    bool beamShown_ = false;
    double beamGone_ = -1;
    bool done_ = false;
    std::string why_;
};

} // namespace rf
