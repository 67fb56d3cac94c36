#pragma once
// PhysicsSettings: a scene's choice of gravity, solver iterations and sleeping, applied to the world
// while the component is live (the world's defaults come back when it goes).
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace by::physics {

class PhysicsSettings : public Component {
public:
    Vec2 gravity{0, -9.81f};
    int velocity_iterations = 8;
    int position_iterations = 3;
    bool allow_sleeping = true;

    void on_enable() override;
    void on_disable() override;
    static void describe(Describer<PhysicsSettings>& d);
};

} // namespace by::physics
