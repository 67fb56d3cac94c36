// A collider whose scale changes every step (an enemy's breathing "Idle") against the same collider held
// still, in a world of 40 crates resting on the ground: steps alternate between breathing and still in
// one run, so the machine's load falls on both alike. The breathing collider is rebuilt at every such step
// and keeps its pairs; what it adds to a step should be about one rebuild of that shape (measured apart: a
// scale change taken in, with no step).
#include "platform/physics/physics.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace {
using namespace by;
using namespace by::physics;

struct Listener : Component {
    int continues = 0;
    void on_collision_continue(const Contact&) override { ++continues; }
    static void describe(Describer<Listener>&) {}
};

struct Crates {
    Engine engine;
    World* world;
    SceneObject* breather;
    Listener* listener;
    long long steps = 0;
    Crates() {
        register_types();
        WorldSettings settings;
        settings.allow_sleeping = false; // as the puzzles have it
        world = &install(engine, settings);
        SceneObject* ground = engine.create_object("Ground");
        ground->local_position = {0, -0.5f, 0};
        ground->add<BoxCollider>()->size = {60, 1};
        for (int i = 0; i < 40; ++i) {
            SceneObject* c = engine.create_object("Crate");
            c->local_position = {-20.0f + static_cast<float>(i), 0.45f, 0};
            c->add<Body>()->freeze_rotation = true;
            c->add<BoxCollider>()->size = {0.9f, 0.9f};
        }
        breather = engine.create_object("Enemy");
        breather->local_position = {25, 0.4f, 0};
        breather->add<Body>()->freeze_rotation = true;
        breather->add<BoxCollider>()->size = {0.8f, 0.8f};
        listener = breather->add<Listener>();
        engine.frame(0.02); // the listener starts
        for (int i = 0; i < 100; ++i)
            step(false);
    }
    ~Crates() { uninstall(engine); }
    void breathe() {
        // The enemy's "Idle": 1 to 1.03 / 0.97 and back over 1.2 s (60 steps).
        const float k = 0.015f * (1 - std::cos(static_cast<float>(steps) * 6.2831853f / 60));
        breather->local_scale = {1 + k, 1 - k, 1};
    }
    void step(bool breathing) {
        ++steps;
        if (breathing) breathe();
        engine.time.delta = Time::physics_step;
        world->step_world(Time::physics_step);
        world->deliver_contacts();
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_BreathingCollider(benchmark::State& state) {
    Crates world;
    std::vector<double> still, breathing, rebuild;
    using clock = std::chrono::steady_clock;
    const int before = world.listener->continues;

    for (auto _ : state) {
        const auto t0 = clock::now();
        world.step(false);
        const auto t1 = clock::now();
        world.step(true);
        const auto t2 = clock::now();
        // One rebuild alone: a scale change taken in without a step (the next breath replaces it).
        world.breather->local_scale.x += 1e-4f;
        const auto t3 = clock::now();
        world.world->sync();
        const auto t4 = clock::now();
        still.push_back(std::chrono::duration<double>(t1 - t0).count());
        breathing.push_back(std::chrono::duration<double>(t2 - t1).count());
        rebuild.push_back(std::chrono::duration<double>(t4 - t3).count());
        state.SetIterationTime(breathing.back());
    }
    state.counters["still_us"] = median(still) * 1e6;
    state.counters["breathing_us"] = median(breathing) * 1e6;
    state.counters["ratio"] = median(breathing) / median(still);
    state.counters["one_rebuild_us"] = median(rebuild) * 1e6;
    // How often the ground contact went on (1: at every step; the breathing box also hops a little).
    state.counters["continues_per_step"] =
        static_cast<double>(world.listener->continues - before) / static_cast<double>(2 * still.size());
}

BENCHMARK(BM_BreathingCollider)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
} // namespace

BENCHMARK_MAIN();
