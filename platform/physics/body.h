#pragma once
// Body: makes its object a physics body. Colliders on the object and on its children (down to the next
// body) are its shapes; an object with colliders and no body is static.
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace by::physics {

namespace detail {
struct BodyAccess;
}

enum class BodyType { dynamic, kinematic, static_body };

class Body : public Component {
public:
    BodyType body_type = BodyType::dynamic;
    float gravity_scale = 1;
    float density = 1; // mass per unit area of every shape of the body
    float linear_damping = 0;
    float angular_damping = 0.05f;
    bool freeze_rotation = false;
    bool can_sleep = true;    // a resting body stops being simulated until something touches it
    bool fast_moving = false; // continuous collision against other moving bodies (missiles)

    // Velocity in world units per second; angular velocity in degrees per second. Set before the body
    // is in the world (on a spawn), they apply when it enters.
    Vec2 velocity() const;
    void set_velocity(Vec2 v);
    float angular_velocity() const;
    void set_angular_velocity(float degrees_per_second);
    // Force (per second, applied over the next step) and impulse at the body's centre of mass.
    void add_force(Vec2 force);
    void add_impulse(Vec2 impulse);
    void wake_up();
    // Stops simulating the body until something awake touches it or it is moved.
    void sleep();
    bool is_awake() const;
    bool in_world() const;
    float mass() const;

    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;
    void describe_state(nlohmann::ordered_json& out) const override;
    static void describe(Describer<Body>& d);

private:
    friend struct detail::BodyAccess;
    Vec2 pending_velocity_;
    float pending_angular_ = 0;
    bool has_pending_velocity_ = false;
    Vec2 pending_force_;
    Vec2 pending_impulse_;
};

} // namespace by::physics
