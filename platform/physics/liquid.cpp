#include "liquid.h"

#include "body.h"
#include "collider.h"
#include "liquid_draw.h"
#include "world.h"

#include "core/engine.h"

#include <algorithm>
#include <cmath>

namespace by::physics {
namespace {

bool in_liquid(const SceneObject& o) {
    const LiquidParticle* p = o.get<LiquidParticle>();
    return p && p->is_active && o.active_in_scene();
}

} // namespace

LiquidSpawner* LiquidParticle::spawner() const {
    return dynamic_cast<LiquidSpawner*>(spawner_.get());
}

void LiquidParticle::describe_state(nlohmann::ordered_json& out) const {
    out["is_active"] = is_active;
}

void LiquidParticle::describe(Describer<LiquidParticle>& d) {
    d.field("is_active", &LiquidParticle::is_active);
}

void LiquidSpawner::Spawn(int count) {
    if (count <= 0) return;
    is_spawning = true;
    stop_loop = false;
    round_count_ = count;
    left_in_round_ = count;
    emit_credit_ = 1; // the first particle leaves at once
}

void LiquidSpawner::StopSpawning() {
    is_spawning = false;
    stop_loop = true;
    left_in_round_ = 0;
}

int LiquidSpawner::live_count() const {
    return static_cast<int>(std::count_if(particles_.begin(), particles_.end(),
                                          [](const Handle<SceneObject>& h) { return h && in_liquid(*h); }));
}

int LiquidSpawner::pooled_count() const {
    return static_cast<int>(
        std::count_if(particles_.begin(), particles_.end(), [](const Handle<SceneObject>& h) {
            const LiquidParticle* p = h ? h->get<LiquidParticle>() : nullptr;
            return p && !p->is_active;
        }));
}

void LiquidSpawner::on_start() {
    if (is_pool) {
        emit_block(default_count);
    } else if (is_spawning && round_count_ == 0) { // authored as spawning
        Spawn(default_count);
    }
}

void LiquidSpawner::on_physics_step() {
    if (!is_spawning) return;
    if (left_in_round_ <= 0) left_in_round_ = round_count_ > 0 ? round_count_ : default_count;
    const float r = object().rotation() * deg_to_rad;
    const Vec2 up{-std::sin(r), std::cos(r)}, across{std::cos(r), std::sin(r)};
    const Vec2 at = object().position().xy();
    int live = live_count();
    while (emit_credit_ >= 1 && left_in_round_ > 0 && live < max_particles) {
        // A low-discrepancy walk across the nozzle: an even, repeatable stream.
        const float u = static_cast<float>(std::fmod(emitted_ * 0.6180339887, 1.0)) - 0.5f;
        emit_one(at + across * (u * width), up * speed);
        ++live;
        emit_credit_ -= 1;
        --left_in_round_;
    }
    emit_credit_ = std::min(emit_credit_ + rate * engine().time.delta, 4.0);
    if (left_in_round_ == 0) {
        if (stop_loop)
            is_spawning = false;
        else
            left_in_round_ = round_count_;
    }
}

void LiquidSpawner::emit_block(int count) {
    const float step = particle_radius * 2.05f;
    const int columns = std::max(1, static_cast<int>(width / step));
    const float r = object().rotation() * deg_to_rad;
    const Vec2 up{-std::sin(r), std::cos(r)}, across{std::cos(r), std::sin(r)};
    const Vec2 origin = object().position().xy();
    int live = live_count();
    for (int i = 0; i < count && live < max_particles; ++i, ++live) {
        const int row = i / columns, col = i % columns;
        // Odd rows shift by half a step: the block packs as the liquid would, touching but not overlapping.
        const float x = (static_cast<float>(col) - (columns - 1) * 0.5f + (row % 2) * 0.5f) * step;
        const float y = static_cast<float>(row) * step * 0.8660254f;
        emit_one(origin + across * x + up * y, up * speed);
    }
}

SceneObject* LiquidSpawner::take_from_pool() {
    for (auto& h : particles_)
        if (SceneObject* o = h.get())
            if (auto* p = o->get<LiquidParticle>(); p && !p->is_active) return o;
    return nullptr;
}

void LiquidSpawner::emit_one(Vec2 at, Vec2 velocity) {
    ++emitted_;
    const float z = object().position().z;
    SceneObject* o = take_from_pool();
    if (o) {
        o->set_position({at.x, at.y, z});
        o->get<LiquidParticle>()->is_active = true;
        if (World* w = current_world()) w->structure_changed(*o);
    } else {
        std::erase_if(particles_, [](const Handle<SceneObject>& h) { return !h; });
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
        o->add<LiquidParticle>()->spawner_ = this;
        particles_.push_back(o);
    }
    o->get<Body>()->set_velocity(velocity);
}

void LiquidSpawner::on_destroy() {
    // The liquid goes with its spawner.
    for (auto& h : particles_)
        if (SceneObject* o = h.get()) engine().destroy(o);
    particles_.clear();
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
        .op("Spawn", &LiquidSpawner::Spawn)
        .op("StartSpawning", &LiquidSpawner::StartSpawning)
        .op("StopSpawning", &LiquidSpawner::StopSpawning);
}

} // namespace by::physics
