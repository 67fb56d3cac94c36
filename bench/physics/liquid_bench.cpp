// 1,000 liquid particles in a box with a drain under a hole in its floor: every particle that reaches
// the drain goes back to its spawner's pool and is emitted again at the top, so the liquid keeps
// flowing. Measured per physics step with our layer (the world's step and its contact delivery, the
// spawner's emission, a game component draining particles) and with Box2D alone stepping the same
// bodies (a listener moving drained bodies back to the top), at two solver settings; and the memory one
// pooled particle costs.
#include "physics/physics.h"
#include "physics/world_impl.h" // the units Box2D runs in under our layer

#include <box2d/box2d.h>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include <vector>

namespace {
using namespace by;
using namespace by::physics;

constexpr int particle_count = 1000;
constexpr float radius = 0.08f;
constexpr float half_width = 3.0f; // a 6-unit box
constexpr float hole = 0.3f;       // half the drain hole
constexpr float top = 5.0f;        // where the liquid is emitted

struct Drain : Component {
    void on_collision_begin(const Contact& c) override {
        if (SceneObject* o = c.other.get(); o && o->tag == liquid_tag)
            o->get<LiquidParticle>()->is_active = false;
    }
    static void describe(Describer<Drain>&) {}
};

struct Ours {
    Engine engine;
    World* world;
    LiquidSpawner* spawner;
    Ours(int velocity_iterations, int position_iterations, bool drain = true) {
        register_types();
        WorldSettings s;
        s.velocity_iterations = velocity_iterations;
        s.position_iterations = position_iterations;
        world = &install(engine, s);
        const float gap = drain ? hole : 0;
        SceneObject* box = engine.create_object("Box");
        for (const std::vector<Vec2>& side :
             {std::vector<Vec2>{{-half_width, 8}, {-half_width, 0}, {-gap, 0}},
              std::vector<Vec2>{{gap, 0}, {half_width, 0}, {half_width, 8}}}) {
            auto* e = box->add<EdgeCollider>();
            e->points = side;
            e->friction = 0.1f;
        }
        SceneObject* sink = engine.create_object("Drain");
        sink->local_position = {0, -0.6f, 0};
        sink->add<BoxCollider>()->size = {4 * hole, 0.2f};
        sink->add<Drain>();
        SceneObject* nozzle = engine.create_object("Nozzle");
        nozzle->local_position = {0, top, 0};
        spawner = nozzle->add<LiquidSpawner>();
        spawner->is_pool = true;
        spawner->default_count = particle_count;
        spawner->max_particles = particle_count;
        spawner->width = 2 * half_width - 4 * radius;
        spawner->particle_radius = radius;
        spawner->friction = 0.1f;
        spawner->speed = 0;
        spawner->rate = 500;
        engine.frame(0.02);
        if (drain) spawner->Spawn(1 << 30); // refill from the pool for ever
        for (int i = 0; i < 300; ++i)
            engine.frame(0.02); // the liquid lands and starts flowing
    }
    ~Ours() { uninstall(engine); }
    // One physics step as the frame runs it, without the rest of the frame.
    void step() {
        engine.time.delta = Time::physics_step;
        spawner->on_physics_step();
        world->step_world(Time::physics_step);
        world->deliver_contacts();
    }
};

// `k`: Box2D units per world unit; ours runs Box2D at box_units.
struct Raw : b2ContactListener {
    float k;
    b2World world{{0, -9.81f * k}};
    b2Fixture* drain = nullptr;
    std::vector<b2Body*> drained;
    int velocity_iterations, position_iterations;
    int emitted = 0;
    Raw(int v, int p, bool with_drain = true, float units = box_units)
        : k(units), velocity_iterations(v), position_iterations(p) {
        world.SetContactListener(this);
        b2BodyDef gd;
        b2Body* ground = world.CreateBody(&gd);
        const float gap = with_drain ? hole : 0;
        const b2Vec2 pts[] = {{-half_width, 8}, {-half_width, 0}, {-gap, 0},
                              {gap, 0},         {half_width, 0},  {half_width, 8}};
        for (int i : {0, 1, 3, 4}) {
            b2EdgeShape e;
            e.SetTwoSided(k * pts[i], k * pts[i + 1]);
            b2FixtureDef fd;
            fd.shape = &e;
            fd.friction = 0.1f;
            ground->CreateFixture(&fd);
        }
        b2PolygonShape d;
        d.SetAsBox(k * 2 * hole, k * 0.1f, {0, k * -0.6f}, 0);
        drain = ground->CreateFixture(&d, 0);
        const float spacing = radius * 2.05f;
        const int columns = static_cast<int>((2 * half_width - 4 * radius) / spacing);
        for (int i = 0; i < particle_count; ++i) {
            b2BodyDef bd;
            bd.type = b2_dynamicBody;
            bd.fixedRotation = true;
            const int row = i / columns, col = i % columns;
            bd.position.Set(k * (col - (columns - 1) * 0.5f + (row % 2) * 0.5f) * spacing,
                            k * (top + row * spacing * 0.866f));
            b2CircleShape c;
            c.m_radius = k * radius;
            b2FixtureDef fd;
            fd.shape = &c;
            fd.density = 1;
            fd.friction = 0.1f;
            world.CreateBody(&bd)->CreateFixture(&fd);
        }
        for (int i = 0; i < 300; ++i)
            step();
    }
    void BeginContact(b2Contact* c) override {
        if (c->GetFixtureA() == drain) drained.push_back(c->GetFixtureB()->GetBody());
        if (c->GetFixtureB() == drain) drained.push_back(c->GetFixtureA()->GetBody());
    }
    void step() {
        world.Step(Time::physics_step, velocity_iterations, position_iterations);
        for (b2Body* b : drained) {
            const float u = static_cast<float>(std::fmod(++emitted * 0.6180339887, 1.0)) - 0.5f;
            b->SetTransform({k * u * (2 * half_width - 4 * radius), k * top}, 0);
            b->SetLinearVelocity({0, 0});
        }
        drained.clear();
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Ours and raw Box2D alternate step by step, so that the shared machine's load falls on both alike.
void side_by_side(benchmark::State& state, bool drain) {
    const int v = static_cast<int>(state.range(0)), p = static_cast<int>(state.range(1));
    Ours ours(v, p, drain);
    Raw raw(v, p, drain);
    std::vector<double> mine, theirs;
    using clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto a = clock::now();
        ours.step();
        const auto b = clock::now();
        raw.step();
        const auto c = clock::now();
        mine.push_back(std::chrono::duration<double>(b - a).count());
        theirs.push_back(std::chrono::duration<double>(c - b).count());
        state.SetIterationTime(mine.back());
    }
    state.counters["ours_ms"] = median(mine) * 1e3;
    state.counters["raw_ms"] = median(theirs) * 1e3;
    state.counters["ratio"] = median(mine) / median(theirs);
    state.counters["live"] = ours.spawner->live_count();
    int awake = 0;
    for (auto& h : ours.spawner->particles())
        awake += h->get<Body>()->is_awake();
    state.counters["awake"] = awake;
    state.counters["contacts"] = raw.world.GetContactCount();
}

// The liquid flowing through the drain and back in at the top: nothing ever settles.
void BM_LiquidFlowing(benchmark::State& state) {
    side_by_side(state, true);
}
// The liquid at rest in the closed box: ours sleeps as one, Box2D's pile alone keeps jittering.
void BM_LiquidSettled(benchmark::State& state) {
    side_by_side(state, false);
}

// Our layer alone on the settled liquid: what it costs while Box2D has nothing to move.
void BM_LiquidSettledOursOnly(benchmark::State& state) {
    Ours ours(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), false);
    for (auto _ : state)
        ours.step();
}

// Box2D alone in the units of the baseline figures (one of its units a world unit).
void BM_LiquidFlowingRawUnscaled(benchmark::State& state) {
    Raw raw(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), true, 1);
    for (auto _ : state)
        raw.step();
    state.counters["contacts"] = raw.world.GetContactCount();
}

// The whole engine frame around the step: every component's hooks as well.
void BM_LiquidFrameOurs(benchmark::State& state) {
    Ours ours(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state)
        ours.engine.frame(0.02);
    state.counters["live"] = ours.spawner->live_count();
}

void BM_PoolMemory(benchmark::State& state) {
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        auto ours = std::make_unique<Ours>(8, 3, false);
        const std::size_t after = mallinfo2().uordblks;
        state.counters["bytes_per_particle"] = static_cast<double>(after - before) / particle_count;
        state.counters["pool_MB"] = static_cast<double>(after - before) / (1024.0 * 1024.0);
    }
}

void settings(benchmark::internal::Benchmark* b) {
    b->Args({8, 3})->Args({4, 2})->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
}
BENCHMARK(BM_LiquidFlowing)->Apply(settings)->UseManualTime();
BENCHMARK(BM_LiquidSettled)->Apply(settings)->UseManualTime();
BENCHMARK(BM_LiquidFlowingRawUnscaled)->Apply(settings);
BENCHMARK(BM_LiquidSettledOursOnly)->Apply(settings);
BENCHMARK(BM_LiquidFrameOurs)->Apply(settings);
BENCHMARK(BM_PoolMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
