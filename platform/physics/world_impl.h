#pragma once
// Inside the world: the Box2D side. Only the physics module's sources include this.
#include "platform/physics/body.h"
#include "platform/physics/collider.h"
#include "platform/physics/liquid.h"
#include "platform/physics/world.h"

#include <box2d/box2d.h>

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

namespace by::physics {

// What a collider's fixtures were built from; a difference rebuilds them.
struct ShapeKey {
    int kind = 0;
    float values[10] = {};
    std::vector<Vec2> points;
    bool operator==(const ShapeKey&) const = default;
};

// One Box2D body: a Body's object, or an object whose colliders have no body above them.
struct Owner {
    std::uint64_t id = 0;
    Handle<SceneObject> object;
    Handle<Body> body; // empty: static
    b2Body* b2 = nullptr;
    BodyType type = BodyType::static_body;
    float gravity_scale = 1, linear_damping = 0, angular_damping = 0, density = 1;
    bool freeze = false, can_sleep = true, fast = false;
    Vec2 pos;
    float rot = 0; // the pose last taken from or written to the transform
    std::vector<std::uint64_t> shapes;
    // How far (Box2D units) the body may move in a step before discrete collision could miss a wall: half
    // its thinnest shape; infinite for a particle of a liquid that does without continuous collision.
    float reach = 0;
    bool particle = false;
};

// The receivers of one side of a contact: the collider's object and, when it differs, its body's. Both
// outlive the shape (an object leaving the world takes its shapes and its body's shapes with it), so a
// plain pointer does, and the continue pass over every pair stays cheap.
struct Receiver {
    SceneObject* object = nullptr;
    std::size_t seen_components = static_cast<std::size_t>(-1);
    bool listens = false;
};

struct Shape {
    std::uint64_t id = 0;
    Handle<Collider> collider;
    Handle<SceneObject> object;
    std::uint64_t owner = 0;
    Owner* host = nullptr; // the owner itself (`owners` keeps its nodes in place)
    std::vector<b2Fixture*> fixtures;
    ShapeKey key;
    bool trigger = false;
    bool edge = false; // an EdgeCollider on a static or kinematic object
    Handle<LiquidParticle> particle;
    Receiver receivers[2];
    float friction = 0, bounce = 0;
    std::uint16_t category = 0, mask = 0;
};

struct Pair {
    std::uint64_t a = 0, b = 0; // shape ids, a < b
    Shape* shape_a = nullptr;   // the shapes themselves (a pair goes before either of them)
    Shape* shape_b = nullptr;
    std::vector<b2Contact*> contacts;
    bool trigger = false;
    long long since_step = 0;
    // A side was rebuilt and Box2D has not looked at the new fixtures yet: the next step tells whether the
    // pair still touches (it goes on) or not (it ends).
    bool held = false;
};

using PairKey = std::pair<std::uint64_t, std::uint64_t>;
inline PairKey pair_key(std::uint64_t a, std::uint64_t b) {
    return a < b ? PairKey{a, b} : PairKey{b, a};
}

struct ContactEvent {
    enum Kind { begin, end } kind;
    std::uint64_t a, b;
    bool trigger;
    Vec2 point, normal; // normal from a towards b
};

// Box2D runs in units of its own, `box_units` of ours: its fixed tolerances (a 0.1 contact margin, a 0.005
// slop, at most 2 units a step) suit shapes of 0.1 to 10 of its units, and the liquid's particles are
// 0.08 of ours. A mass is per area (k²), a force or an impulse carries one more length (k³).
inline constexpr float box_units = 4;
inline constexpr float box_momentum = box_units * box_units * box_units;
// Box2D asserts on a non-finite value and loses all precision far out; whatever a script did, it gets a
// finite value within reach.
inline float to_box(float v) {
    constexpr float reach = 1e6f;
    if (!(v > -reach)) return v != v ? 0.0f : -reach * box_units;
    return v < reach ? v * box_units : reach * box_units;
}
inline b2Vec2 to_box(Vec2 v) {
    return {to_box(v.x), to_box(v.y)};
}
inline Vec2 from_box(b2Vec2 v) {
    return {v.x / box_units, v.y / box_units};
}

// Hands a body what was asked of it before it was in the world.
struct detail::BodyAccess {
    static void entered(Body& b, b2Body& body) { flush(b, body); }
    static void flush(Body& b, b2Body& body) {
        if (b.has_pending_velocity_) {
            body.SetLinearVelocity(to_box(b.pending_velocity_));
            body.SetAngularVelocity(b.pending_angular_ * deg_to_rad);
            b.has_pending_velocity_ = false;
        }
        if (b.pending_force_.x != 0 || b.pending_force_.y != 0)
            body.ApplyForceToCenter(to_box(b.pending_force_ * (box_momentum / box_units)), true);
        if (b.pending_impulse_.x != 0 || b.pending_impulse_.y != 0)
            body.ApplyLinearImpulseToCenter(to_box(b.pending_impulse_ * (box_momentum / box_units)), true);
        b.pending_force_ = {};
        b.pending_impulse_ = {};
    }
};

struct World::Impl : b2ContactListener {
    explicit Impl(World& w, const WorldSettings& s);
    World& owner_world;
    b2World world;
    std::map<std::uint64_t, Owner> owners;
    std::unordered_map<const SceneObject*, Owner*> owner_of_object; // into `owners`, whose nodes stay put
    std::map<std::uint64_t, Shape> shapes;
    std::unordered_map<const Collider*, std::uint64_t> shape_of_collider;
    std::map<PairKey, Pair> pairs;
    std::vector<ContactEvent> events;
    std::vector<ContactEvent> delivered; // the events being delivered now
    std::vector<PairKey> held; // pairs waiting for the next step to tell (may name pairs since gone)
    std::vector<Handle<SceneObject>> dirty;     // objects whose bodies or colliders must be looked at again
    std::vector<Handle<SceneObject>> dirty_now; // the ones being looked at
    int edge_shapes = 0; // on static and kinematic objects: the liquid needs continuous collision then
    std::uint64_t next_id = 1;
    long long step_count = 0;
    bool delivering = false;
    bool allow_sleeping = true;

    // Box2D's contact callbacks, during a step or a removal.
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;

    Owner* owner_for(const Body& b);
    Owner* owner_of(const SceneObject& o);
    void process_dirty();
    void evaluate(SceneObject& x);
    void update_all();
    void write_back();
    void deliver();

    Owner& add_owner(SceneObject& object, Body* body);
    void apply_body(Owner& o, bool force);
    void remove_owner(std::uint64_t id, bool notify);
    void add_shape(Collider& c, Owner& o);
    void build_fixtures(Shape& s, Collider& c, Owner& o);
    void rebuild_shape(Shape& s, Collider& c, Owner& to);
    void settle_held();
    void measure_reach(Owner& o);
    bool needs_continuous(float step) const;
    void remove_shape(std::uint64_t id, bool notify);
    void wake_touching(b2Body* b);
    void deliver_side(Shape& self, Shape& other, int hook, Vec2 point, Vec2 normal);
};

} // namespace by::physics
