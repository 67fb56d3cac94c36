// Presses on colliders: through the camera, topmost first, and what a scenario's press is told.
#include "physics_fixture.h"

#include "platform/input/input.h"

#include <gtest/gtest.h>

namespace by {
namespace {

struct Presses : ::testing::Test {
    test::PhysicsWorld p;
    input::InputSystem input;
    render::Camera* cam = nullptr;
    void SetUp() override {
        input::reset();
        p.w.engine.add_system(&input);
        // Moved and zoomed: centre (3, 2), 2.5 units above and below, 96 px a unit on 270 × 480.
        SceneObject* c = p.make("MainCamera", {3, 2, -10});
        c->tag = "MainCamera";
        cam = c->add<render::Camera>();
        cam->orthographic_size = 2.5f;
    }
    void TearDown() override { p.w.engine.remove_system(&input); }
    void tap(Vec2 at) {
        input::pointer_down(at.x, at.y);
        p.steps(1);
        input::pointer_up(at.x, at.y);
        p.steps(1);
    }
    SceneObject* target(const std::string& name, Vec3 at, bool trigger = false) {
        SceneObject* o = p.make(name, at);
        o->add<physics::BoxCollider>()->is_trigger = trigger;
        o->add<test::ContactLog>();
        return o;
    }
};

TEST_F(Presses, APressReachesTheColliderUnderThePointerThroughTheCamera) {
    SceneObject* a = target("A", {3.5f, 2, 0}, true); // triggers take presses too
    SceneObject* b = target("B", {1.5f, 1, 0});
    tap({135 + 48, 240});
    EXPECT_EQ(a->get<test::ContactLog>()->count("press"), 1);
    EXPECT_EQ(b->get<test::ContactLog>()->count("press"), 0);
    tap({135 - 144 + 20, 240 + 96});
    EXPECT_EQ(b->get<test::ContactLog>()->count("press"), 1);
    const auto check = input::check_press(*a);
    ASSERT_TRUE(check.reachable);
    EXPECT_NEAR(check.point.x, 183, 0.01f);
    EXPECT_NEAR(check.point.y, 240, 0.01f);
}

TEST_F(Presses, TheTopmostColliderTakesThePressAndACoveredOneIsReported) {
    SceneObject* back = target("Back", {3, 2, 0});
    SceneObject* front = target("Front", {3.2f, 2, -1}); // nearer the camera
    EXPECT_EQ(input::world_hit({135, 240}), front);
    EXPECT_EQ(input::check_press(*back).reason, "covered by /Front");
    // Draw order beats z.
    back->add<render::Sprite>()->order = 1;
    EXPECT_EQ(input::world_hit({135, 240}), back);
    // Equal order and z: the later in the tree is on top.
    back->get<render::Sprite>()->order = 0;
    front->set_position({3.2f, 2, 0});
    EXPECT_EQ(input::world_hit({135, 240}), front);
    front->get<physics::BoxCollider>()->set_enabled(false);
    EXPECT_EQ(input::world_hit({135, 240}), back);
    EXPECT_EQ(input::check_press(*front).reason, "nothing to press");
}

} // namespace
} // namespace by
