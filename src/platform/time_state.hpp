// The world's clocks, advanced once per frame by World::Frame (step 2) and read by every pass after
// it: the call scheduler and the sequence runner keep a reference and never write it.
#pragma once

#include <cstdint>

namespace rf {

struct TimeState {
    double gameTime = 0; // seconds of scaled time since the world started
    double realTime = 0; // seconds of unscaled time
    float deltaTime = 0; // this frame's scaled time
    float unscaledDeltaTime = 0;
    float timeScale = 1;  // read and written by the game; takes effect from the next frame
    float frameScale = 1; // the scale this frame runs at
    float fixedDeltaTime = 0.02f;
    uint64_t frame = 0;
};

// Due times are sums of frame times; a little slack keeps "1 s after 3 s" from slipping a frame.
inline constexpr double kTimeSlack = 1e-7;

} // namespace rf
