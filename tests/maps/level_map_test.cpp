// The level map through the real game scene: the level-up after a finished chapter, the drag with its
// clamps, the flicks and the snap at the release, and the test key.
#include "maps_world.h"

#include "game/maps/Orv_LevelMapManager.h"
#include "game/maps/Orv_LevelMenuManager.h"

#include "platform/store/store.h"

#include <gtest/gtest.h>

namespace by::test {
namespace {

using game::Orv_GameHandler;
using game::Orv_LevelMapManager;
using Swipe = Orv_LevelMapManager::SwipeType;

constexpr const char* level_map = "/MenuScene/LevelMenu/Orv_LevelMapManager";

float alpha_of(World& w, int marker) {
    return w.at(std::string(level_map) + "/Level" + std::to_string(marker + 1))
        .get<render::Sprite>()
        ->color.a;
}

// The level menu shown from the main menu's levels control, without a level-up.
Orv_LevelMapManager& open_level_menu(World& w, Orv_GameHandler& h) {
    h.SwitchLevelMenuFromMainMenu();
    w.seconds(1);
    return *h.Orv_LevelMapManager;
}

TEST(LevelUp, TheFirstOfAFreshStoreRevealsMarkerZeroAndNotTheOneAbove) {
    World w;
    Orv_GameHandler& h = open_game(w);
    Orv_LevelMapManager& map = *h.Orv_LevelMapManager;
    SceneObject& indicator = *map.levelMapIndicator;
    const double pressed = w.engine().time.game_time;
    // The level menu is created by this very switch, after its level-up has read the key.
    h.Switch_Scene();
    ASSERT_TRUE(w.run_until([&] { return h.LevelMenu->active_self(); }, 2.0));
    const double up = w.time_of("sound", {{"op", "play"}, {"name", "Activate_New_Chapter_Sound"}});
    EXPECT_NEAR(up - pressed, 0.8, World::dt + 1e-6);
    EXPECT_NEAR(w.time_of("set", {{"key", "activatedTropy"}, {"int", 1}}), up, 1e-6);
    EXPECT_NEAR(w.time_of("set", {{"key", "levelmap_level"}, {"int", 1}}), up, 1e-6);
    EXPECT_NEAR(indicator.local_position.y, -2.5f, 0.1f);
    EXPECT_TRUE(map.isSwiping);
    EXPECT_NEAR(alpha_of(w, 0), map.transparentColor.a, 1e-4) << "marker 0 starts hidden and fades in";

    w.seconds(0.25);
    EXPECT_NEAR(indicator.local_position.y, -1.25f, 0.1f) << "a linear move";
    w.seconds(0.3);
    EXPECT_FLOAT_EQ(indicator.local_position.y, 0);
    EXPECT_FALSE(map.isSwiping);
    w.seconds(0.6);
    EXPECT_FLOAT_EQ(alpha_of(w, 0), map.mainColor.a);
    EXPECT_NEAR(alpha_of(w, 1), map.transparentColor.a, 1e-4);
    EXPECT_EQ(map.index, 0);

    // After a restart the indicator stands on the key's level, still hidden, marker 0 as the scene has it.
    h.RestartGame();
    w.frames(2);
    Orv_GameHandler& again = *Orv_GameHandler::get();
    Orv_LevelMapManager& reopened = open_level_menu(w, again);
    EXPECT_FLOAT_EQ(reopened.levelMapIndicator->local_position.y, 2.5f);
    EXPECT_FLOAT_EQ(alpha_of(w, 0), 1.0f);
    EXPECT_NEAR(alpha_of(w, 1), reopened.transparentColor.a, 1e-4);
    EXPECT_EQ(by::store::current().get_int("levelmap_level"), 1);
}

// A gesture on the indicator: it is put at `from`, the finger goes down on it, travels to where the
// indicator stands at `to` in `steps` frames, rests `rest` seconds and lifts.
struct Gesture {
    float from;
    float to;
    float sideways = 0; // world units of horizontal finger travel
    int steps = 3;
    float back = 0; // world units the finger eases back before resting
    double rest = 0;
};

Vec2 screen_at_height(SceneObject& indicator, float h, float sideways = 0) {
    SceneObject& parent = *indicator.parent();
    Vec3 world = parent.to_world({0, h, 0});
    world.x += sideways;
    return screen_of(indicator, world);
}

void play(World& w, Orv_LevelMapManager& map, const Gesture& g) {
    SceneObject& indicator = *map.levelMapIndicator;
    indicator.local_position.y = g.from;
    const Vec2 start = screen_at_height(indicator, g.from);
    const Vec2 end = screen_at_height(indicator, g.to, g.sideways);
    pointer_down(start);
    w.frames(1);
    for (int i = 1; i <= g.steps; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(g.steps);
        pointer_move(start + (end - start) * f);
        w.frames(1);
    }
    Vec2 last = end;
    if (g.back != 0) {
        const float px_per_unit = 1920.0f / 12.0f;
        last.y += (end.y < start.y ? 1 : -1) * g.back * px_per_unit;
        pointer_move(last);
        w.frames(1);
    }
    w.seconds(g.rest);
    pointer_up(last);
    w.frames(1);
}

TEST(Release, FlicksMoveOneLevelWithinTheirBoundsAndASlowDragSnaps) {
    // 1.6 world units of finger travel carry the indicator 1.6 / 0.33 = 4.85 of the map's units and
    // the joystick's rectangle 1.3, since it trails the finger by its radius.
    constexpr float travel = 1.6f / 0.33f;
    struct Case {
        const char* what;
        Gesture g;
        float end;
        Swipe swipe;
    };
    const Case cases[] = {
        {"flick up at 19.9", {19.9f - travel, 19.9f}, 20, Swipe::Up},
        {"flick up at 20.5 is out of bounds", {20.5f - travel, 20.5f}, 20.5f, Swipe::None},
        {"flick down at 6", {6 + travel, 6}, 5, Swipe::Down},
        {"flick down at 4 is out of bounds", {4 + travel, 4}, 4, Swipe::None},
        {"a short upward flick counts as a downward one", {10, 10 + 0.5f / 0.33f}, 10, Swipe::Down},
        {"a tap moves nothing", {7, 7, 0, 0}, 7, Swipe::None},
        {"a horizontal flick only names its side", {7, 7, 1.6f}, 7, Swipe::Right},
        {"a short one to the right is a left one", {7, 7, 0.8f}, 7, Swipe::Left},
        {"a slow drag snaps to the level below", {5, 5 + 2 / 0.33f, 0, 10, 0.05f, 4.0}, 10, Swipe::Up},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        by::store::current().set_int("levelmap_level", 4);
        Orv_GameHandler& h = open_game(w);
        Orv_LevelMapManager& map = open_level_menu(w, h);
        play(w, map, c.g);
        w.seconds(0.6);
        EXPECT_NEAR(map.levelMapIndicator->local_position.y, c.end, 1e-3);
        EXPECT_EQ(map.swipeType, c.swipe);
        EXPECT_FALSE(map.isSwiping);
    }
}

TEST(Release, PressesDuringAOneLevelMoveAreIgnored) {
    World w;
    by::store::current().set_int("levelmap_level", 4);
    Orv_GameHandler& h = open_game(w);
    Orv_LevelMapManager& map = open_level_menu(w, h);
    play(w, map, {15 - 1.6f / 0.33f, 15});
    ASSERT_TRUE(map.isSwiping);
    pointer_down({540, 1700});
    w.frames(1);
    pointer_move({540, 1800});
    w.frames(1);
    EXPECT_FALSE(map.isClicked);
    pointer_up({540, 1800});
    w.seconds(0.6);
    EXPECT_FLOAT_EQ(map.levelMapIndicator->local_position.y, 17.5f);
    EXPECT_EQ(map.swipeType, Swipe::Up);
}

TEST(Drag, TheIndicatorFollowsTheFingerWithinTheRoad) {
    World w;
    by::store::current().set_int("levelmap_level", 4);
    Orv_GameHandler& h = open_game(w);
    Orv_LevelMapManager& map = open_level_menu(w, h);
    SceneObject& indicator = *map.levelMapIndicator;
    ASSERT_FLOAT_EQ(indicator.local_position.y, 10);
    const Vec2 start = screen_at_height(indicator, 10);
    pointer_down(start + Vec2{30, 20}); // off the indicator's centre: it keeps its offset to the finger
    w.frames(1);
    pointer_move(screen_at_height(indicator, 12) + Vec2{30, 20});
    w.frames(1);
    EXPECT_NEAR(indicator.local_position.y, 12, 1e-3);
    pointer_move({540, 0});
    w.frames(1);
    EXPECT_FLOAT_EQ(indicator.local_position.y, 22.5f);
    pointer_move({540, 1919});
    w.frames(1);
    EXPECT_FLOAT_EQ(indicator.local_position.y, 0);
    EXPECT_TRUE(map.isClicked);
}

TEST(Keys, KeyTwoAdvancesTwoLevelsUpToTheLastMarker) {
    for (int start : {3, 10}) {
        SCOPED_TRACE(start);
        World w;
        by::store::current().set_int("levelmap_level", start);
        Orv_GameHandler& h = open_game(w);
        open_level_menu(w, h);
        key(w, "2");
        const int advanced = start < 10 ? 1 : 0;
        EXPECT_EQ(by::store::current().get_int("levelmap_level"), start + advanced);
        w.seconds(1.2);
        EXPECT_EQ(by::store::current().get_int("levelmap_level"), start + 2 * advanced);
        EXPECT_TRUE(h.LevelMenu->active_self());
    }
}

TEST(FreeDrag, TheLevelMenuManagerFollowsTheFingerWithNoLimit) {
    World w;
    open_game(w);
    SceneObject* root = w.engine().create_object("FreeDrag");
    SceneObject* knob = w.engine().create_object("Knob", root);
    auto* drag = root->add<game::Orv_LevelMenuManager>();
    drag->levelMapIndicator = knob;
    knob->local_position = {1, 2, 0};
    pointer_down({540, 960}); // world (0, 0)
    w.frames(1);
    EXPECT_TRUE(drag->isBeingHeld);
    pointer_move({900, 960 - 160 * 40});
    w.frames(1);
    EXPECT_FLOAT_EQ(knob->local_position.x, 1);
    EXPECT_NEAR(knob->local_position.y, 42, 1e-3);
    pointer_up({900, 0});
    w.frames(1);
    EXPECT_FALSE(drag->isBeingHeld);
}

} // namespace
} // namespace by::test
