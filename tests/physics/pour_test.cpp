// The liquid as drawn: a pool pours off a shelf into a glass while a tap adds a second liquid, each
// spawner drawn as one merged surface over the camera's sprites.
#include "physics_fixture.h"

#include "render/golden.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace by {
namespace {

TEST(Pour, APoolPoursIntoAGlassAndIsDrawnAsOneSurface) {
    test::PhysicsWorld p;
    p.load("Pour");
    auto* pool = p.at("/Pool").get<physics::LiquidSpawner>();
    p.steps(150);
    // Most of the pool ends up in the glass (inner x -0.4..1.2, below its rim).
    int in_glass = 0;
    for (auto& h : pool->particles()) {
        const Vec3 at = h->position();
        in_glass += at.x > -0.4f && at.x < 1.2f && at.y < -0.4f;
    }
    EXPECT_GT(in_glass, 100);

    SDL_Surface* shot = p.w.shot();
    ASSERT_NE(shot, nullptr);
    // Liquid of either colour lies on the glass's floor; beside the glass is bare background.
    const auto px = [&](Vec2 world) {
        return test::pixel(shot, 135 + static_cast<int>(world.x * 96), 240 - static_cast<int>(world.y * 96));
    };
    const unsigned floor_px = px({0.4f, -1.5f});
    EXPECT_TRUE(test::blue(floor_px) > 150 || test::red(floor_px) > 150) << std::hex << floor_px;
    const unsigned beside = px({-1.0f, -1.5f});
    EXPECT_EQ(beside & 0xFFFFFF, 0x1c2430u) << std::hex << beside;
    std::string message;
    EXPECT_TRUE(test::matches_golden(shot, "../../physics/golden/pour", message)) << message;
    SDL_FreeSurface(shot);
}

// A container's front marked `over_overlays` is drawn over the liquid in it; unmarked, the liquid covers it.
TEST(Pour, AGlassFrontMarkedOverOverlaysIsDrawnOverTheLiquid) {
    test::PhysicsWorld p;
    p.load("Pour");
    p.steps(150);
    const auto floor_px = [&] {
        SDL_Surface* shot = p.w.shot();
        const unsigned px =
            test::pixel(shot, 135 + static_cast<int>(0.4f * 96), 240 + static_cast<int>(1.62f * 96));
        SDL_FreeSurface(shot);
        return px & 0xFFFFFF;
    };
    EXPECT_NE(floor_px(), 0xc8c0b0u); // the liquid lies over the glass's floor
    p.at("/Glass/Bottom").get<render::Sprite>()->over_overlays = true;
    EXPECT_EQ(floor_px(), 0xc8c0b0u);
}

} // namespace
} // namespace by
