// The clip parser on any text. An accepted clip keeps the promises the player relies on (keys in
// time order, events sorted and inside the clip, a looping clip longer than zero) and samples to
// finite values.
#include "fuzz_support.hpp"
#include "platform/animation.hpp"

#include <cfloat>
#include <cmath>

namespace {

bool Finite(const rf::Vec4& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}
// Keys small enough that blending two of them cannot overflow a float.
bool Modest(const rf::Vec4& v) {
    constexpr float kBig = 1e30f;
    return Finite(v) && std::fabs(v.x) < kBig && std::fabs(v.y) < kBig && std::fabs(v.z) < kBig &&
           std::fabs(v.w) < kBig;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::optional<rf::AnimClip> clip = rf::ParseClip(text, "fuzz.clip.json", error);
    if (!clip) {
        if (error.empty()) rf::fuzz::Broken("refused a clip without saying why");
        return 0;
    }
    if (!(clip->length >= 0) || !std::isfinite(clip->length)) rf::fuzz::Broken("a clip length that is not a length");
    if (clip->loop && !(clip->length > 0)) rf::fuzz::Broken("a looping clip of length zero");
    for (const rf::AnimTrack& t : clip->tracks) {
        if (t.keys.empty()) rf::fuzz::Broken("a track without keys");
        for (size_t i = 1; i < t.keys.size(); ++i)
            if (t.keys[i].time < t.keys[i - 1].time) rf::fuzz::Broken("track keys out of order");
        bool finiteKeys = true;
        for (const rf::AnimKey& k : t.keys) finiteKeys = finiteKeys && std::isfinite(k.time) && Modest(k.value);
        for (float s : {-1.0f, 0.0f, 0.25f, 0.5f, 1.0f, 1e9f, clip->length}) {
            const rf::Vec4 v = t.Sample(s);
            if (finiteKeys && !Finite(v)) rf::fuzz::Broken("finite keys sampled to a non-finite value");
        }
    }
    for (size_t i = 0; i < clip->events.size(); ++i) {
        const rf::AnimEvent& e = clip->events[i];
        if (!(e.time >= 0 && e.time <= clip->length)) rf::fuzz::Broken("an event outside the clip");
        if (i > 0 && e.time < clip->events[i - 1].time) rf::fuzz::Broken("events out of order");
    }
    for (double p : {0.0, 0.5, 1.0, 3.75, 1e7}) {
        const float t = clip->LocalTime(p);
        if (!std::isfinite(t) || t < 0 || t > clip->length) rf::fuzz::Broken("local time outside the clip");
    }
    return 0;
}
