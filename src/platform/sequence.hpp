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
//
// A sequence may await another one, its child, which then runs in its place as if its steps were
// written inline: the child's first step runs at once, its waits are the parent's waits, and the
// parent goes on in the pass in which the child returns, before later-started sequences.
//
//   Sequence Foo::Attack() {
//       co_await Blink(2);                       // returns when the blinks are over
//       co_await Tween(1, GameClock(), Pass::EndOfFrame, [&](TweenStep s) { Fade(s.progress); });
//   }                                           // (helpers: platform/sequence_helpers.hpp)
//
// A child has no handle of its own: it ends when it returns or with its parent, whatever ends that
// one. Its host is the parent's host; a child that is another behaviour's member is not ended when
// that behaviour is destroyed, so start such a sequence on its own instead of awaiting it.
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
        // Awaiting children: the runner reads the wait above in the root's promise (its record's
        // sequence) and resumes the innermost sequence that entered it.
        promise_type* root = this;
        std::coroutine_handle<promise_type> leaf;   // root only; empty while the root itself waits
        std::coroutine_handle<promise_type> parent; // a child: the sequence awaiting it

        promise_type() = default;
        // Member coroutines receive their object first: remember it so the sequence can be ended
        // if that behaviour is destroyed while another hosts the sequence. Any other first
        // argument leaves it unset; a lambda's closure is still an incomplete type here, so the
        // test must be one that simply fails for it.
        template <class First, class... Args> promise_type(First& first, Args&...) {
            if constexpr (requires { static_cast<Behaviour*>(&first); }) codeOwner = &first;
            else if constexpr (requires { static_cast<Behaviour*>(first); }) codeOwner = first;
        }

        // A child that returns hands over to its parent in the same pass.
        struct FinalAwait {
            bool await_ready() const noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) const noexcept {
                promise_type& p = h.promise();
                if (!p.parent) return std::noop_coroutine();
                p.root->leaf = p.parent;
                return p.parent;
            }
            void await_resume() const noexcept {}
        };

        Sequence get_return_object() { return Sequence{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwait final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        // What the runner resumes when this record's wait is over.
        std::coroutine_handle<promise_type> ResumePoint() {
            return leaf ? leaf : std::coroutine_handle<promise_type>::from_promise(*this);
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    // co_await on a sequence runs it as a child (see the opening comment).
    // The awaiter lives in the parent's frame while the child runs, so the child's frame is freed
    // when it returns or, before the parent's own locals, when the parent's frame is.
    struct ChildAwait {
        Handle child;
        explicit ChildAwait(Handle c) : child(c) {}
        ChildAwait(const ChildAwait&) = delete;
        ChildAwait& operator=(const ChildAwait&) = delete;
        ~ChildAwait() {
            if (child) child.destroy();
        }
        bool await_ready() const noexcept { return !child; }
        std::coroutine_handle<> await_suspend(Handle h) const noexcept {
            promise_type& c = child.promise();
            c.parent = h;
            c.root = h.promise().root;
            return child; // its first step runs now
        }
        void await_resume() const noexcept {}
    };
    ChildAwait operator co_await() && noexcept { return ChildAwait{Release()}; }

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
// A wait entered by a child is its root's wait; the root's record resumes the child.
inline Sequence::promise_type& Waiter(Sequence::Handle h) {
    Sequence::promise_type& root = *h.promise().root;
    root.leaf = (&root == &h.promise()) ? Sequence::Handle{} : h;
    return root;
}
} // namespace detail

struct WaitGame {
    double seconds;
    explicit WaitGame(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const { detail::EnterWait(detail::Waiter(h), WaitKind::Game, seconds); }
    void await_resume() const noexcept {}
};
struct WaitReal {
    double seconds;
    explicit WaitReal(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const { detail::EnterWait(detail::Waiter(h), WaitKind::Real, seconds); }
    void await_resume() const noexcept {}
};
// Resumes in the next frame's sequence pass.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const { detail::EnterWait(detail::Waiter(h), WaitKind::Frame, 0); }
    void await_resume() const noexcept {}
};
// Resumes at the end of the frame in which it was entered.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const { detail::EnterWait(detail::Waiter(h), WaitKind::EndOfFrame, 0); }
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
