#pragma once
// The physics world: one per run, stepping the bodies and colliders of the scene at the engine's fixed
// steps (frame step 3) and delivering their contacts after each step.
//
// Each step: the physics-step hooks have run; the world takes in what changed in the scene (bodies and
// colliders added, removed, enabled, disabled, flipped to or from a trigger; objects moved by script,
// which teleport and keep their velocity), steps, writes positions and z rotations back to the
// transforms of the bodies that moved, and delivers contacts: collision begin, end and trigger enter in
// the order they happened, then collision continue for every pair already touching, in the order their
// colliders entered the world.
// Changes made inside these hooks take effect once every hook of the step has run.
#include "platform/core/engine.h"

#include <cstdint>
#include <memory>

namespace by::physics {

class Body;
class Collider;

struct WorldSettings {
    Vec2 gravity{0, -9.81f};
    int velocity_iterations = 8;
    int position_iterations = 3;
    bool allow_sleeping = true; // when false no body sleeps, whatever its own flag
};

class World : public System {
public:
    explicit World(WorldSettings settings = {});
    ~World() override;
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    const WorldSettings& settings() const { return settings_; }
    void set_gravity(Vec2 g);
    void set_iterations(int velocity, int position);
    void set_allow_sleeping(bool on);

    // Takes in what changed in the scene now (otherwise done before each step).
    void sync();
    // Counts, for tests and benchmarks.
    int body_count() const;
    int touching_pairs() const;

    // Frame phases.
    void step_world(double step) override;
    void deliver_contacts() override;
    void object_leaving(SceneObject& object) override;
    void object_reparented(SceneObject& object) override { structure_changed(object); }

    // Entry points for bodies, colliders and particles: what is on `object` changed.
    void structure_changed(SceneObject& object);
    void collider_destroyed(Collider& c);
    struct Impl;
    Impl& impl() { return *impl_; }
    const Impl& impl() const { return *impl_; }

private:
    WorldSettings settings_;
    std::unique_ptr<Impl> impl_;
};

// The world of this run, or null before install().
World* current_world();

} // namespace by::physics
