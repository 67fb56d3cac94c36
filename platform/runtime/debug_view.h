#pragma once
// The debug view (--debug-view, or the F3 key): every live collider outlined in the colour of its kind
// (solid green, trigger yellow, sensor cyan: a collider that touches nothing and only takes presses),
// each body's centre white when awake and blue when asleep, the liquid's particles as dots, and the
// frame time. Drawn in the window and in headless shots.
#include "platform/core/engine.h"

#include <chrono>

namespace by::runtime {

class DebugView : public System {
public:
    DebugView(Engine& engine, bool on);
    ~DebugView() override;
    DebugView(const DebugView&) = delete;
    DebugView& operator=(const DebugView&) = delete;

    bool on() const { return on_; }
    void latch_input() override;
    void end_frame() override;

private:
    using Clock = std::chrono::steady_clock;
    Engine& engine_;
    bool on_;
    int overlay_ = 0;
    int layer_ = 0;
    Clock::time_point frame_start_{};
    double work_ms_ = 0;
};

} // namespace by::runtime
