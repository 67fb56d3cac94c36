#pragma once
// Timed routines: C++20 coroutines started on a component that wait in seconds of game time.
#include <coroutine>
#include <exception>

namespace by {

class Routine {
public:
    struct promise_type {
        double resume_at = 0;          // game time at which the wait is over
        long long frame_suspended = 0; // a wait always lasts at least until the next frame
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        // The body runs at once up to its first wait, as the caller expects of "start".
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // Hands the coroutine frame to the scheduler.
    Handle release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }

private:
    Handle handle_ = nullptr;
};

// `co_await wait_seconds(s)`: resumes once `s` seconds of game time have passed, never in the same frame.
// A wait of 0 resumes in the next frame.
struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
inline WaitSeconds wait_seconds(double seconds) {
    return {seconds};
}

} // namespace by
