// What Boss 2's phase behaviours share: the walk between the road's edges, the draw of a weighted
// choice, and starting and stopping the package's pattern controllers.
#pragma once

#include "platform/platform.hpp"
#include "platform/shots.hpp"

#include <vector>

namespace rf::boss2 {

inline constexpr float kWalkSpeed = 2.f; // units per second
inline constexpr float kWalkTurn = 4.7f; // |x| at which a walk turns round

// One frame of the walk: Move 1 heads for x = +reach, Move 2 for x = -reach, each turning into the
// other once past +-4.7 (that frame without moving); Move 0 stands.
void WalkStep(GameObject* boss, int& Move, float reach, float dt);

// The walk tick's bools for a new Move: 1 "moveRight", 2 "moveLeft", 0 neither.
void ShowWalk(Animator* anim, int Move);

// r drawn from 1 to the weights' sum (the sum excluded), the weights subtracted in order: the first
// index at which r is 0 or below, or -1. Only the first `count` weights take part; missing ones
// count 0.
int WeightedPick(const std::vector<int>& weights, size_t count);

// The controller's object shown, then its routine started; its routine stopped, then hidden.
void StartPattern(ShotController* c);
void StopPatterns(const std::vector<Ref<ShotController>>& controllers);

} // namespace rf::boss2
