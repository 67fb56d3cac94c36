#pragma once
// The liquid nozzle: turns towards the touch and pours while the pointer is held, faster the farther
// the touch.
#include "platform/core/engine.h"

namespace by::physics {
class LiquidSpawner;
}

namespace by::game {

class TransformToMouseDirection : public Component {
public:
    Handle<physics::LiquidSpawner> w2;
    Vec3 dir; // from the touch to the nozzle

    static constexpr float min_speed = 7;
    static constexpr float max_speed = 25;

    void on_start() override;
    void on_frame() override;
    static void describe(Describer<TransformToMouseDirection>&) {}
};

} // namespace by::game
