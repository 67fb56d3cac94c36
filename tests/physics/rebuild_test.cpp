// A collider whose shape is rebuilt (scaled, moved, resized, carried to another body) keeps its pairs:
// what still touches goes on, what no longer touches ends once.
#include "physics_fixture.h"

#include <gtest/gtest.h>

namespace by {
namespace {
using physics::Body;
using physics::BoxCollider;
using test::ContactLog;

// A crate resting on the ground and a trigger zone over the crate: two still pairs. The collider that
// changes is the crate's (solid) or the zone's (trigger); each sits on a child of its body, so that it
// can also be carried to a second body standing at the same place.
struct Scene {
    test::PhysicsWorld p;
    SceneObject* ground;
    SceneObject* crate;
    SceneObject* crate_shape;
    SceneObject* zone;
    SceneObject* zone_shape;
    SceneObject* spare; // a body with no collider of its own, where the crate is
    SceneObject* spare_zone;
    ContactLog* ground_log;
    ContactLog* crate_log;

    Scene() {
        ground = p.ground({0, -0.5f, 0}, {6, 1});
        ground_log = ground->add<ContactLog>();
        crate = p.make("Crate", {0, 0.5f, 0});
        crate->add<Body>()->freeze_rotation = true;
        crate_log = crate->add<ContactLog>();
        crate_shape = p.make("CrateShape", {0, 0.5f, 0}, crate);
        crate_shape->add<BoxCollider>();
        zone = p.make("Zone", {0, 0.5f, 0});
        zone_shape = p.make("ZoneShape", {0, 0.5f, 0}, zone);
        auto* z = zone_shape->add<BoxCollider>();
        z->size = {0.6f, 0.6f};
        z->is_trigger = true;
        spare = p.make("Spare", {0, 0.5f, 0});
        spare->add<Body>()->freeze_rotation = true;
        spare_zone = p.make("SpareZone", {0, 0.5f, 0});
        spare_zone->add<Body>()->body_type = physics::BodyType::kinematic;
        p.steps(30); // resting
    }
};

TEST(Rebuild, PairsThatStillTouchGoOnAndPairsThatNoLongerTouchEndOnce) {
    struct Case {
        const char* name;
        bool trigger; // the zone's collider changes, else the crate's
        std::function<void(Scene&, SceneObject& shape)> act;
        bool touching_after;
    };
    const std::vector<Case> cases = {
        {"scale up", false,
         [](Scene&, SceneObject& s) {
             s.local_scale = {1.2f, 1.2f, 1};
         },
         true},
        {"scale down", false,
         [](Scene&, SceneObject& s) {
             s.local_scale = {0.8f, 0.8f, 1};
         },
         false},
        {"offset along", false,
         [](Scene&, SceneObject& s) {
             s.get<BoxCollider>()->offset = {0.3f, 0};
         },
         true},
        {"offset up", false,
         [](Scene&, SceneObject& s) {
             s.get<BoxCollider>()->offset = {0, 0.3f};
         },
         false},
        {"size wider", false,
         [](Scene&, SceneObject& s) {
             s.get<BoxCollider>()->size = {1.6f, 1};
         },
         true},
        {"size shorter", false,
         [](Scene&, SceneObject& s) {
             s.get<BoxCollider>()->size = {1, 0.6f};
         },
         false},
        {"moved on its body", false,
         [](Scene&, SceneObject& s) {
             s.local_position = {0.2f, 0, 0};
         },
         true},
        {"body change", false, [](Scene& sc, SceneObject& s) { s.set_parent(sc.spare); }, true},
        {"scale up", true,
         [](Scene&, SceneObject& s) {
             s.local_scale = {1.5f, 1.5f, 1};
         },
         true},
        {"scale down", true,
         [](Scene&, SceneObject& s) {
             s.local_scale = {0.5f, 0.5f, 1};
         },
         true},
        {"offset away", true,
         [](Scene&, SceneObject& s) {
             s.get<BoxCollider>()->offset = {2.5f, 0};
         },
         false},
        {"size smaller", true,
         [](Scene&, SceneObject& s) {
             s.get<BoxCollider>()->size = {0.2f, 0.2f};
         },
         true},
        {"body change", true, [](Scene& sc, SceneObject& s) { s.set_parent(sc.spare_zone); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.trigger ? " (trigger)" : " (solid)"));
        Scene sc;
        ASSERT_EQ(sc.ground_log->count("begin"), 1);
        ASSERT_EQ(sc.crate_log->count("trigger"), 1);
        ASSERT_EQ(sc.p.world->touching_pairs(), 2);
        const int continues = sc.ground_log->count("continue");
        c.act(sc, c.trigger ? *sc.zone_shape : *sc.crate_shape);
        sc.p.steps(1);
        if (c.touching_after) {
            sc.p.steps(9);
            EXPECT_EQ(sc.p.world->touching_pairs(), 2);
            EXPECT_EQ(sc.ground_log->count("continue"), continues + 10); // every step, none missed
        } else {
            EXPECT_EQ(sc.p.world->touching_pairs(), 1);
            EXPECT_EQ(sc.ground_log->count("end"), c.trigger ? 0 : 1);
            EXPECT_EQ(sc.ground_log->count("continue"), c.trigger ? continues + 1 : continues);
        }
        EXPECT_EQ(sc.ground_log->count("begin"), 1);
        EXPECT_EQ(sc.crate_log->count("trigger"), 1);
        if (c.touching_after) {
            EXPECT_EQ(sc.ground_log->count("end"), 0);
        }
    }
}

TEST(Rebuild, AColliderGivenANewParentIsAShapeOfTheNewBodyAtOnce) {
    test::PhysicsWorld p;
    SceneObject* shelf = p.make("Shelf", {0, 0, 0});
    SceneObject* plank = p.make("Plank", {0, 0, 0}, shelf);
    plank->add<BoxCollider>()->size = {2, 0.5f};
    SceneObject* cart = p.make("Cart", {0, 0, 0});
    auto* body = cart->add<Body>();
    body->gravity_scale = 0;
    p.steps(1);
    plank->set_parent(cart);
    p.steps(1);
    EXPECT_NEAR(body->mass(), 1.0f, 1e-4f); // the plank's area at density 1
    body->set_velocity({1, 0});
    p.steps(10);
    EXPECT_NEAR(plank->position().x, cart->position().x, 1e-5f);
    EXPECT_GT(cart->position().x, 0.15f);
    EXPECT_EQ(p.world->body_count(), 1); // the shelf had nothing left to hold
}

} // namespace
} // namespace by
