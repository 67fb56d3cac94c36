#pragma once
// The liquid: a spawner emits dynamic circle particles along its object's up axis; each particle is a
// scene object tagged "Metaball_liquid" with a LiquidParticle. The particles of one spawner are drawn as
// one merged surface in the spawner's colour.
#include "platform/core/component.h"
#include "platform/core/registry.h"

#include <cstdint>
#include <vector>

namespace by::physics {

class LiquidSpawner;

// The tag every particle carries.
inline constexpr const char* liquid_tag = "Metaball_liquid";

class LiquidParticle : public Component {
public:
    // Cleared (by game code or the spawner), the particle leaves the liquid: no contacts, not drawn,
    // back in its spawner's pool for a later emission.
    bool is_active = true;
    LiquidSpawner* spawner() const;

    void describe_state(nlohmann::ordered_json& out) const override;
    static void describe(Describer<LiquidParticle>& d);

private:
    friend class LiquidSpawner;
    Handle<Component> spawner_;
};

// Live spawners in the order they were enabled (what the drawing walks); handles, as a run's end
// destroys objects without their hooks.
std::vector<Handle<LiquidSpawner>>& live_spawners();

class LiquidSpawner : public Component {
public:
    float speed = 3;          // launch speed along the object's up axis, world units per second
    bool is_spawning = false; // emitting now; clearing it stops the emission at once
    int default_count = 40;   // particles of one emission round; a pool's whole count
    bool stop_loop = false;   // set, the round under way is the last one
    bool is_pool = false;     // emits default_count at start, laid out as a block
    float rate = 50;          // particles per second while emitting
    float width = 0.3f;       // across the nozzle (a pool: the block's width)
    float particle_radius = 0.08f;
    float gravity_scale = 1;
    float density = 1;
    float friction = 0.1f;
    float bounce = 0;
    std::uint16_t category = 0x0001;
    std::uint16_t mask = 0xFFFF;
    int max_particles = 300; // the cap: live particles of this spawner; emission waits at the cap
    Color color{0.25f, 0.55f, 1.0f, 0.9f};
    float blob_scale = 2.2f; // drawn radius of a particle's blob, in particle radii
    // The liquid settles as one: once no live particle has moved faster than `settle_speed` for
    // `settle_time` seconds, every particle sleeps until something awake touches the liquid.
    float settle_speed = 0.05f;
    float settle_time = 0.5f;
    // Continuous collision for the particles against the world (a jet shot fast at thin walls); without
    // it particles collide discretely, which is far cheaper and holds behind walls at least two radii
    // thick at the speeds of a pour.
    bool continuous = false;

    // Starts emitting `count` particles a round, again and again until `stop_loop` is set.
    void Spawn(int count);
    void StartSpawning() { Spawn(default_count); }
    void StopSpawning();
    // Every particle this spawner made, in the liquid or pooled, oldest first.
    const std::vector<Handle<SceneObject>>& particles() const { return run_.particles; }
    int live_count() const;
    int pooled_count() const;

    void on_enable() override;
    void on_disable() override;
    void on_start() override;
    void on_physics_step() override;
    void on_destroy() override;
    void describe_state(nlohmann::ordered_json& out) const override;
    static void describe(Describer<LiquidSpawner>& d);

private:
    void settle();
    void emit_one(Vec2 at, Vec2 velocity);
    void emit_block(int count);
    SceneObject* take_from_pool();

    // The particles and the emission under way; a copy of the spawner (a spawned template) has none.
    struct Run {
        std::vector<Handle<SceneObject>> particles;
        std::vector<Handle<LiquidParticle>> parts; // beside particles, to skip looking them up each step
        std::vector<Handle<Component>> bodies;
        int left_in_round = 0;
        int round_count = 0;
        double credit = 0;
        int emitted = 0; // for the nozzle's repeatable spread across its width
        double still_for = 0;
        Run() = default;
        Run(const Run&) {}
        Run& operator=(const Run&) = delete;
    };
    Run run_;
};

} // namespace by::physics
