// Waiting routines: C++20 coroutines that a component starts and its scene runs once per frame,
// after the late frame ticks. A routine waits seconds of game time (scaled, so none pass at time
// scale 0) or one frame:
//     Routine LoadingScreen::load() { co_await wait_seconds(0.05); ...; co_await next_frame(); }
// Write routines as member functions or free functions taking what they need by pointer: a lambda
// coroutine's captures die with the lambda. A routine ends with its scene, its component, or when
// its component's object leaves the active hierarchy.
#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace splitrace::platform {

struct WaitSeconds {
    double seconds;
};
struct NextFrame {};

inline WaitSeconds wait_seconds(double seconds) { return {seconds}; }
inline NextFrame next_frame() { return {}; }

class Routine {
public:
    struct promise_type {
        enum class Wait { None, Frame, Seconds };
        Wait wait = Wait::None;
        double wait_seconds = 0.0;
        std::exception_ptr failure;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { failure = std::current_exception(); }

        std::suspend_always await_transform(WaitSeconds w) {
            wait = Wait::Seconds;
            wait_seconds = w.seconds;
            return {};
        }
        std::suspend_always await_transform(NextFrame) {
            wait = Wait::Frame;
            return {};
        }
    };

    Routine() = default;
    explicit Routine(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Routine() { reset(); }

    bool done() const { return !handle_ || handle_.done(); }
    promise_type& promise() const { return handle_.promise(); }
    // Runs to the next wait; a routine's uncaught exception comes out here.
    void resume() {
        if (done()) return;
        handle_.promise().wait = promise_type::Wait::None;
        handle_.resume();
        if (auto failure = std::exchange(handle_.promise().failure, nullptr)) std::rethrow_exception(failure);
    }

private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    std::coroutine_handle<promise_type> handle_;
};

}  // namespace splitrace::platform
