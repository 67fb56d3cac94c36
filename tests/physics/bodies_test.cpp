// Bodies: motion types, transforms both ways, run-time changes and waking.
#include "physics_fixture.h"

#include <gtest/gtest.h>

namespace by {
namespace {
using physics::Body;
using physics::BodyType;
using physics::BoxCollider;

// GoogleTest builds a new fixture for each test, so bodies, gravity or a time scale left by one
// test can't reach the next.
struct Bodies : ::testing::Test {
    test::PhysicsWorld p;
};

TEST_F(Bodies, EachTypeMovesAsItShould) {
    SceneObject* falling = p.crate("Falling", {0, 5, 0});
    SceneObject* lift = p.crate("Lift", {3, 0, 0});
    lift->get<Body>()->body_type = BodyType::kinematic;
    lift->get<Body>()->set_velocity({0, 1});
    SceneObject* fixed = p.crate("Fixed", {6, 0, 0});
    fixed->get<Body>()->body_type = BodyType::static_body;
    SceneObject* floating = p.crate("Floating", {9, 0, 0});
    floating->get<Body>()->gravity_scale = 0;
    p.steps(50); // one second
    // Gravity goes into the velocity before the move, so 50 steps fall 9.81 × 0.02² × 1275, about
    // 5.0, instead of the exact 4.905; the tolerance covers the gap.
    EXPECT_NEAR(falling->position().y, 5 - 0.5f * 9.81f, 0.3f);
    EXPECT_NEAR(lift->position().y, 1.0f, 0.01f);
    EXPECT_EQ(fixed->position(), (Vec3{6, 0, 0}));
    EXPECT_EQ(floating->position(), (Vec3{9, 0, 0}));
}

TEST_F(Bodies, ScriptMovesTeleportAndKeepTheVelocity) {
    SceneObject* ball = p.ball("Ball", {0, 10, 2});
    p.steps(25);
    const float vy = ball->get<Body>()->velocity().y;
    ASSERT_LT(vy, -4.0f);
    ball->set_position({3, 20, 2});
    p.steps(1);
    EXPECT_NEAR(ball->position().x, 3, 1e-4f);
    // vy is about -4.9 here. The step lowers it to about -5.1 and then moves by it for 0.02 s, so
    // the ball ends near 19.9; had the teleport reset the velocity, it would be near 20.
    EXPECT_NEAR(ball->position().y, 20 + (vy - 9.81f * 0.02f) * 0.02f, 1e-3f);
    EXPECT_EQ(ball->position().z, 2); // z is the transform's own
    EXPECT_LT(ball->get<Body>()->velocity().y, vy);
}

TEST_F(Bodies, ABodyUnderAMovedParentFollowsItAndWritesBackInItsParentsFrame) {
    SceneObject* root = p.make("Root", {10, 0, 0});
    // The turn makes the two frames differ: world (10, 5) is local (5, 0) under this root.
    // Drifting to world (11, 5) has to be stored as local (5, -1), so world values written
    // straight into the local transform would fail below.
    root->local_rotation = 90;
    SceneObject* ball = p.make("Ball", {10, 5, 0}, root);
    ball->add<Body>()->gravity_scale = 0;
    ball->add<physics::CircleCollider>();
    ball->get<Body>()->set_velocity({1, 0});
    p.steps(50);
    EXPECT_NEAR(ball->position().x, 11, 1e-3f);
    EXPECT_NEAR(ball->position().y, 5, 1e-3f);
    root->local_position = {0, 0, 0}; // the whole puzzle moves: its bodies go along
    p.steps(1);
    // The root's shift of -10 takes the ball from 11 to 1; the velocity it kept adds 0.02.
    EXPECT_NEAR(ball->position().x, 1 + 0.02f, 1e-3f);
}

TEST_F(Bodies, FrozenRotationDoesNotTurn) {
    SceneObject* slope = p.ground({0, 0, 0}, {20, 1});
    slope->local_rotation = -25;
    SceneObject* frozen = p.crate("Frozen", {-2, 2, 0});
    frozen->get<Body>()->freeze_rotation = true;
    frozen->get<BoxCollider>()->friction = 0;
    SceneObject* free = p.ball("Free", {2, 1, 0});
    p.steps(60);
    EXPECT_EQ(frozen->rotation(), 0);
    EXPECT_GT(frozen->position().x, -1.0f); // it slid down the slope
    EXPECT_LT(free->rotation(), -30.0f);    // a ball that may turn rolls
}

TEST_F(Bodies, RemovingABodyLeavesItsCollidersStaticAndReAddingInOneFrameKeepsItMoving) {
    SceneObject* crate = p.crate("Crate", {0, 10, 0});
    p.steps(10);
    p.w.engine.destroy(crate->get<Body>());
    p.steps(1);
    const Vec3 stopped = crate->position();
    // The gap to the crate is 2 - 0.5 - 0.25 = 1.25 units, a fall of about 25 steps, so 50 are
    // enough for the landing.
    SceneObject* ball = p.ball("Ball", {0, stopped.y + 2, 0}, 0.25f);
    auto* log = ball->add<test::ContactLog>();
    p.steps(50);
    EXPECT_EQ(crate->position(), stopped);
    EXPECT_EQ(log->count("begin"), 1); // the collider stayed, now static
    // A collider without a Body still counts as a body in the world, so crate and ball make two.
    EXPECT_EQ(p.world->body_count(), 2);

    // Removed and added again within one frame: the object falls on as one body.
    crate->add<Body>();
    p.steps(5);
    ASSERT_LT(crate->position().y, stopped.y);
    const float vy = crate->get<Body>()->velocity().y;
    p.w.engine.destroy(crate->get<Body>());
    // This is a new Body, so the test hands it the old one's velocity; the later check against vy
    // shows that it was kept and that gravity still adds to it.
    crate->add<Body>()->set_velocity({0, vy});
    p.steps(1);
    EXPECT_EQ(p.world->body_count(), 2);
    p.steps(1);
    EXPECT_LT(crate->get_all<Body>().at(0)->velocity().y, vy);
    EXPECT_EQ(crate->get_all<Body>().size(), 1u);
}

TEST_F(Bodies, ChildCollidersAreShapesOfTheBodyAbove) {
    SceneObject* ground = p.ground({0, -0.5f, 0}, {20, 1});
    SceneObject* cart = p.make("Cart", {0, 2, 0});
    cart->add<Body>();
    SceneObject* wheel = p.make("Wheel", {1, 1.5f, 0}, cart);
    wheel->add<physics::CircleCollider>()->radius = 0.5f;
    auto* log = cart->add<test::ContactLog>();
    p.steps(60);
    // The ground's top is at 0 and the circle is the cart's only shape, so its centre rests one
    // radius up however the cart turns.
    EXPECT_NEAR(wheel->position().y, 0.5f, 0.05f);
    EXPECT_EQ(p.world->body_count(), 2);
    EXPECT_EQ(log->count("begin"), 1); // the body's object hears its child's contacts
    (void)ground;
}

TEST_F(Bodies, InactiveObjectsAreOutsideTheWorldAndEnterWhereTheirTransformIs) {
    SceneObject* root = p.make("Puzzle", {0, 0, 0});
    SceneObject* ball = p.make("Ball", {0, 5, 0}, root);
    ball->add<Body>();
    ball->add<physics::CircleCollider>();
    root->set_active(false);
    p.steps(20);
    EXPECT_EQ(ball->position(), (Vec3{0, 5, 0}));
    EXPECT_EQ(p.world->body_count(), 0);
    ball->set_position({4, 8, 0});
    root->set_active(true);
    p.steps(1);
    EXPECT_NEAR(ball->position().x, 4, 1e-5f);
    EXPECT_LT(ball->position().y, 8);
    // One step falls 9.81 × 0.02² = 0.004, to about 7.996. The lower bound rules out a ball that
    // also catches up on the 20 steps it missed.
    EXPECT_GT(ball->position().y, 7.99f);
}

// A crate rests on a kinematic pin until it has gone to sleep; the pin is pulled out sideways by script.
TEST_F(Bodies, APulledPinSlidesAwayAndWhatItHeldWakesAndFalls) {
    p.ground({0, -4, 0}, {10, 1});
    SceneObject* pin = p.make("Pin", {0, 0, 0});
    pin->add<Body>()->body_type = BodyType::kinematic;
    pin->add<BoxCollider>()->size = {3, 0.2f};
    SceneObject* crate = p.crate("Crate", {0, 0.7f, 0});
    p.steps(150);
    // The pin's top is at 0.1, so a crate one unit high rests with its centre at 0.6.
    ASSERT_NEAR(crate->position().y, 0.6f, 0.02f);
    ASSERT_FALSE(crate->get<Body>()->is_awake());
    const float held = crate->position().y;
    for (int i = 0; i < 60; ++i) {
        // The pin is moved through its transform, not by a velocity. Its half width of 1.5 plus
        // the crate's 0.5 means it must slide 2 units relative to the crate to let it go.
        pin->local_position.x += 0.1f;
        p.steps(1);
    }
    EXPECT_NEAR(pin->position().x, 6, 1e-3f);
    EXPECT_LT(crate->position().y, held - 1.0f);
    EXPECT_TRUE(crate->get<Body>()->is_awake());
}

TEST_F(Bodies, SceneSettingsChooseGravityAndSleepingWhileLive) {
    p.ground({0, -0.5f, 0}, {4, 1});
    p.ground({0, 1.6f, 0}, {4, 1}); // a ceiling: the crate rests on it while gravity points up
    SceneObject* crate = p.crate("Crate", {0, 0.55f, 0});
    SceneObject* ball = p.ball("Ball", {5, 5, 0});
    auto* settings = p.make("Settings", {})->add<physics::PhysicsSettings>();
    settings->gravity = {0, 2};
    settings->allow_sleeping = false;
    settings->set_enabled(false);
    settings->set_enabled(true);
    p.steps(150);
    EXPECT_NEAR(crate->position().y, 0.6f, 0.02f);
    EXPECT_TRUE(crate->get<Body>()->is_awake());
    EXPECT_GT(ball->position().y, 5);
    settings->set_enabled(false); // back to the world's defaults
    // The ball enters this phase near y = 14, still rising at 6 units a second, so it needs these
    // three seconds of default gravity to come back below 5.
    p.steps(150);
    EXPECT_LT(ball->position().y, 5);
    EXPECT_NEAR(crate->position().y, 0.5f, 0.02f);
    EXPECT_FALSE(crate->get<Body>()->is_awake());
}

TEST_F(Bodies, NoStepsWhileTimeIsStopped) {
    SceneObject* ball = p.ball("Ball", {0, 5, 0});
    p.w.engine.set_time_scale(0);
    // The engine's frames still run; with time scaled to zero they must not bring a physics step.
    p.steps(10);
    EXPECT_EQ(ball->position(), (Vec3{0, 5, 0}));
    p.w.engine.set_time_scale(1);
    p.steps(1);
    EXPECT_LT(ball->position().y, 5);
}

} // namespace
} // namespace by
