/*
 * Logs exceptions that escape a routine's body, destroys coroutine frames that a Routine still
 * owns, and records in the promise when a wait ends.
 */
#include "platform/core/routine.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace by {

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        log::error(std::string("a timed routine failed: ") + e.what());
    } catch (...) {
        log::error("a timed routine failed");
    }
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

// At game_time 10.0 a wait of 1.5 stores 11.5; the frame number lets a resumer tell a later frame
// from this one.
void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    const Time& t = engine().time;
    h.promise().resume_at = t.game_time + seconds;
    h.promise().frame_suspended = t.frame;
}

} // namespace by
