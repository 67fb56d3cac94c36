/*
 * Copies a component's fields into the current world on enable and puts default values back on
 * disable; without a world both do nothing.
 */
#include "platform/physics/settings.h"

#include "platform/core/registry.h"

#include "platform/physics/world.h"

namespace by::physics {

void PhysicsSettings::on_enable() {
    if (World* w = current_world()) {
        w->set_gravity(gravity);
        w->set_iterations(velocity_iterations, position_iterations);
        w->set_allow_sleeping(allow_sleeping);
    }
}

void PhysicsSettings::on_disable() {
    if (World* w = current_world()) {
        // The values come from a default-constructed WorldSettings, not from what the world held
        // before the component was enabled.
        const WorldSettings d;
        w->set_gravity(d.gravity);
        w->set_iterations(d.velocity_iterations, d.position_iterations);
        w->set_allow_sleeping(d.allow_sleeping);
    }
}

void PhysicsSettings::describe(Describer<PhysicsSettings>& d) {
    d.field("gravity", &PhysicsSettings::gravity)
        .field("velocity_iterations", &PhysicsSettings::velocity_iterations)
        .field("position_iterations", &PhysicsSettings::position_iterations)
        .field("allow_sleeping", &PhysicsSettings::allow_sleeping);
}

} // namespace by::physics
