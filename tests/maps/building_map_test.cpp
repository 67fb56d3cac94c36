// The building map through the real game scene: a claim by key 3 with the camera's flight, the claim
// after a solved puzzle, one claim at a time, leaving the map during a claim, and the lots' toggle.
#include "maps_world.h"

#include "game/maps/Orv_BuildingMapManager.h"
#include "game/maps/Orv_MapCameraController.h"
#include "game/video/Object_Manager.h"

#include "platform/render/sprite.h"
#include "platform/store/store.h"
#include "platform/ui/canvas.h"

#include <gtest/gtest.h>

namespace by::test {
namespace {

using game::GameState;
using game::Orv_BuildingMapManager;
using game::Orv_GameHandler;
using game::Orv_MapCameraController;

// The helpers below count from 0 while the scene's names count from 1: index 4 is Building5, Plot5
// and Place5.
constexpr const char* building_map = "/MenuScene/MapMenu/Orv_BuildingMapManager";

SceneObject& building(World& w, int i) {
    return w.at(std::string(building_map) + "/AchievedBuildings/Building" + std::to_string(i + 1));
}
SceneObject& plot(World& w, int i) {
    return w.at(std::string(building_map) + "/ClosedBuildings/Plot" + std::to_string(i + 1));
}
SceneObject& plots(World& w) {
    return w.at(std::string(building_map) + "/ClosedBuildings");
}
// This reads the stored count, not the scene, so it shows what would survive a restart.
int buildings_claimed() {
    return by::store::current().get_int("buildingLevel");
}
Orv_MapCameraController& camera(World& w) {
    return *w.at("/MenuScene/MapMenu/BuildingCamera").get<Orv_MapCameraController>();
}
Vec3 building_camera_at(World& w) {
    return camera(w).cam->object().position();
}
// Place i of the town, in the world.
Vec2 place(World& w, int i) {
    return w.at(std::string(building_map) + "/ActiveBuildings/Place" + std::to_string(i + 1)).position().xy();
}

// The switch gets a second to run, so callers can act on the map as soon as this returns.
void open_building_map(World& w, Orv_GameHandler& h) {
    h.OnButtonClickSwitchBuildingMenu();
    w.seconds(1);
}

// A short drag from the screen's centre; true when the camera moved.
bool pans(World& w) {
    // The drag goes 100 px left and 100 px down over three frames. It is a real drag: where
    // panning works, the camera is left in another place and the clock has moved on.
    const Vec3 before = building_camera_at(w);
    pointer_down({540, 960});
    w.frames(1);
    pointer_move({440, 1060});
    w.frames(1);
    pointer_up({440, 1060});
    w.frames(1);
    const Vec3 after = building_camera_at(w);
    return after.x != before.x || after.y != before.y;
}

// With four buildings stored the claim takes index 4. From the key press, the camera is there by
// 0.6 s, the count is stored and the lock told to go at 1.0 s, the building appears at 1.4 s, and
// the camera is free again by 3.05 s.
TEST(BuildingClaim, KeyThreeClaimsTheNextBuildingWhileTheCameraFliesThere) {
    World w;
    by::store::current().set_int("buildingLevel", 4);
    Orv_GameHandler& h = open_game(w);
    open_building_map(w, h);
    // Events from opening the map are dropped, so the times looked up below belong to this claim.
    w.clear();
    key(w, "3");
    const double t0 = w.engine().time.game_time;
    EXPECT_TRUE(camera(w).isReachingTarget);
    w.seconds(0.6);
    EXPECT_FLOAT_EQ(building_camera_at(w).x, place(w, 4).x);
    EXPECT_FLOAT_EQ(building_camera_at(w).y, place(w, 4).y);

    w.seconds(0.6);
    // A step may land a frame early or late; the small extra absorbs rounding in the summed frame
    // times.
    const auto near = [&](double at, double want) { EXPECT_NEAR(at - t0, want, World::dt + 1e-6); };
    near(w.time_of("set", {{"key", "buildingLevel"}, {"int", 5}}), 1.0);
    near(w.time_of("anim", {{"path", plot(w, 4).path() + "/Lock"}, {"trigger", "Dissappear"}}), 1.0);
    std::vector<std::string> played;
    for (auto& e : w.events("sound"))
        if (e["op"] == "play") played.push_back(e["name"]);
    const std::vector<std::string> three{"Activate_New_Building_Sound", "Building_Map_Background_Music",
                                         "PufSound"};
    // Only the last three sounds are compared, as others may have played before. The size check
    // keeps end() - 3 inside the list.
    ASSERT_GE(played.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(played.end() - 3, played.end()), three);

    w.seconds(0.4);
    near(w.time_of("active", {{"path", building(w, 4).path()}, {"on", true}}), 1.4);
    near(w.time_of("spawn", {{"path", building(w, 4).path() + "/BuildingSparkle(Clone)"}}), 1.4);
    // 1.6 s have passed here, so the claim is past its last timed event but the flight still goes
    // on.
    EXPECT_FALSE(lock_animations(plots(w))[5]) << "the other locks freeze";
    EXPECT_FALSE(pans(w)) << "no input during the flight";

    // The wait is counted from the key press because the drag above has used up frames of its own.
    w.seconds(3.05 - (w.engine().time.game_time - t0));
    EXPECT_FALSE(camera(w).isReachingTarget);
    EXPECT_TRUE(pans(w));
    w.seconds(1);
    EXPECT_TRUE(all_true(lock_animations(plots(w))));
    EXPECT_FALSE(h.Orv_BuildingMapManager->claiming());

    // After a restart the five buildings stand and their lots are gone.
    h.RestartGame();
    w.frames(2);
    // The handler is fetched again, since the restart may have replaced the one h refers to.
    open_building_map(w, *Orv_GameHandler::get());
    for (int i = 0; i < 11; ++i) {
        // For each of the eleven lots exactly one of the two shows: the building below index 5,
        // the closed plot from there on.
        EXPECT_EQ(building(w, i).active_self(), i < 5) << i;
        EXPECT_EQ(plot(w, i).active_self(), i >= 5) << i;
    }
}

TEST(BuildingClaim, ASolvedPuzzleOpensTheMapHalfASecondLater) {
    // 0 leaves buildings to claim and 11 leaves none. In the second case the panel must still be
    // released, but the map stays shut and the count stays at 11.
    for (int stored : {0, 11}) {
        SCOPED_TRACE(stored);
        World w;
        by::store::current().set_int("buildingLevel", stored);
        Orv_GameHandler& h = open_game(w);
        h.gameState = GameState::Puzzle;
        // The solved-puzzle panel's content, on the canvas of its own under the puzzle area.
        auto* group = w.at("/PuzzleScene/PuzzleCompletedCanvas").get<ui::CanvasGroup>();
        // The group starts blocked, so finding it interactable later proves that the routine
        // released it.
        group->set_interactable(false);
        Handle<SceneObject> panel(
            &w.at("/PuzzleScene/PuzzleCompletedCanvas/PuzzleCompletedPanel/Completed_Panel"));
        h.PuzzleScene->set_active(true);
        h.MenuScene->set_active(false);
        // The routine runs on a component of the puzzle scene, as the menu scene has just been
        // switched off.
        component_in(w, *h.PuzzleScene)
            .start_routine(h.Orv_BuildingMapManager->ActivateNewBuildingObject(panel));
        // The checks at 0.45 s and 0.55 s close in on the half second from both sides.
        w.seconds(0.45);
        EXPECT_FALSE(group->interactable);
        w.seconds(0.1);
        EXPECT_TRUE(group->interactable) << "the panel's nearest canvas group";
        const bool claims = stored < 11;
        EXPECT_EQ(h.MapMenu->active_self(), claims);
        // The map opens over the puzzle without changing the game's state.
        EXPECT_EQ(h.gameState, GameState::Puzzle);
        // This reaches 1.55 s: half a second until the map opens, and one more until the claim
        // stores its count.
        w.seconds(1.0);
        EXPECT_EQ(buildings_claimed(), claims ? 1 : 11);
    }
}

TEST(BuildingClaim, RequestsDuringAClaimAreDropped) {
    struct Case {
        const char* what;
        int stored;
        std::function<void(World&, Orv_GameHandler&)> second;
    };
    // Each way to ask for a building is tried while a claim runs. The last case starts from 10,
    // where a second claim would push the count past the eleven lots.
    const Case cases[] = {
        {"key 3 again", 0, [](World& w, Orv_GameHandler&) { key(w, "3"); }},
        {"the request flag", 0,
         [](World& w, Orv_GameHandler& h) {
             // The flag is set by hand and needs a frame for the manager to notice it.
             h.Orv_BuildingMapManager->achievedBuilding = true;
             w.frames(1);
         }},
        {"a second solved puzzle", 0,
         [](World&, Orv_GameHandler& h) {
             h.object_Manager->start_routine(h.Orv_BuildingMapManager->ActivateNewBuildingObject(nullptr));
         }},
        {"key 3 again at the last building", 10, [](World& w, Orv_GameHandler&) { key(w, "3"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        by::store::current().set_int("buildingLevel", c.stored);
        Orv_GameHandler& h = open_game(w);
        open_building_map(w, h);
        key(w, "3");
        // At 0.3 s the count is not stored yet, so a second claim let through now would start from
        // the same old number.
        w.seconds(0.3);
        c.second(w, h);
        // Six seconds outlast a whole claim, so a request that was merely put off would also show
        // up, as a count of stored + 2.
        w.seconds(6);
        EXPECT_EQ(buildings_claimed(), c.stored + 1);
        EXPECT_TRUE(building(w, c.stored).active_self());
        EXPECT_TRUE(all_true(lock_animations(plots(w))));
        EXPECT_FALSE(camera(w).isReachingTarget);
    }
}

TEST(BuildingClaim, LeavingTheMapDuringAClaimFinishesIt) {
    // The three moments fall into different stages: before the count is stored at 1.0 s, after the
    // building appears only by its count or not at all, and while just the camera's flight is
    // left.
    for (double leave_at : {0.3, 1.2, 2.5}) {
        SCOPED_TRACE(leave_at);
        World w;
        Orv_GameHandler& h = open_game(w);
        open_building_map(w, h);
        key(w, "3");
        w.seconds(leave_at);
        ASSERT_TRUE(camera(w).isReachingTarget);
        tap(w, "/MainSceneCanvas/MenuButton");
        EXPECT_FALSE(h.MapMenu->active_self());
        // There is no wait after the tap: leaving must bring the claim to its end state at once,
        // whichever stage it had reached.
        EXPECT_EQ(buildings_claimed(), 1);
        EXPECT_TRUE(building(w, 0).active_self());
        // Full scale and a fully transparent plot are the end values, so neither may be left
        // halfway.
        EXPECT_FLOAT_EQ(building(w, 0).local_scale.x, 1);
        EXPECT_FLOAT_EQ(plot(w, 0).get<render::Sprite>()->color.a, 0);
        EXPECT_TRUE(all_true(lock_animations(plots(w))));
        EXPECT_FALSE(camera(w).isReachingTarget);

        // Back on the map, it pans and zooms, and the next claim takes the next lot.
        open_building_map(w, h);
        EXPECT_TRUE(pans(w));
        key(w, "3");
        // The second claim gets time to finish, and taking index 1 shows that the first was
        // counted exactly once.
        w.seconds(4.5);
        EXPECT_EQ(buildings_claimed(), 2);
        EXPECT_TRUE(building(w, 1).active_self());
    }
}

TEST(BuildingMap, TheLotsToggleShowsThenHidesEveryLock) {
    World w;
    by::store::current().set_int("buildingLevel", 2);
    Orv_GameHandler& h = open_game(w);
    open_building_map(w, h);
    Orv_BuildingMapManager& map = *h.Orv_BuildingMapManager;
    map.ChangeBuildingMenu();
    EXPECT_TRUE(map.isBuildingPanelActive);
    // Two buildings are stored, so the lots still closed are indices 2 to 10. A plot's first child
    // is its lock.
    for (int i = 2; i < 11; ++i)
        EXPECT_TRUE(plot(w, i).child(0)->get<render::Sprite>()->enabled()) << i;
    // Clearing here leaves only the events of hiding to be counted.
    w.clear();
    map.ChangeBuildingMenu();
    EXPECT_FALSE(map.isBuildingPanelActive);
    int told = 0;
    for (auto& e : w.events("anim"))
        if (e.value("trigger", "") == "Dissappear") ++told;
    // All eleven locks are told to go, those of the two claimed lots included, so the count is 11
    // and not 9.
    EXPECT_EQ(told, 11);
    EXPECT_TRUE(all_true(lock_animations(plots(w))));
}

} // namespace
} // namespace by::test
