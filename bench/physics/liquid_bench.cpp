// 250 to 2,000 liquid particles in a box with a drain under a hole in its floor: every particle that
// reaches the drain goes back to its spawner's pool and is emitted again at the top, so the liquid keeps
// flowing. Measured per physics step with our layer (the world's step and its contact delivery, the
// spawner's emission, a game component draining particles) and with Box2D alone at its default settings
// stepping the same bodies (a listener moving drained bodies back to the top); ours both as it runs
// (continuous collision only in the steps that need it) and as it ran before (in every step, forced here
// by one resting `fast_moving` body). Also the memory one pooled particle costs.
#include "platform/physics/physics.h"
#include "platform/physics/world_impl.h" // the units Box2D runs in under our layer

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

constexpr int default_count = 1000;
constexpr float radius = 0.08f;
constexpr float half_width = 3.0f; // a 6-unit box
constexpr float hole = 0.3f;       // half the drain hole
constexpr float top = 5.0f;        // where the liquid is emitted

// The box's walls and floor, 0.2 thick, as puzzles build theirs: {centre, half size}. Zero-thickness
// edges would hold a resting pile only with continuous collision (a pressed drop has no inside to be
// pushed back out of), which the world then runs.
// A closed floor is one box: a drop falling fast onto the seam of two touching boxes is pushed sideways by
// both and can sink between them.
std::vector<std::pair<Vec2, Vec2>> walls(float gap) {
    if (gap <= 0)
        return {{{-half_width - 0.1f, 4}, {0.1f, 4}},
                {{half_width + 0.1f, 4}, {0.1f, 4}},
                {{0, -0.1f}, {half_width, 0.1f}}};
    const float floor_half = (half_width - gap) * 0.5f;
    return {{{-half_width - 0.1f, 4}, {0.1f, 4}},
            {{half_width + 0.1f, 4}, {0.1f, 4}},
            {{-half_width + floor_half, -0.1f}, {floor_half, 0.1f}},
            {{half_width - floor_half, -0.1f}, {floor_half, 0.1f}}};
}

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
    Ours(int velocity_iterations, int position_iterations, bool drain = true,
         int particle_count = default_count, bool always_continuous = false) {
        register_types();
        WorldSettings s;
        s.velocity_iterations = velocity_iterations;
        s.position_iterations = position_iterations;
        world = &install(engine, s);
        const float gap = drain ? hole : 0;
        SceneObject* box = engine.create_object("Box");
        for (const auto& [centre, half] : walls(gap)) {
            auto* w = box->add<BoxCollider>();
            w->offset = centre;
            w->size = half * 2.0f;
            w->friction = 0.1f;
        }
        SceneObject* sink = engine.create_object("Drain");
        sink->local_position = {0, -0.6f, 0};
        sink->add<BoxCollider>()->size = {4 * hole, 0.2f};
        sink->add<Drain>();
        if (always_continuous) {
            SceneObject* bullet = engine.create_object("Bullet");
            bullet->local_position = {50, 50, 0};
            auto* b = bullet->add<Body>();
            b->fast_moving = true;
            b->gravity_scale = 0;
            b->can_sleep = false;
            bullet->add<CircleCollider>()->radius = 0.1f;
        }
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
        // At rest means at rest: a small pile takes longer to come to rest than a deep one.
        if (!drain)
            for (; settle_frames < 3000 && any_awake(); ++settle_frames)
                engine.frame(0.02);
    }
    ~Ours() { uninstall(engine); }
    int settle_frames = 0; // after the first 300, until the settled liquid slept
    bool any_awake() const {
        for (auto& h : spawner->particles())
            if (h->get<Body>()->is_awake()) return true;
        return false;
    }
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
    Raw(int v, int p, bool with_drain = true, float units = box_units, int particle_count = default_count,
        int extra_steps = 0)
        : k(units), velocity_iterations(v), position_iterations(p) {
        world.SetContactListener(this);
        b2BodyDef gd;
        b2Body* ground = world.CreateBody(&gd);
        const float gap = with_drain ? hole : 0;
        for (const auto& [centre, half] : walls(gap)) {
            b2PolygonShape w;
            w.SetAsBox(k * half.x, k * half.y, {k * centre.x, k * centre.y}, 0);
            b2FixtureDef fd;
            fd.shape = &w;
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
        for (int i = 0; i < 300 + extra_steps; ++i)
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
// Arguments: velocity and position iterations, particles, 1 for ours as before (continuous every step).
void side_by_side(benchmark::State& state, bool drain) {
    const int v = static_cast<int>(state.range(0)), p = static_cast<int>(state.range(1));
    const int n = static_cast<int>(state.range(2));
    Ours ours(v, p, drain, n, state.range(3) != 0);
    Raw raw(v, p, drain, box_units, n, ours.settle_frames); // as long a start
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
    if (!drain) state.counters["settled_after_s"] = (300 + ours.settle_frames) * 0.02;
}

// The liquid flowing through the drain and back in at the top: nothing ever settles.
void BM_LiquidFlowing(benchmark::State& state) {
    side_by_side(state, true);
}
// The liquid at rest in the closed box (measured once ours has come to rest, and Box2D alone after as
// many steps): ours sleeps as one, Box2D's pile alone keeps jittering.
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
        state.counters["bytes_per_particle"] = static_cast<double>(after - before) / default_count;
        state.counters["pool_MB"] = static_cast<double>(after - before) / (1024.0 * 1024.0);
    }
}

void settings(benchmark::internal::Benchmark* b) {
    b->Args({8, 3})->Args({4, 2})->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
}
// Every size at the world's iterations, ours now and as before; 1,000 also at 4 / 2.
void sizes(benchmark::internal::Benchmark* b) {
    for (int before : {0, 1})
        for (int n : {250, 500, 1000, 2000})
            b->Args({8, 3, n, before});
    b->Args({4, 2, 1000, 0})->Args({4, 2, 1000, 1});
    b->Unit(benchmark::kMillisecond)->Iterations(150);
}
BENCHMARK(BM_LiquidFlowing)->Apply(sizes)->UseManualTime();
BENCHMARK(BM_LiquidSettled)->Apply(sizes)->UseManualTime();
BENCHMARK(BM_LiquidFlowingRawUnscaled)->Apply(settings);
BENCHMARK(BM_LiquidSettledOursOnly)->Apply(settings);
BENCHMARK(BM_LiquidFrameOurs)->Apply(settings);
BENCHMARK(BM_PoolMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
