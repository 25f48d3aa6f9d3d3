#pragma once
// Timed sequences on C++20 coroutines.
//
//   engine::Routine Blink(Lamp* self) {
//       while (true) {
//           co_await engine::WaitSeconds{0.5};   // scaled game clock
//           self->Toggle();
//       }
//   }
//   component.StartRoutine(Blink(this));
//
// A routine runs at once until its first wait; the frame loop resumes it after
// the Update phase of a later frame, never of the frame in which it waited.
//   NextFrame{}           the next frame
//   WaitSeconds{s}        the first frame whose game time reached the start of the wait + s
//   WaitRealSeconds{s}    the same on the real clock (runs while TimeScale is 0)
//   WaitUntil{pred}       the first frame on which pred() is true
//   WaitWhile{pred}       the first frame on which pred() is false
//   co_await Other(...)   runs a nested routine to its end
// A routine stops when it is stopped (by handle, by name, or all of its owner's),
// or when its owner's object is deactivated or destroyed. Stopping destroys the
// coroutine frames, so their locals are destroyed too.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

namespace detail {
struct RoutineTask;
}

class Routine {
public:
    struct promise_type {
        detail::RoutineTask* task = nullptr;
        std::coroutine_handle<> continuation;
        std::exception_ptr exception;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto next = h.promise().continuation;
                return next ? next : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Routine() { Destroy(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    bool Done() const { return !handle_ || handle_.done(); }
    Handle GetHandle() const { return handle_; }

    // Awaiting a routine runs it as a nested part of the awaiting one.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept {
            child.promise().task = parent.promise().task;
            child.promise().continuation = parent;
            return child;
        }
        void await_resume() const {
            if (child && child.promise().exception) std::rethrow_exception(child.promise().exception);
        }
    };
    Awaiter operator co_await() const& noexcept { return Awaiter{handle_}; }

private:
    void Destroy() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// Identifies a started routine; zero means none.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

namespace detail {
enum class WaitKind { None, NextFrame, GameSeconds, RealSeconds, Until, While };

// What a suspended routine waits for; filled by the awaitables below.
struct RoutineWait {
    WaitKind kind = WaitKind::None;
    double until = 0;
    std::function<bool()> predicate;
};

// Records the wait of the innermost suspended coroutine in its task.
void SuspendOn(Routine::Handle h, RoutineWait wait);
}  // namespace detail

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SuspendOn(h, {detail::WaitKind::NextFrame, 0, {}}); }
    void await_resume() const noexcept {}
};

struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitRealSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SuspendOn(h, {detail::WaitKind::Until, 0, predicate}); }
    void await_resume() const noexcept {}
};

struct WaitWhile {
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SuspendOn(h, {detail::WaitKind::While, 0, predicate}); }
    void await_resume() const noexcept {}
};

}  // namespace engine
