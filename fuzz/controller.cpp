// The controller parser on any text, clip files named in it read from the game's animation
// folder. An accepted controller is played for a few frames with every parameter poked, so the
// runtime meets whatever the parser let through.
#include "fuzz_support.hpp"
#include "platform/animation.hpp"

#include <memory>

namespace {

// Checks the entry, transition and condition indices of an accepted controller, then steps a
// runtime through seven frames and a restart. The index checks come first, so a bad index is
// reported as the parser's and not met inside the runtime. NullSink drops the values and events it
// receives and checks only the track number. Broken aborts, so each step can rely on the checks
// before it.
struct NullSink : rf::AnimSink {
    void Write(const rf::AnimClip& clip, size_t track, const rf::Vec4&) override {
        if (track >= clip.tracks.size()) rf::fuzz::Broken("a write for a track its clip does not have");
    }
    void Event(const std::string&, const rf::Value&) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::optional<rf::AnimController> c =
        rf::ParseController(text, "fuzz.controller.json", RINGFIRE_FUZZ_DATA_DIR "/anim", error);
    if (!c) {
        if (error.empty()) rf::fuzz::Broken("refused a controller without saying why");
        return 0;
    }
    const int states = int(c->states.size());
    if (states == 0 || c->entry < 0 || c->entry >= states) rf::fuzz::Broken("an entry state that is not a state");
    for (const rf::AnimTransition& t : c->transitions) {
        if (t.to < 0 || t.to >= states) rf::fuzz::Broken("a transition to a missing state");
        // kAnyState stands in place of a source index, so it is exempt from the range check; a
        // target has no such exception.
        if (t.from != rf::AnimTransition::kAnyState && (t.from < 0 || t.from >= states))
            rf::fuzz::Broken("a transition from a missing state");
        for (const rf::AnimCondition& k : t.conditions)
            if (k.parameter < 0 || k.parameter >= int(c->parameters.size()))
                rf::fuzz::Broken("a condition on a missing parameter");
    }

    // The controller is moved out of c here, so everything below reads it through shared.
    auto shared = std::make_shared<const rf::AnimController>(std::move(*c));
    rf::AnimatorRuntime run(shared);
    NullSink sink;
    int frame = 0;
    // Zero steps, ordinary frames and jumps of up to 100 seconds, mixed so that long steps follow
    // short ones.
    for (float dt : {0.0f, 0.016f, 0.5f, 0.0f, 2.0f, 0.016f, 100.0f}) {
        for (const rf::AnimParameter& p : shared->parameters) {
            switch (p.kind) {
            case rf::AnimParamKind::Bool: run.SetBool(p.name, frame % 2 == 0); break;
            // Over frames 0 to 6 this gives -2 to 4, and the float below -2.5 to 3.5, so both take
            // negative and positive values.
            case rf::AnimParamKind::Int: run.SetInt(p.name, frame - 2); break;
            case rf::AnimParamKind::Float: run.SetFloat(p.name, float(frame) - 2.5f); break;
            case rf::AnimParamKind::Trigger: run.SetTrigger(p.name); break;
            }
        }
        run.Update(dt, sink);
        // CurrentState is looked up again by FindState, where a negative result means no such
        // state.
        if (shared->FindState(run.CurrentState()) < 0) rf::fuzz::Broken("the runtime left the state machine");
        ++frame;
    }
    run.Restart();
    run.Update(0.016f, sink);
    return 0;
}
