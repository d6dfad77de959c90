// Sequence helpers: the shared loops of timed steps, awaited as child sequences.
//
//   Sequence Foo::FadeIn(Ref<CanvasGroup> cg) {
//       co_await Tween(1, GameClock(), Pass::EndOfFrame, [cg](TweenStep s) {
//           if (cg) cg->SetAlpha(s.progress);
//       });
//       ...                                     // the pass after the last step
//   }
//   Sequence Foo::Burst() {
//       co_await Volley(20, [this] { return gap; }, GameClock(), [this](int i) { Fire(i); });
//   }
//
// A helper is a child (see sequence.hpp): it runs in the sequence that awaits it, on that one's
// host, and ends with it. Steps are called with the helper's own copy of the function, so
// capture by value what may die while it waits; capturing the awaiting sequence's locals by
// reference is safe, its frame outlives the child.
//
// Clocks: game time is the frame's scaled time (nothing passes at time scale 0), real time the
// unscaled one. A rate runs the clock that many times as fast (a fade meant for slow motion).
#pragma once

#include "platform/sequence.hpp"
#include "platform/world.hpp"

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace rf {

struct Clock {
    enum class Kind : uint8_t { Game, Real };
    Kind kind = Kind::Game;
    float rate = 1;
    // This frame's time on the clock, in seconds.
    float FrameTime() const {
        const TimeState& t = Time();
        return (kind == Kind::Game ? t.deltaTime : t.unscaledDeltaTime) * rate;
    }
};
inline Clock GameClock(float rate = 1) { return Clock{Clock::Kind::Game, rate}; }
inline Clock RealClock(float rate = 1) { return Clock{Clock::Kind::Real, rate}; }

// Waits until the clock has run `seconds`; resumes in a sequence pass.
inline Sequence WaitOn(Clock clock, double seconds) {
    if (clock.kind == Clock::Kind::Game) co_await WaitGame(seconds / clock.rate);
    else co_await WaitReal(seconds / clock.rate);
}

// Where a step after the first runs: the sequence pass of the next frame, or the end of the
// frame. Waiting for the end of the frame from a step that ran before it (a per-frame hook, a
// click) runs the second step in that same frame, on the same frame time.
enum class Pass : uint8_t { Sequences, EndOfFrame };

struct TweenStep {
    float progress; // elapsed / duration, 1 exactly at the last step
    float dt;       // this step's time on the clock
    float elapsed;  // the clock's time since the tween began, this step included
};

// Runs step(TweenStep) at once and then once per pass until `duration` seconds of the clock have
// passed: each step first adds its frame's time, so the last one sees progress 1. Every step is
// followed by its wait, the last one too, so the awaiting sequence goes on at the pass after the
// last step (the timing of the loop written out by hand). A duration of 0 or less runs no step.
// A step may return bool: false ends the tween at once, without its wait (what it animates is
// gone); with a duration of kUntilDone only that ends it, and progress stays 0.
inline constexpr float kUntilDone = std::numeric_limits<float>::infinity();

template <std::invocable<TweenStep> Step> Sequence Tween(float duration, Clock clock, Pass pass, Step step) {
    float elapsed = 0;
    while (elapsed < duration) {
        const float dt = clock.FrameTime();
        elapsed += dt;
        const TweenStep s{std::min(1.f, elapsed / duration), dt, elapsed};
        if constexpr (std::is_same_v<std::invoke_result_t<Step&, TweenStep>, bool>) {
            if (!step(s)) co_return;
        } else {
            step(s);
        }
        if (pass == Pass::EndOfFrame) co_await EndOfFrame();
        else co_await NextFrame();
    }
}

// Runs step(i) for i = 0 .. n-1, each followed by a wait of `delay` seconds on the clock, so the
// volley ends one delay after its last step. The delay is a number or a function giving it; a
// function is read again at each wait, so a change made during the volley applies to its next
// wait.
template <class D>
concept DelaySeconds = std::is_arithmetic_v<D> || std::invocable<D&>;

template <DelaySeconds Delay, std::invocable<int> Step> Sequence Volley(int n, Delay delay, Clock clock, Step step) {
    for (int i = 0; i < n; ++i) {
        step(i);
        double seconds = 0;
        if constexpr (std::is_arithmetic_v<Delay>) seconds = double(delay);
        else seconds = double(delay());
        co_await WaitOn(clock, seconds);
    }
}

} // namespace rf
