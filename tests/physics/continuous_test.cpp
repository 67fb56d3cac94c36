// Continuous collision runs only in the steps that need it; what is fast still stops at a thin wall.
#include "physics_fixture.h"

#include <gtest/gtest.h>

namespace by {
namespace {
using physics::Body;
using physics::BoxCollider;
using physics::CircleCollider;

// Each case shoots something at 24 units a second (half a unit a step, Box2D's cap) at a wall 0.05 thick
// beside a resting liquid: nothing may come out on the far side.
TEST(Continuous, WhatIsFastStopsAtAThinWallWhileTheLiquidBesideItCollidesDiscretely) {
    struct Case {
        const char* name;
        std::function<std::vector<SceneObject*>(test::PhysicsWorld&)> shoot;
    };
    const std::vector<Case> cases = {
        {"missile (fast_moving)",
         [](test::PhysicsWorld& p) {
             SceneObject* m = p.ball("Missile", {0.3f, 0, 0}, 0.05f);
             m->get<Body>()->fast_moving = true;
             m->get<Body>()->set_velocity({24, 0});
             return std::vector<SceneObject*>{m};
         }},
        {"pin (plain dynamic box)",
         [](test::PhysicsWorld& p) {
             SceneObject* pin = p.crate("Pin", {0.3f, 0, 0}, {0.1f, 0.1f});
             pin->get<Body>()->set_velocity({24, 0});
             return std::vector<SceneObject*>{pin};
         }},
        {"jet of a continuous liquid",
         [](test::PhysicsWorld& p) {
             SceneObject* nozzle = p.make("Nozzle", {0.3f, 0, 0});
             nozzle->local_rotation = -90; // its up axis along +x
             auto* jet = nozzle->add<physics::LiquidSpawner>();
             jet->speed = 24;
             jet->continuous = true;
             jet->particle_radius = 0.05f;
             jet->Spawn(5);
             jet->stop_loop = true;
             p.steps(10);
             std::vector<SceneObject*> out;
             for (auto& h : jet->particles())
                 out.push_back(h.get());
             return out;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::PhysicsWorld p;
        p.world->set_gravity({0, 0});
        p.ground({1, 0, 0}, {0.05f, 4});
        SceneObject* pool = p.make("Pool", {-3, -1, 0});
        auto* liquid = pool->add<physics::LiquidSpawner>();
        liquid->is_pool = true;
        liquid->default_count = 40;
        p.steps(2);
        const auto shot = c.shoot(p);
        ASSERT_FALSE(shot.empty());
        p.steps(20);
        for (SceneObject* o : shot)
            EXPECT_LT(o->position().x, 1.0f) << o->name;
    }
}

} // namespace
} // namespace by
