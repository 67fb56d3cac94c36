// Positions a script or an input sets beyond reason reach the physics world finite: the world keeps
// stepping, and nothing non-finite comes back out of it.
#include "physics_fixture.h"

#include "platform/render/camera.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace by::test {
namespace {

TEST(FinitePositions, AbsurdPositionsAndRotationsNeverReachThePhysicsWorld) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        Vec3 position;
        float rotation;
    } cases[] = {{"not a number", {nan, 0, 0}, 0},
                 {"infinite", {0, -inf, 0}, 0},
                 {"far out", {0, -3e38f, 0}, 0},
                 {"rotation not a number", {1, 1, 0}, nan}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld p;
        p.ground({0, -3, 0}, {20, 1});
        SceneObject* ball = p.ball("Ball", {0, 2, 0});
        SceneObject* crate = p.crate("Crate", {3, 2, 0});
        p.steps(2);
        ball->set_position(c.position);
        ball->set_rotation(c.rotation);
        p.steps(20);
        for (SceneObject* o : {ball, crate}) {
            const Vec3 at = o->position();
            EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y)) << o->name << " " << at.x << " " << at.y;
            EXPECT_TRUE(std::isfinite(o->rotation())) << o->name;
        }
    }
}

TEST(FinitePositions, ScreenToWorldStaysFiniteFarOffTheScreen) {
    PhysicsWorld p;
    auto* camera = p.make("Camera", {0, 0, -10})->add<render::Camera>();
    camera->orthographic = true;
    camera->orthographic_size = 5;
    for (const Vec2 px :
         {Vec2{540, -3e38f}, Vec2{std::numeric_limits<float>::quiet_NaN(), 0}, Vec2{1e30f, 1e30f}}) {
        const Vec3 w = camera->screen_to_world(px);
        EXPECT_TRUE(std::isfinite(w.x) && std::isfinite(w.y)) << px.x << " " << px.y;
    }
    // A finger dragged a few screens away still counts.
    EXPECT_LT(camera->screen_to_world({540, 960 + 1920 * 3}).y, camera->screen_to_world({540, 1920}).y);
}

} // namespace
} // namespace by::test
