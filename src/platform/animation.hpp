// Animation controllers and clips: JSON assets, loaders and the per-object runtime that plays them.
#pragma once

#include "platform/types.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Data formats (all times in seconds, angles in degrees, colours linear 0..1)
//
// Clip file (*.clip.json):
//   {
//     "name":   "door_open",          optional; defaults to the file name without ".clip.json"
//     "length": 1.0,                  seconds, >= 0 (> 0 when looping)
//     "loop":   false,                optional, default false; looping clips wrap, others hold
//                                     their last frame
//     "tracks": [                     optional
//       { "path": "Hinge/Leaf",       descendant of the animated object, "" = the object itself
//         "property": "localEuler",   localPosition | localEuler | localScale | active | color | alpha
//         "keys": [[0, [0,0,0]], [1, [0,90,0]]] }   [time, value] in time order (equal times make
//                                     a jump). Values: [x,y,z] for the three local properties,
//                                     true/false (or 0/1) for active, [r,g,b] or [r,g,b,a] for
//                                     color, a number for alpha. Linear between keys; active steps.
//     ],
//     "events": [                     optional; 0 <= time <= length
//       { "time": 0.5, "name": "Throw", "int": 2 }   argument: at most one of "int", "float",
//     ]                                              "string", "bool"; none if absent
//   }
//
// Controller file (*.controller.json):
//   {
//     "parameters": {                 kinds: bool | int | float | trigger
//       "open": "bool",
//       "hp":   { "type": "int", "default": 3 }
//     },
//     "entry": "Idle",                state entered on creation and on Restart
//     "states": {
//       "Idle":  { "clip": "door_idle.clip.json", "speed": 1.0 },   file relative to this file
//       "Shut":  { "clip": { "length": 0, "tracks": [...] } },      or a clip written inline
//       "Empty": {},                                                no clip: writes nothing
//       "Lean":  { "blend": { "parameter": "GoRight",               float parameter mixing two
//                             "clips": [[-1, "lean_left.clip.json"], [1, "lean_right.clip.json"]] } }
//     },
//     "transitions": [                checked in file order; "any" transitions before the rest
//       { "from": "Idle", "to": "Open", "conditions": [["open", "true"]] },
//       { "from": "any",  "to": "Hurt", "conditions": [["hurt", "trigger"]],
//         "canTransitionToSelf": false },
//       { "from": "Open", "to": "Idle", "exitTime": 1.0 }          fraction of the clip's length
//     ]
//   }
//   Conditions (all must hold): bool ["p","true"] / ["p","false"] (["p"] = true);
//   int ["p","equals"|"notEquals"|"greater"|"less", n]; float ["p","greater"|"less", x];
//   trigger ["p","trigger"] (or ["p"]). The state name "any" is reserved.
// ---------------------------------------------------------------------------------------------

namespace rf {

enum class AnimProperty : uint8_t { LocalPosition, LocalEuler, LocalScale, Active, Color, Alpha };

struct AnimClip;

// How a controller reaches the objects it animates. Every track is written on every Update (so
// objects that appear later are picked up), so the game side should make that cheap: a clip and its
// tracks stay put as long as the controller lives, so what a track found can be kept by clip and track.
struct AnimSink {
    virtual ~AnimSink() = default;
    // Sets clip.tracks[track]'s property on the object its path names, a descendant of the
    // controller's object ("" = the object itself); a missing object skips the track silently.
    // vec3 properties in xyz; Active: x != 0; Color: rgba; Alpha: x.
    virtual void Write(const AnimClip& clip, size_t track, const Vec4& value) = 0;
    virtual void Event(const std::string& name, const Value& arg) = 0;
};

struct AnimKey {
    float time = 0;
    Vec4 value{0};
};

struct AnimTrack {
    std::string path;
    AnimProperty property = AnimProperty::LocalPosition;
    std::vector<AnimKey> keys; // non-empty, times non-decreasing

    // Value at clip-local time t: clamped outside the keys, linear between them, stepped for Active.
    Vec4 Sample(float t) const;
};

struct AnimEvent {
    float time = 0;
    std::string name;
    Value arg;
};

struct AnimClip {
    std::string name;
    float length = 0;
    bool loop = false;
    std::vector<AnimTrack> tracks;
    std::vector<AnimEvent> events; // sorted by time (file order among equal times)

    // Maps time since the clip started onto the clip: wraps when looping, else holds at the end.
    float LocalTime(double playhead) const;
};

enum class AnimParamKind : uint8_t { Bool, Int, Float, Trigger };

struct AnimParameter {
    std::string name;
    AnimParamKind kind = AnimParamKind::Bool;
    bool b = false; // default of a bool (triggers always start unset)
    int i = 0;
    float f = 0;
};

enum class AnimCondOp : uint8_t { IsTrue, IsFalse, Equals, NotEquals, Greater, Less, Triggered };

struct AnimCondition {
    int parameter = -1; // index into AnimController::parameters
    AnimCondOp op = AnimCondOp::IsTrue;
    int intValue = 0;     // Equals/NotEquals/Greater/Less on int parameters
    float floatValue = 0; // Greater/Less on float parameters
};

// Two clips mixed by a float parameter: at threshold[0] the pose is clips[0], at threshold[1]
// clips[1], linear in between (clamped outside). Both play on the state's clock; the heavier
// clip stands for the state (its events fire, its length drives exit time and looping).
struct AnimBlend {
    int parameter = -1;
    float threshold[2] = {0, 1};
    std::shared_ptr<const AnimClip> clips[2];
    // Which tracks the two clips share (same path and property), worked out when the blend is
    // read: per track of clips[0], the first such track of clips[1] (-1 = none); per track of
    // clips[1], whether clips[0] has one like it.
    std::vector<int> partner;
    std::vector<char> shared;
};

struct AnimState {
    std::string name;
    std::shared_ptr<const AnimClip> clip; // null = no clip (unless blend is set)
    std::optional<AnimBlend> blend;
    float speed = 1; // playback rate, >= 0
};

struct AnimTransition {
    static constexpr int kAnyState = -1;
    int from = kAnyState; // state index or kAnyState
    int to = 0;
    std::vector<AnimCondition> conditions;
    // Normalised state time (1.0 = the clip's end) that must be reached before the transition
    // may fire. States without a clip count as one second long.
    std::optional<float> exitTime;
    bool canTransitionToSelf = false; // only meaningful for "any" transitions
};

struct AnimController {
    std::string name;
    std::vector<AnimParameter> parameters;
    std::vector<AnimState> states;
    int entry = 0;
    std::vector<AnimTransition> transitions;
    std::vector<std::shared_ptr<const AnimClip>> clips; // every clip the states use, loaded once

    int FindParameter(std::string_view name) const; // -1 if missing
    int FindState(std::string_view name) const;     // -1 if missing
};

// Loaders: nullopt plus an error naming the file and the fault. Controllers load the clip files
// their states name (relative to the controller's folder) and keep them.
std::optional<AnimClip> LoadClip(const std::string& path, std::string& error);
std::optional<AnimController> LoadController(const std::string& path, std::string& error);
// Same from text already in memory; `source` names it in errors, `clipFolder` anchors clip files.
std::optional<AnimClip> ParseClip(std::string_view json, const std::string& source, std::string& error);
// ParseClip by way of the whole JSON document, as it reads any text the quicker reading gives up on.
std::optional<AnimClip> ParseClipDocument(std::string_view json, const std::string& source, std::string& error);
std::optional<AnimController> ParseController(std::string_view json, const std::string& source,
                                              const std::string& clipFolder, std::string& error);

// One object's playback of a shared controller: parameter values, current state and its clock.
class AnimatorRuntime {
public:
    explicit AnimatorRuntime(std::shared_ptr<const AnimController> controller);

    // Unknown names and calls of the wrong kind are ignored; getters then return false/0.
    // GetBool also reads whether a trigger is set.
    void SetBool(std::string_view name, bool value);
    void SetInt(std::string_view name, int value);
    void SetFloat(std::string_view name, float value);
    void SetTrigger(std::string_view name); // stays set until a transition consumes it
    void ResetTrigger(std::string_view name);
    bool GetBool(std::string_view name) const;
    int GetInt(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    // On activation: back to the entry state at time 0, parameters kept. Transitions are
    // evaluated at the next Update with whatever the parameters are then.
    void Restart();

    // dt = scaled frame time in seconds. Order: take at most one transition (checked against the
    // state time reached so far), advance the state's clock by dt * speed, write the pose sampled
    // at the new time, then deliver the events crossed. dt <= 0 (paused) takes no transition,
    // fires nothing and moves nothing; it only rewrites the current pose.
    void Update(float dt, AnimSink& sink);

    const std::string& CurrentState() const; // "" without a usable controller
    float StateTime() const;                 // seconds of clip time since the state was entered
    float NormalizedTime() const;            // StateTime / clip length (not wrapped)
    const AnimController* Controller() const { return m_controller.get(); }

private:
    struct ParamValue {
        bool b = false; // bool value, or "trigger is set"
        int i = 0;
        float f = 0;
    };

    int Param(std::string_view name, AnimParamKind kind) const;
    bool ConditionHolds(const AnimCondition& c) const;
    bool TransitionAllowed(const AnimTransition& t) const;
    double Normalized() const; // NormalizedTime at full precision, for exit-time checks
    void Enter(int state);
    // The clip that stands for the current state (heavier blend clip), and the blend weight of
    // clips[1] (0 when not blending).
    const AnimClip* LeadClip(float* blendWeight) const;
    void WritePose(AnimSink& sink) const;

    std::shared_ptr<const AnimController> m_controller;
    // The controller's transitions by where they start, in file order: "any" first, then per state.
    std::vector<const AnimTransition*> m_fromAny;
    std::vector<std::vector<const AnimTransition*>> m_fromState;
    std::vector<ParamValue> m_params;
    int m_state = -1;
    double m_time = 0;   // clip seconds since entering m_state; double so long loops don't drift
    bool m_fresh = true; // no time has passed in this state yet: events at 0 are still due
};

} // namespace rf
