// Sequences: routines that wait between their steps, written as C++20 coroutines.
//
//   Sequence Foo::Blink(int times) {          // take arguments by value
//       for (int i = 0; i < times; ++i) {
//           light->SetActive(true);
//           co_await WaitGame(0.2f);         // game time: stretches with the time scale, stops at 0
//           light->SetActive(false);
//           co_await EndOfFrame();
//       }
//   }
//   SeqHandle h = StartSequence(Blink(3));   // the first step runs before StartSequence returns
//
// A sequence belongs to the behaviour it was started on (its host). It ends when it returns,
// when stopped by its handle or by the host's StopAllSequences, when the host's object becomes
// inactive in the hierarchy, and when the scene goes. Stopping frees the coroutine frame only
// once it is suspended, so a sequence may stop itself.
#pragma once

#include "platform/object.hpp"

#include <coroutine>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace rf {

class Behaviour;
struct LoadOp;

enum class WaitKind : uint8_t { None, Game, Real, Frame, EndOfFrame, Load };

class Sequence {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double wakeAt = 0;
        uint64_t enteredFrame = 0;
        uint64_t stamp = 0;
        std::shared_ptr<LoadOp> load;
        Behaviour* codeOwner = nullptr; // the behaviour whose member the sequence is, if any

        promise_type() = default;
        // Member coroutines receive their object first: remember it so the sequence can be ended
        // if that behaviour is destroyed while another hosts the sequence. Any other first
        // argument leaves it unset; a lambda's closure is still an incomplete type here, so the
        // test must be one that simply fails for it.
        template <class First, class... Args> promise_type(First& first, Args&...) {
            if constexpr (requires { static_cast<Behaviour*>(&first); }) codeOwner = &first;
            else if constexpr (requires { static_cast<Behaviour*>(first); }) codeOwner = first;
        }

        Sequence get_return_object() { return Sequence{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            Reset();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { Reset(); }

    Handle Release() {
        Handle h = h_;
        h_ = {};
        return h;
    }
    explicit operator bool() const { return bool(h_); }

private:
    void Reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

// Weak handle of a running sequence.
struct SeqHandle {
    uint64_t id = 0;
    bool Running() const;
    void Stop();
    explicit operator bool() const { return Running(); }
};

namespace detail {
void EnterWait(Sequence::promise_type& p, WaitKind kind, double amount);
}

struct WaitGame {
    double seconds;
    explicit WaitGame(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const { detail::EnterWait(h.promise(), WaitKind::Game, seconds); }
    void await_resume() const noexcept {}
};
struct WaitReal {
    double seconds;
    explicit WaitReal(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const { detail::EnterWait(h.promise(), WaitKind::Real, seconds); }
    void await_resume() const noexcept {}
};
// Resumes in the next frame's sequence pass.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const { detail::EnterWait(h.promise(), WaitKind::Frame, 0); }
    void await_resume() const noexcept {}
};
// Resumes at the end of the frame in which it was entered.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const { detail::EnterWait(h.promise(), WaitKind::EndOfFrame, 0); }
    void await_resume() const noexcept {}
};
// Resumes once the background scene load is done (with activation held back, that is never
// before the switch, so such a sequence simply ends with its scene).
struct WaitLoad {
    std::shared_ptr<LoadOp> op;
    explicit WaitLoad(std::shared_ptr<LoadOp> o) : op(std::move(o)) {}
    bool await_ready() const noexcept;
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

} // namespace rf
