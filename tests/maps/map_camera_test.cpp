// The building map's camera through the real game scene: where it starts, the pinch and wheel zoom
// within their limits, the view kept on the town map at both limits, and a view wider than the map.
#include "maps_world.h"

#include "game/maps/Orv_MapCameraController.h"

#include "platform/input/input.h"
#include "platform/render/render.h"
#include "platform/store/store.h"

#include <gtest/gtest.h>

namespace by::test {
namespace {

using game::Orv_GameHandler;
using game::Orv_MapCameraController;

// The town map: 16 × 26 units around (20, 0).
constexpr float map_min_x = 12, map_max_x = 28, map_min_y = -13, map_max_y = 13;

Orv_MapCameraController& open_map_camera(World& w, Orv_GameHandler& h) {
    h.OnButtonClickSwitchBuildingMenu();
    w.seconds(1);
    auto* cam = w.at("/MenuScene/MapMenu/BuildingCamera").get<Orv_MapCameraController>();
    if (!cam) throw std::runtime_error("no map camera");
    return *cam;
}

Vec3 camera_at(Orv_MapCameraController& c) {
    return c.cam->object().position();
}

void wheel(World& w, float v) {
    input::wheel(v);
    w.frames(1);
}

// Drags the map by `px` screen pixels, in `strokes` separate drags.
void drag_by(World& w, Vec2 px, int strokes = 1) {
    const Vec2 from{540, 960};
    for (int i = 0; i < strokes; ++i) {
        pointer_down(from);
        w.frames(1);
        pointer_move(from + px);
        w.frames(1);
        pointer_up(from + px);
        w.frames(1);
    }
}

struct OutputSize {
    explicit OutputSize(render::Size s) { render::set_output_size(s); }
    ~OutputSize() { render::set_output_size({1080, 1920}); }
};

TEST(MapCamera, StartsOverTheLastClaimedBuilding) {
    struct Case {
        int claimed;
        Vec2 expect; // the place, or the scene's own position when no place is named
    };
    // Places 0 and 2 of the town; place 0 lies near the map's lower edge, which the view keeps to.
    const float half_height = 7;
    for (const Case& c : {Case{0, {16, map_min_y + half_height}}, Case{1, {16, map_min_y + half_height}},
                          Case{3, {16.2f, -5.3f}}, Case{99, {20, 0}}}) {
        SCOPED_TRACE(c.claimed);
        World w;
        by::store::current().set_int("buildingLevel", c.claimed);
        Orv_GameHandler& h = open_game(w);
        Orv_MapCameraController& cam = open_map_camera(w, h);
        EXPECT_NEAR(camera_at(cam).x, c.expect.x, 1e-4);
        EXPECT_NEAR(camera_at(cam).y, c.expect.y, 1e-4);
        EXPECT_FLOAT_EQ(camera_at(cam).z, -10);
    }
}

TEST(MapCamera, PinchAndWheelZoomWithinTheLimits) {
    World w;
    Orv_GameHandler& h = open_game(w);
    Orv_MapCameraController& cam = open_map_camera(w, h);
    ASSERT_FLOAT_EQ(cam.cam->orthographic_size, 7);

    // Two fingers 100 pixels further apart than a frame before: one unit smaller.
    input::touch(0, input::TouchEvent::down, 400, 960);
    input::touch(1, input::TouchEvent::down, 680, 960);
    w.frames(1);
    input::touch(1, input::TouchEvent::move, 780, 960);
    w.frames(1);
    EXPECT_NEAR(cam.cam->orthographic_size, 6, 1e-4);
    input::touch(1, input::TouchEvent::move, 1080, 960);
    input::touch(0, input::TouchEvent::move, 0, 960);
    w.frames(1);
    EXPECT_FLOAT_EQ(cam.cam->orthographic_size, cam.minCamSize);
    input::touch(1, input::TouchEvent::up, 1080, 960);
    input::touch(0, input::TouchEvent::up, 0, 960);
    w.frames(1);

    wheel(w, -100);
    EXPECT_FLOAT_EQ(cam.cam->orthographic_size, cam.maxCamSize);
    wheel(w, 0.5f);
    EXPECT_FLOAT_EQ(cam.cam->orthographic_size, cam.maxCamSize - 0.5f);
    wheel(w, 100);
    EXPECT_FLOAT_EQ(cam.cam->orthographic_size, cam.minCamSize);
}

TEST(MapCamera, TheViewStaysOnTheMapAtBothZoomLimits) {
    World w;
    Orv_GameHandler& h = open_game(w);
    Orv_MapCameraController& cam = open_map_camera(w, h);
    for (float zoom : {100.0f, -100.0f}) {
        SCOPED_TRACE(zoom);
        wheel(w, zoom);
        const float hh = cam.cam->orthographic_size, hw = hh * cam.cam->aspect();
        drag_by(w, {-1000, -1900}, 8); // the finger goes left and up: the view goes right and down
        EXPECT_NEAR(camera_at(cam).x, map_max_x - hw, 1e-4);
        EXPECT_NEAR(camera_at(cam).y, map_min_y + hh, 1e-4);
        drag_by(w, {1000, 1900}, 8);
        EXPECT_NEAR(camera_at(cam).x, map_min_x + hw, 1e-4);
        EXPECT_NEAR(camera_at(cam).y, map_max_y - hh, 1e-4);
    }
    // Zooming out at the edge pushes the view back onto the map.
    wheel(w, 100);
    drag_by(w, {-1000, 0}, 8);
    wheel(w, -100);
    EXPECT_NEAR(camera_at(cam).x, map_max_x - cam.maxCamSize * cam.cam->aspect(), 1e-4);
}

TEST(MapCamera, ADragKeepsTheGrabbedPointUnderTheFinger) {
    World w;
    by::store::current().set_int("buildingLevel", 3);
    Orv_GameHandler& h = open_game(w);
    Orv_MapCameraController& cam = open_map_camera(w, h);
    const Vec3 grabbed = cam.cam->screen_to_world({540, 960});
    pointer_down({540, 960});
    w.frames(1);
    pointer_move({480, 1020});
    w.frames(1);
    const Vec3 under = cam.cam->screen_to_world({480, 1020});
    EXPECT_NEAR(under.x, grabbed.x, 1e-3);
    EXPECT_NEAR(under.y, grabbed.y, 1e-3);
}

TEST(MapCamera, APinchEndedByTheFirstFingerLeavesNoStaleGrab) {
    World w;
    by::store::current().set_int("buildingLevel", 6);
    Orv_GameHandler& h = open_game(w);
    Orv_MapCameraController& cam = open_map_camera(w, h);
    input::touch(0, input::TouchEvent::down, 300, 700);
    input::touch(1, input::TouchEvent::down, 700, 1200);
    w.frames(1);
    input::touch(0, input::TouchEvent::up, 300, 700);
    w.frames(1);
    input::touch(1, input::TouchEvent::up, 700, 1200);
    w.frames(1);
    EXPECT_FALSE(cam.isClicked);
    // A new drag grabs the point under the new press.
    const Vec3 grabbed = cam.cam->screen_to_world({600, 1000});
    pointer_down({600, 1000});
    w.frames(1);
    pointer_move({640, 1040});
    w.frames(1);
    const Vec3 under = cam.cam->screen_to_world({640, 1040});
    EXPECT_NEAR(under.x, grabbed.x, 1e-3);
    EXPECT_NEAR(under.y, grabbed.y, 1e-3);
}

TEST(MapCamera, AViewWiderThanTheMapRestsOnItsCentre) {
    World w;
    OutputSize wide({3840, 1080});
    Orv_GameHandler& h = open_game(w);
    Orv_MapCameraController& cam = open_map_camera(w, h);
    for (float zoom : {-100.0f, 100.0f}) {
        SCOPED_TRACE(zoom);
        wheel(w, zoom);
        ASSERT_GT(cam.cam->orthographic_size * cam.cam->aspect(), (map_max_x - map_min_x) / 2);
        drag_by(w, {-800, 0});
        for (int i = 0; i < 3; ++i) {
            w.frames(1);
            EXPECT_FLOAT_EQ(camera_at(cam).x, 20) << "frame " << i;
        }
    }
}

} // namespace
} // namespace by::test
