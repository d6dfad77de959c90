// xoshiro256** generator, splitmix64 seeding, and the draws built on them.
#include "platform/random.hpp"

#include <cmath>

namespace rf {
namespace {

uint64_t SplitMix64(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

} // namespace

void Random::Seed(uint64_t seed) {
    // splitmix64 never yields four zero words in a row, so the all-zero dead state cannot occur.
    uint64_t state = seed;
    for (uint64_t& word : s_) word = SplitMix64(state);
}

uint64_t Random::Next() {
    const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
}

int Random::Range(int a, int b) {
    if (a == b) return a;
    const bool down = b < a;
    // Span fits in 32 bits even for Range(INT_MIN, INT_MAX); work in 64 bits so nothing overflows.
    const uint32_t span = uint32_t(down ? int64_t(a) - int64_t(b) : int64_t(b) - int64_t(a));

    // Lemire's multiply-and-reject: unbiased, and usually a single draw.
    uint64_t m = uint64_t(Next32()) * span;
    if (uint32_t(m) < span) {
        const uint32_t threshold = uint32_t(-span) % span;
        while (uint32_t(m) < threshold) m = uint64_t(Next32()) * span;
    }
    const int64_t offset = int64_t(m >> 32);
    return int(down ? int64_t(a) - offset : int64_t(a) + offset);
}

float Random::Range(float a, float b) {
    const float lo = a < b ? a : b;
    const float hi = a < b ? b : a;
    // Double keeps hi - lo from overflowing; std::fma is one correctly rounded step, so compilers that
    // fuse multiply-adds and those that do not still agree on every bit.
    const double span = double(hi) - double(lo);
    const float r = float(std::fma(span, double(Value()), double(lo)));
    return r < lo ? lo : (r > hi ? hi : r);
}

float Random::Value() {
    // 24 bits fill a float mantissa exactly; dividing by 2^24 - 1 makes 1 reachable.
    return float(Next() >> 40) / 16777215.0f;
}

Vec3 Random::InsideUnitSphere() {
    for (;;) {
        // 2v - 1 rounds once whether or not it is fused, and float squares are exact in double, so the
        // accept test (and with it the rest of the sequence) is identical on every platform.
        const float x = Value() * 2.0f - 1.0f;
        const float y = Value() * 2.0f - 1.0f;
        const float z = Value() * 2.0f - 1.0f;
        const double len2 = double(x) * x + double(y) * y + double(z) * z;
        if (len2 <= 1.0) return Vec3(x, y, z);
    }
}

Random& GlobalRandom() {
    static Random instance;
    return instance;
}

} // namespace rf
