#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "port/Coroutine.hpp"

namespace engine {

enum class WaitKind { None, Frame, Seconds, SecondsRealtime, FixedStep, EndOfFrame, Until };

// A timed routine: a coroutine that runs on its owner component's schedule. Start it with
// Component::StartCoroutine; its first step runs at once.
class Routine {
  public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double seconds = 0;
        std::function<bool()> until;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(port::coroutine_handle<promise_type>::from_promise(*this));
        }
        port::suspend_always initial_suspend() noexcept { return {}; }
        port::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using HandleType = port::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(HandleType h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    // Hands the coroutine over to the scheduler.
    HandleType Release() { return std::exchange(handle_, {}); }
    explicit operator bool() const { return bool(handle_); }

  private:
    HandleType handle_;
};

namespace detail {
struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0;
    std::function<bool()> until;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::HandleType h) noexcept {
        h.promise().wait = kind;
        h.promise().seconds = seconds;
        h.promise().until = std::move(until);
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

// co_await WaitForSeconds(0.3f): scaled game time; frozen at time scale 0.
inline detail::WaitAwaiter WaitForSeconds(double s) {
    return {WaitKind::Seconds, s, {}};
}
inline detail::WaitAwaiter WaitForSecondsRealtime(double s) {
    return {WaitKind::SecondsRealtime, s, {}};
}
inline detail::WaitAwaiter WaitFrame() {
    return {WaitKind::Frame, 0, {}};
}
inline detail::WaitAwaiter WaitForFixedUpdate() {
    return {WaitKind::FixedStep, 0, {}};
}
inline detail::WaitAwaiter WaitForEndOfFrame() {
    return {WaitKind::EndOfFrame, 0, {}};
}
// Checked once a frame after update; resumes the first frame the predicate holds.
inline detail::WaitAwaiter WaitUntil(std::function<bool()> p) {
    return {WaitKind::Until, 0, std::move(p)};
}

// Identifies a started routine; stale ids are harmless.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

}  // namespace engine
