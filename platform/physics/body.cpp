/*
 * Passes velocity, force and sleep calls on to the Box2D body that the current world keeps for
 * this component, or holds velocities, forces and impulses in pending fields while there is none.
 * The Box2D body is looked up afresh at each call, so no pointer to it is stored here. Lengths and
 * angles are converted on the way in and out, as Box2D uses its own length scale and radians.
 * Enabling, disabling and destroying only report the object to the world.
 */
#include "platform/physics/body.h"

#include "platform/core/registry.h"

#include "platform/physics/world_impl.h"

namespace by::physics {

namespace {
b2Body* b2_of(const Body& b) {
    World* w = current_world();
    if (!w) return nullptr;
    Owner* o = w->impl().owner_for(b);
    return o ? o->b2 : nullptr;
}
} // namespace

bool Body::in_world() const {
    return b2_of(*this) != nullptr;
}

Vec2 Body::velocity() const {
    if (b2Body* b = b2_of(*this)) return from_box(b->GetLinearVelocity());
    return has_pending_velocity_ ? pending_velocity_ : Vec2{};
}

void Body::set_velocity(Vec2 v) {
    if (b2Body* b = b2_of(*this)) {
        b->SetLinearVelocity(to_box(v));
        // Zero leaves a sleeping body asleep; other values must wake it or the motion would not
        // start.
        if (v.x != 0 || v.y != 0) b->SetAwake(true);
        return;
    }
    // One flag covers both velocities, so the first setter zeroes the other half; otherwise a
    // leftover value would count as pending too.
    if (!has_pending_velocity_) pending_angular_ = 0;
    pending_velocity_ = v;
    has_pending_velocity_ = true;
}

float Body::angular_velocity() const {
    if (b2Body* b = b2_of(*this)) return b->GetAngularVelocity() / deg_to_rad;
    return has_pending_velocity_ ? pending_angular_ : 0;
}

void Body::set_angular_velocity(float degrees_per_second) {
    if (b2Body* b = b2_of(*this)) {
        b->SetAngularVelocity(degrees_per_second * deg_to_rad);
        if (degrees_per_second != 0) b->SetAwake(true);
        return;
    }
    if (!has_pending_velocity_) pending_velocity_ = {};
    pending_angular_ = degrees_per_second;
    has_pending_velocity_ = true;
}

void Body::add_force(Vec2 f) {
    if (b2Body* b = b2_of(*this))
        b->ApplyForceToCenter(to_box(f * (box_momentum / box_units)), true);
    else
        pending_force_ = pending_force_ + f;
}

void Body::add_impulse(Vec2 i) {
    if (b2Body* b = b2_of(*this))
        b->ApplyLinearImpulseToCenter(to_box(i * (box_momentum / box_units)), true);
    else
        pending_impulse_ = pending_impulse_ + i;
}

void Body::wake_up() {
    if (b2Body* b = b2_of(*this)) b->SetAwake(true);
}

void Body::sleep() {
    // Box2D also zeroes the velocities of a body put to sleep, so velocity() reads zero
    // afterwards.
    if (b2Body* b = b2_of(*this)) b->SetAwake(false);
}

bool Body::is_awake() const {
    b2Body* b = b2_of(*this);
    return b && b->IsAwake();
}

float Body::mass() const {
    b2Body* b = b2_of(*this);
    // Area grows with the square of the length factor, hence the double division: were box_units
    // 2, a Box2D mass of 4 would read as 1.
    return b ? b->GetMass() / (box_units * box_units) : 0;
}

void Body::on_enable() {
    if (World* w = current_world()) w->structure_changed(object());
}
void Body::on_disable() {
    if (World* w = current_world()) w->structure_changed(object());
}
void Body::on_destroy() {
    if (World* w = current_world()) w->structure_changed(object());
}

void Body::describe_state(nlohmann::ordered_json& out) const {
    out["body"] = EnumNames::name_of(body_type);
    const Vec2 v = velocity();
    out["velocity"] = {v.x, v.y};
    out["awake"] = is_awake();
}

void Body::describe(Describer<Body>& d) {
    d.field("body_type", &Body::body_type)
        .field("gravity_scale", &Body::gravity_scale)
        .field("density", &Body::density)
        .field("linear_damping", &Body::linear_damping)
        .field("angular_damping", &Body::angular_damping)
        .field("freeze_rotation", &Body::freeze_rotation)
        .field("can_sleep", &Body::can_sleep)
        .field("fast_moving", &Body::fast_moving);
}

} // namespace by::physics
