/*
 * Emits liquid drops as scene objects with a body, a circle and a particle component, and reuses
 * those whose is_active has been cleared. Each physics step first checks whether the liquid has
 * come to rest, then turns accumulated credit into new drops while a round lasts and the cap
 * allows. A pool instead lays out its drops as one block at start. Both ways end in emit_one,
 * which keeps the three run_ lists parallel: one index means the same drop in each.
 */
#include "platform/physics/liquid.h"

#include "platform/physics/body.h"
#include "platform/physics/collider.h"
#include "platform/physics/liquid_draw.h"
#include "platform/physics/world.h"
#include "platform/physics/world_impl.h"

#include "platform/core/engine.h"
#include "platform/core/registry.h"

#include <algorithm>
#include <cmath>

namespace by::physics {

std::vector<Handle<LiquidSpawner>>& live_spawners() {
    static std::vector<Handle<LiquidSpawner>> list;
    return list;
}

namespace {
void forget(const LiquidSpawner* s) {
    // Sweeps out dead handles as well, since objects destroyed without their hooks never remove
    // themselves.
    std::erase_if(live_spawners(), [s](const Handle<LiquidSpawner>& h) { return !h || h.get() == s; });
}
} // namespace

void LiquidSpawner::on_enable() {
    // Removing first prevents a double entry and moves a re-enabled spawner to the end of the
    // order.
    forget(this);
    live_spawners().push_back(this);
}

void LiquidSpawner::on_disable() {
    forget(this);
}

LiquidSpawner* LiquidParticle::spawner() const {
    // Null once the spawner is gone, so callers must check.
    return dynamic_cast<LiquidSpawner*>(spawner_.get());
}

void LiquidParticle::describe_state(nlohmann::ordered_json& out) const {
    out["is_active"] = is_active;
}

void LiquidParticle::describe(Describer<LiquidParticle>& d) {
    d.field("is_active", &LiquidParticle::is_active);
}

void LiquidSpawner::Spawn(int count) {
    // A count of zero or less leaves the round under way untouched.
    if (count <= 0) return;
    is_spawning = true;
    stop_loop = false;
    run_.round_count = count;
    run_.left_in_round = count;
    run_.credit = 1; // the first particle leaves at once
}

void LiquidSpawner::StopSpawning() {
    is_spawning = false;
    stop_loop = true;
    // Drops the rest of the round; round_count stays, so setting is_spawning again later repeats
    // the same size.
    run_.left_in_round = 0;
}

int LiquidSpawner::live_count() const {
    return static_cast<int>(
        std::count_if(run_.parts.begin(), run_.parts.end(), [](const Handle<LiquidParticle>& h) {
            // A drop that is active but whose object is switched off in the scene is counted
            // neither here nor in pooled_count().
            return h && h->is_active && h->object().active_in_scene();
        }));
}

int LiquidSpawner::pooled_count() const {
    return static_cast<int>(
        std::count_if(run_.parts.begin(), run_.parts.end(),
                      [](const Handle<LiquidParticle>& h) { return h && !h->is_active; }));
}

void LiquidSpawner::on_start() {
    if (is_pool) {
        emit_block(default_count);
    } else if (is_spawning && run_.round_count == 0) { // authored as spawning
        Spawn(default_count);
    }
}

void LiquidSpawner::settle() {
    World* world = current_world();
    if (!world) return;
    bool awake = false;
    // Converted once to Box2D's scale and squared, so that the loop compares raw velocities
    // without a root.
    const float limit = settle_speed * box_units, limit2 = limit * limit;
    for (std::size_t i = 0; i < run_.particles.size(); ++i) {
        LiquidParticle* p = run_.parts[i].get();
        if (!p || !p->is_active || !p->object().active_in_scene()) continue;
        // Box2D's own body: one look-up a drop at every step, not one for each question to its Body.
        const Owner* o = world->impl().owner_of(p->object());
        if (!o || !o->b2->IsAwake()) continue;
        awake = true;
        const b2Vec2 v = o->b2->GetLinearVelocity();
        if (v.x * v.x + v.y * v.y > limit2) {
            // One fast drop is enough to restart the wait for the whole liquid.
            run_.still_for = 0;
            return;
        }
    }
    // With every drop asleep there is nothing to settle, and the timer stands still.
    if (!awake) return;
    run_.still_for += engine().time.delta;
    // The small margin absorbs rounding in the sum of steps, which could otherwise cost one step
    // more.
    if (run_.still_for + 1e-9 < settle_time) return;
    // All go to sleep together, because Box2D wakes a sleeping body that touches an awake one: a
    // drop put to sleep alone would be roused by its neighbours.
    for (std::size_t i = 0; i < run_.particles.size(); ++i)
        if (auto* b = static_cast<Body*>(run_.bodies[i].get());
            b && run_.parts[i] && run_.parts[i]->is_active)
            b->sleep();
    run_.still_for = 0;
}

void LiquidSpawner::on_physics_step() {
    if (settle_time > 0) settle();
    if (!is_spawning) return;
    // Keeps the rest timer from building up while drops are still being added.
    run_.still_for = 0;
    // Covers is_spawning being set directly, without Spawn(): no round size exists then, so
    // default_count is used.
    if (run_.left_in_round <= 0) run_.left_in_round = run_.round_count > 0 ? run_.round_count : default_count;
    const float r = object().rotation() * deg_to_rad;
    // At a rotation of 90 degrees, up is (-1, 0) and across is (0, 1).
    const Vec2 up{-std::sin(r), std::cos(r)}, across{std::cos(r), std::sin(r)};
    const Vec2 at = object().position().xy();
    int live = live_count();
    while (run_.credit >= 1 && run_.left_in_round > 0 && live < max_particles) {
        // A low-discrepancy walk across the nozzle: an even, repeatable stream.
        const float u = static_cast<float>(std::fmod(run_.emitted * 0.6180339887, 1.0)) - 0.5f;
        emit_one(at + across * (u * width), up * speed);
        ++live;
        run_.credit -= 1;
        --run_.left_in_round;
    }
    // Credit carries fractions over: at 20 a second and steps of 0.02 s, each step adds 0.4. The
    // limit stops a wait at the cap from saving up a burst; here credit never exceeds 1.4.
    run_.credit = std::min(run_.credit + rate * engine().time.delta, 1.0 + rate * engine().time.delta);
    // Rounds end by count and not by time, so one held up at the cap stays open until its last
    // drop is out.
    if (run_.left_in_round == 0) {
        if (stop_loop)
            is_spawning = false;
        else
            run_.left_in_round = run_.round_count;
    }
}

void LiquidSpawner::emit_block(int count) {
    const float step = particle_radius * 2.05f;
    // At least one column, even if the width is less than a drop: radius 0.08 gives a step of
    // 0.164, so width 1 holds 6 columns and width 0.1 still gets 1.
    const int columns = std::max(1, static_cast<int>(width / step));
    const float r = object().rotation() * deg_to_rad;
    const Vec2 up{-std::sin(r), std::cos(r)}, across{std::cos(r), std::sin(r)};
    const Vec2 origin = object().position().xy();
    int live = live_count();
    for (int i = 0; i < count && live < max_particles; ++i, ++live) {
        const int row = i / columns, col = i % columns;
        // Odd rows shift by half a step: the block packs as the liquid would, touching but not overlapping.
        const float x = (static_cast<float>(col) - (columns - 1) * 0.5f + (row % 2) * 0.5f) * step;
        // Half a step sideways and 0.866 of a step up are one full step apart (0.25 + 0.75 = 1),
        // so neighbours in adjoining rows keep the same gap as those within a row.
        const float y = static_cast<float>(row) * step * 0.8660254f;
        emit_one(origin + across * x + up * y, up * speed);
    }
}

// Returns the oldest pooled drop, or null. It stays in the pool until the caller sets is_active;
// otherwise the next call would return it again.
SceneObject* LiquidSpawner::take_from_pool() {
    for (auto& h : run_.parts)
        if (h && !h->is_active) return &h->object();
    return nullptr;
}

void LiquidSpawner::emit_one(Vec2 at, Vec2 velocity) {
    ++run_.emitted;
    const float z = object().position().z;
    SceneObject* o = take_from_pool();
    if (o) {
        // Only position, activity and velocity are renewed; a reused drop keeps the radius,
        // density and filters it was made with.
        o->set_position({at.x, at.y, z});
        o->get<LiquidParticle>()->is_active = true;
        if (World* w = current_world()) w->structure_changed(*o);
    } else {
        // Entries of destroyed drops are cleared before the lists grow. Walking backwards keeps
        // the indices still to visit valid, and all three lists lose the same index.
        for (std::size_t i = run_.particles.size(); i-- > 0;)
            if (!run_.particles[i]) {
                run_.particles.erase(run_.particles.begin() + static_cast<long>(i));
                run_.parts.erase(run_.parts.begin() + static_cast<long>(i));
                run_.bodies.erase(run_.bodies.begin() + static_cast<long>(i));
            }
        // Created beside the spawner and not under it, so drops do not follow its movement, and
        // on_destroy() has to remove them itself.
        o = engine().create_object("LiquidParticle", object().parent());
        o->tag = liquid_tag;
        o->set_position({at.x, at.y, z});
        auto* body = o->add<Body>();
        body->gravity_scale = gravity_scale;
        body->density = density;
        body->freeze_rotation = true;
        auto* circle = o->add<CircleCollider>();
        circle->radius = particle_radius;
        circle->friction = friction;
        circle->bounce = bounce;
        circle->category = category;
        circle->mask = mask;
        auto* part = o->add<LiquidParticle>();
        part->spawner_ = this;
        run_.particles.push_back(o);
        run_.parts.push_back(part);
        run_.bodies.push_back(body);
    }
    // Serves new and reused drops alike: if the body is not in the world yet, set_velocity() keeps
    // the value as pending.
    o->get<Body>()->set_velocity(velocity);
}

void LiquidSpawner::on_destroy() {
    forget(this);
    // The liquid goes with its spawner.
    for (auto& h : run_.particles)
        if (SceneObject* o = h.get()) engine().destroy(o);
    run_.particles.clear();
    run_.parts.clear();
    run_.bodies.clear();
    forget_liquid_canvas(*this);
}

void LiquidSpawner::describe_state(nlohmann::ordered_json& out) const {
    out["spawning"] = is_spawning;
    out["live"] = live_count();
    out["pooled"] = pooled_count();
}

void LiquidSpawner::describe(Describer<LiquidSpawner>& d) {
    d.field("speed", &LiquidSpawner::speed)
        .field("is_spawning", &LiquidSpawner::is_spawning)
        .field("default_count", &LiquidSpawner::default_count)
        .field("stop_loop", &LiquidSpawner::stop_loop)
        .field("is_pool", &LiquidSpawner::is_pool)
        .field("rate", &LiquidSpawner::rate)
        .field("width", &LiquidSpawner::width)
        .field("particle_radius", &LiquidSpawner::particle_radius)
        .field("gravity_scale", &LiquidSpawner::gravity_scale)
        .field("density", &LiquidSpawner::density)
        .field("friction", &LiquidSpawner::friction)
        .field("bounce", &LiquidSpawner::bounce)
        .field("category", &LiquidSpawner::category)
        .field("mask", &LiquidSpawner::mask)
        .field("max_particles", &LiquidSpawner::max_particles)
        .field("color", &LiquidSpawner::color)
        .field("blob_scale", &LiquidSpawner::blob_scale)
        .field("settle_speed", &LiquidSpawner::settle_speed)
        .field("settle_time", &LiquidSpawner::settle_time)
        .field("continuous", &LiquidSpawner::continuous)
        .op("Spawn", &LiquidSpawner::Spawn)
        .op("StartSpawning", &LiquidSpawner::StartSpawning)
        .op("StopSpawning", &LiquidSpawner::StopSpawning);
}

} // namespace by::physics
