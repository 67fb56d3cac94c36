// The liquid: emission along the spawner's up axis, rounds and stopping, the pool, the cap, and particles
// leaving the liquid and coming back from the pool.
#include "physics_fixture.h"

#include <gtest/gtest.h>

namespace by {
namespace {
using namespace physics;

// A drain: clears the active flag of every particle that touches it.
struct Drain : Component {
    int drained = 0;
    void on_collision_begin(const Contact& c) override {
        // A contact may come without an object, and other things may land here too, so both are
        // ruled out before the particle component is fetched.
        if (!c.other || c.other->tag != liquid_tag) return;
        // Only the flag changes inside the hook; the particle goes back to its spawner's pool
        // afterwards.
        c.other->get<LiquidParticle>()->is_active = false;
        ++drained;
    }
    static void describe(Describer<Drain>&) {}
};

struct Liquid : ::testing::Test {
    test::PhysicsWorld p;
    // The spawner emits nothing until a test calls Spawn or marks it as a pool. A pool emits in
    // its first step, so its settings must be written before that.
    LiquidSpawner* nozzle(Vec3 at, float rotation = 0) {
        SceneObject* o = p.make("Nozzle", at);
        o->local_rotation = rotation;
        auto* s = o->add<LiquidSpawner>();
        s->rate = 50; // one particle a step
        return s;
    }
};

TEST_F(Liquid, ASpawnerEmitsAlongItsUpAxisRoundAfterRoundUntilStopped) {
    LiquidSpawner* s = nozzle({0, 0, 0}, 90); // up is -x
    s->gravity_scale = 0;
    s->Spawn(5);
    p.steps(12);
    // Rounds of 5 at one particle a step: 12 steps give 5 + 5 + 2.
    ASSERT_EQ(s->live_count(), 12); // rounds follow one another
    for (auto& h : s->particles()) {
        EXPECT_EQ(h->tag, "Metaball_liquid");
        EXPECT_LT(h->get<Body>()->velocity().x, -2.9f);
        EXPECT_NEAR(h->get<Body>()->velocity().y, 0, 1e-4f);
    }
    EXPECT_LT(s->particles().front()->position().x, -0.5f);
    s->stop_loop = true; // the round under way is the last
    p.steps(10);
    // The third round had emitted 2 of its 5, so 3 more make 15 and the remaining seven steps add
    // nothing.
    EXPECT_EQ(s->live_count(), 15);
    EXPECT_FALSE(s->is_spawning);
    s->Spawn(4);
    p.steps(2);
    s->is_spawning = false; // clearing the flag stops at once
    p.steps(5);
    // Two of the round of 4 came out before the flag was cleared: 15 + 2.
    EXPECT_EQ(s->live_count(), 17);
}

TEST_F(Liquid, ASpawnedCopyOfASpawnerStartsWithoutTheOriginalsParticles) {
    LiquidSpawner* s = nozzle({0, 0, 0});
    s->gravity_scale = 0;
    s->Spawn(3);
    s->stop_loop = true;
    p.steps(5);
    ASSERT_EQ(s->live_count(), 3);
    SceneObject* copy = p.w.engine.spawn(s->object());
    auto* twin = copy->get<LiquidSpawner>();
    EXPECT_EQ(twin->particles().size(), 0u);
    EXPECT_EQ(twin->rate, s->rate);
    twin->Spawn(2);
    twin->stop_loop = true;
    p.steps(5);
    EXPECT_EQ(twin->live_count(), 2);
    // The original finished its round before it was copied, so a count still at 3 shows that the
    // copy's particles are not booked on it.
    EXPECT_EQ(s->live_count(), 3);
}

TEST_F(Liquid, APoolEmitsItsCountAtStartAndTheCapHoldsEveryEmission) {
    LiquidSpawner* pool = nozzle({0, 0, 0});
    pool->is_pool = true;
    pool->default_count = 30;
    pool->speed = 0;
    pool->max_particles = 20;
    p.steps(1);
    EXPECT_EQ(pool->live_count(), 20);
    pool->Spawn(10);
    p.steps(20);
    EXPECT_EQ(pool->live_count(), 20);
    // The list is checked as well as the live count: refused particles must not be created and
    // kept aside.
    EXPECT_EQ(static_cast<int>(pool->particles().size()), 20);
}

TEST_F(Liquid, ParticlesPileUpOnEachOtherInAContainer) {
    SceneObject* glass = p.make("Glass", {0, -1, 0});
    // An open cup: with the glass at y = -1 its floor lies at -1 and its rim at 0. It is 1.2 wide
    // inside, so a pool of width 1 falls in without meeting the walls.
    glass->add<EdgeCollider>()->points = {{-0.6f, 1}, {-0.6f, 0}, {0.6f, 0}, {0.6f, 1}};
    LiquidSpawner* pool = nozzle({0, 0, 0});
    pool->is_pool = true;
    pool->default_count = 12;
    pool->width = 1;
    pool->speed = 0;
    p.steps(60);
    ASSERT_EQ(pool->live_count(), 12);
    float top = -10;
    for (auto& h : pool->particles()) {
        EXPECT_GT(h->position().y, -1.0f);
        EXPECT_LT(std::abs(h->position().x), 0.6f);
        top = std::max(top, h->position().y);
    }
    // A particle on the floor has its centre one radius up. One nested between two touching
    // particles sits at about 2.7 radii, so 2.5 tells a second layer from the first.
    EXPECT_GT(top, -1 + 2.5f * pool->particle_radius); // more than one layer: they rest on one another
}

TEST_F(Liquid, ASettledLiquidSleepsAsOneAndWakesWhenTouched) {
    SceneObject* glass = p.make("Glass", {0, -1, 0});
    glass->add<EdgeCollider>()->points = {{-0.6f, 1}, {-0.6f, 0}, {0.6f, 0}, {0.6f, 1}};
    LiquidSpawner* pool = nozzle({0, -0.8f, 0});
    pool->is_pool = true;
    pool->default_count = 40;
    pool->width = 1;
    pool->speed = 0;
    const auto awake = [&] {
        int n = 0;
        for (auto& h : pool->particles())
            n += h->get<Body>()->is_awake();
        return n;
    };
    p.steps(250);
    ASSERT_EQ(awake(), 0);
    SceneObject* stone = p.ball("Stone", {0, 0.5f, 0}, 0.15f);
    p.steps(20);
    // The stone touches only a few particles directly; more than half of the 40 awake means that
    // the waking spread through the liquid.
    EXPECT_GT(awake(), 20);
    EXPECT_LT(stone->position().y, 0.1f); // landed in the liquid
}

TEST_F(Liquid, ADrainHearsParticlesAndSendsThemBackToThePool) {
    SceneObject* floor = p.ground({0, -1, 0}, {3, 0.2f});
    auto* drain = floor->add<Drain>();
    LiquidSpawner* pool = nozzle({0, 0, 0});
    pool->is_pool = true;
    pool->default_count = 12;
    pool->width = 1;
    pool->speed = 0;
    p.steps(80);
    // Exactly 12: no particle is heard twice, though each is switched off in the middle of its own
    // contact.
    EXPECT_EQ(drain->drained, 12);
    EXPECT_EQ(pool->live_count(), 0);
    EXPECT_EQ(pool->pooled_count(), 12);
    EXPECT_EQ(p.world->body_count(), 1); // only the floor is left in the world
}

TEST_F(Liquid, AParticleTakenOutOfTheLiquidEndsItsContactsAndComesBackFromThePool) {
    SceneObject* floor = p.ground({0, -1, 0}, {4, 0.2f});
    auto* log = floor->add<test::ContactLog>();
    LiquidSpawner* s = nozzle({0, 0, 0});
    s->speed = 0;
    s->Spawn(1);
    s->stop_loop = true;
    p.steps(60);
    ASSERT_EQ(log->count("begin"), 1) << ::testing::PrintToString(log->events);
    SceneObject* drop = s->particles().at(0).get();
    drop->get<LiquidParticle>()->is_active = false;
    p.steps(1);
    EXPECT_EQ(log->count("end"), 1);
    // Taken after the end was heard, so that any later continue shows up as a difference.
    const int continues = log->count("continue");
    p.steps(10);
    EXPECT_EQ(log->count("continue"), continues); // no contacts while out
    EXPECT_EQ(s->pooled_count(), 1);
    EXPECT_EQ(s->live_count(), 0);
    EXPECT_TRUE(drop->active_self()); // out of the liquid, not out of the scene

    s->Spawn(1);
    s->stop_loop = true;
    p.steps(1);
    EXPECT_EQ(s->particles().size(), 1u); // the same object again
    EXPECT_TRUE(drop->get<LiquidParticle>()->is_active);
    // Near 0 is the nozzle's height: the particle starts there again and not on the floor where it
    // was taken out.
    EXPECT_NEAR(drop->position().y, 0, 0.01f);
    p.steps(60);
    // The second landing is a new contact, so it begins again instead of continuing the first.
    EXPECT_EQ(log->count("begin"), 2);
}

} // namespace
} // namespace by
