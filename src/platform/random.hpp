// Seeded random numbers that replay the same on every platform and standard library (xoshiro256**).
#pragma once

#include "platform/types.hpp"

#include <cstdint>

namespace rf {

// The standard distributions are left alone because their output differs between standard libraries, and
// a replay or a --seed bug report has to play out the same on every phone. Integer draws are unbiased
// (rejection), real draws are built from 24 random bits with correctly rounded arithmetic only.
class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }

    // Restart the sequence; the same seed always gives the same draws. Any value, 0 included, is fine:
    // the seed is spread over the generator state by splitmix64.
    void Seed(uint64_t seed);

    // Raw 64 random bits; every other draw is built from these.
    uint64_t Next();

    // Whole number in [a, b). An empty range [a, a) gives a. A reversed range (b < a) counts down from a:
    // the result is in (b, a], so Range(5, 2) gives 3, 4 or 5.
    int Range(int a, int b);

    // Real number in [min(a, b), max(a, b)], both ends included; ends are expected to be finite.
    float Range(float a, float b);

    // Real number in [0, 1], both ends included.
    float Value();

    // Point uniformly distributed in the solid ball of radius 1 (length <= 1).
    Vec3 InsideUnitSphere();

private:
    uint32_t Next32() { return uint32_t(Next() >> 32); } // the high bits are the strongest
    uint64_t s_[4];
};

// The one process-wide source for gameplay randomness; the app seeds it once from --seed. Not locked:
// draw from it on the game thread only.
Random& GlobalRandom();

} // namespace rf
