// Movers and paths in fixture puzzles, through the real frame loop: arrows, the finish zone, the climb,
// the lift, the springboard, the swap and the nozzle.
#include "fixture_puzzle.h"

#include "game/puzzle/Boran_Pin.h"
#include "game/puzzle/Climb_Mover.h"
#include "game/puzzle/Finish_Trigger.h"
#include "game/puzzle/Follow_The_Path.h"
#include "game/puzzle/Object_Mover.h"
#include "game/puzzle/Rise_Above.h"
#include "game/puzzle/Swapper.h"
#include "game/puzzle/TransformToMouseDirection.h"

#include "platform/input/input.h"
#include "platform/physics/body.h"
#include "platform/physics/collider.h"
#include "platform/physics/liquid.h"
#include "platform/render/camera.h"
#include "platform/render/render.h"
#include "platform/render/sprite.h"
#include "platform/store/store.h"

#include <gtest/gtest.h>

#include <cmath>

namespace by::test {
namespace {

// Measures in the plane only; a difference in z does not count.
float distance(const SceneObject& o, Vec3 p) {
    return std::hypot(o.position().x - p.x, o.position().y - p.y);
}

TEST(Arrows, ATapRoutesTheCharactersAndALaterTapOrAnArrowReachedRoutesThemAgain) {
    World w;
    // Yelli last in the tree: the arrows come on before she does, and must find her all the same.
    Fixture f = show_fixture(w, "Arrows", [](SceneObject& root) {
        root.find_child("Yelli")->set_sibling_index(static_cast<int>(root.child_count()) - 1);
    });
    SceneObject& yelli = f.at("Yelli");
    auto& path = f.get<game::Follow_The_Path>("Yelli");
    // Copied before the first tap, so that the last check can show Boran stayed put through all
    // the rerouting.
    const Vec3 boran_at = f.at("Boran").position();
    tap(w, f.path + "/ArrowA");
    EXPECT_TRUE(w.has("anim", {{"path", f.path + "/Yelli"}, {"state", "Run"}}));
    w.seconds(0.5);
    const Vec3 halfway = yelli.position();
    // Half a second at that speed is one unit of the way.
    EXPECT_NEAR(halfway.x, -1.0, 0.1); // 2 units a second towards ArrowA
    // A second tap before she arrives: she heads for the new arrow from where she is.
    tap(w, f.path + "/ArrowB");
    w.seconds(0.2);
    // The new arrow is reached by going up, so a rise in y soon after the tap shows that she
    // turned at once and did not finish the first leg.
    EXPECT_GT(yelli.position().y, halfway.y);
    // The index moves on when the waypoint is reached. The position is then compared almost
    // exactly, because she is placed on the arrow and not just near it.
    ASSERT_TRUE(w.run_until([&] { return path.waypointIndex == 1; }, 4));
    EXPECT_LT(distance(yelli, f.at("ArrowB").position()), 1e-4);
    EXPECT_EQ(by::store::current().get_string("Puzzle_State"), "Completed");
    // The last arrow sends her off to the right.
    tap(w, f.path + "/ArrowFinish");
    ASSERT_TRUE(w.run_until([&] { return yelli.position().x > 3.0f; }, 4));
    // Tapping the finish arrow replaces the route: its first waypoint now lies 10 units to the
    // right of the arrow. `at` throws if the route is empty, so a missing waypoint fails the test
    // cleanly.
    EXPECT_FLOAT_EQ(path.GO.at(0).x, f.at("ArrowFinish").position().x + 10);
    // Boran has no route of his own: the arrows leave him where he is.
    EXPECT_LT(distance(f.at("Boran"), boran_at), 0.01);
}

TEST(Arrows, ASwimmingYelliSwimsAndFailsWithoutHerSadPose) {
    World w;
    Fixture f = show_fixture(w, "Arrows", [](SceneObject& root) {
        // Set before the fixture is shown, because the animation is chosen as she comes on: the
        // "Swim" event is expected without another frame being run.
        root.find_child("Yelli")->get<game::Follow_The_Path>()->Drop_Down_2 =
            game::Follow_The_Path::Anim_State::Sea;
    });
    EXPECT_TRUE(w.has("anim", {{"path", f.path + "/Yelli"}, {"state", "Swim"}}));
    // Fails her directly, so the test needs no hazard. The scream and the panel must still come;
    // only the sad pose is left out.
    f.area.yelli->Fail_It();
    w.frames(1);
    EXPECT_TRUE(w.has("audio", {{"op", "one_shot"}, {"clip", "Sounds/scream_yelli"}}));
    EXPECT_FALSE(w.has("anim", {{"path", f.path + "/Yelli"}, {"state", "Yelli_Sad"}}));
    EXPECT_TRUE(f.area.fail->active_self());
}

TEST(FinishZone, WinsOnceForTheFirstCharacterAndTheMeetingAfterItAdvancesNothingMore) {
    World w;
    Fixture f = show_fixture(w, "Finish_Zone");
    ASSERT_TRUE(w.run_until([&] { return f.area.complete->active_self(); }, 3));
    // One win raises both counters by one. The later check expects the same "1/1", so neither the
    // second character nor the meeting may count again.
    EXPECT_EQ(advances(), "1/1");
    EXPECT_TRUE(w.has("log", {{"text", "hey hey"}}));
    EXPECT_EQ(by::store::current().get_string("failedPuzzle"), "false");
    // Boran walks in too, then into Yelli at the wall, before the solved puzzle leaves the screen.
    ASSERT_TRUE(w.run_until([&] { return f.area.yelli->isFinished && f.area.boran->isFinished; }, 1.8));
    w.frames(2);
    EXPECT_EQ(advances(), "1/1");
}

TEST(FinishZone, EnteredAfterALossAdvancesNothingAndOpensNoPanel) {
    World w;
    Fixture f = show_fixture(w, "Finish_Zone");
    // The loss comes first and the characters walk on, so the zone is still entered afterwards.
    f.area.boran->Fail_It();
    ASSERT_TRUE(f.area.fail->active_self());
    // Despite its name, the flag becomes true even when no level is gained: it marks that the zone
    // has been used. That is why the test can wait on it and then expect "0/0".
    ASSERT_TRUE(w.run_until([&] { return f.get<game::Finish_Trigger>("FinishZone").isIncreasedLevel; }, 3));
    w.frames(2);
    EXPECT_EQ(advances(), "0/0");
    EXPECT_FALSE(f.area.complete->active_self());
}

TEST(Climb, ACrateFallingBelowTheHeightSendsBothClimbersToTheirGoals) {
    World w;
    Fixture f = show_fixture(w, "Climb");
    auto& climb = f.get<game::Climb_Mover>("Crate");
    // With the pin in place the crate stays above the height, so a second passes without a climb.
    w.seconds(1);
    EXPECT_FALSE(climb.Climb_State);
    tap(w, f.path + "/Pin_1");
    ASSERT_TRUE(w.run_until([&] { return climb.Climb_State; }, 3));
    w.seconds(2);
    EXPECT_TRUE(f.get<render::Sprite>("Crate").flip_y);
    // The crate loses both its Body and its collider. The climbers below lose only the Body and
    // keep their collider as a trigger, so they pass through things on the way up but can still be
    // detected.
    EXPECT_EQ(f.at("Crate").get<physics::Body>(), nullptr);
    EXPECT_EQ(f.at("Crate").get<physics::BoxCollider>(), nullptr);
    // Yelli, the first climber, has no animator: she climbs all the same.
    EXPECT_LT(distance(f.at("Yelli"), f.at("GoalLeft").position()), 1e-4);
    // Both climbers must end on their goals almost exactly, each on a different one, which would
    // show if the two goals were exchanged.
    EXPECT_LT(distance(f.at("Boran"), f.at("GoalRight").position()), 1e-4);
    for (const char* who : {"Boran", "Yelli"}) {
        EXPECT_EQ(f.at(who).get<physics::Body>(), nullptr) << who;
        EXPECT_TRUE(f.get<physics::BoxCollider>(who).is_trigger) << who;
    }
    EXPECT_TRUE(w.has("anim", {{"path", f.path + "/Boran"}, {"state", "Climb"}}));
    EXPECT_FALSE(f.area.fail->active_self());
}

TEST(Mover, ATappedLiftStopsAUnitShortOfItsTarget) {
    for (bool parent : {false, true}) {
        SCOPED_TRACE(parent);
        World w;
        Fixture f = show_fixture(w, "Mover", [&](SceneObject& root) {
            // The flag decides whether the component moves its own object or the parent, so the
            // same tap is tried with both.
            root.find_child("LiftHolder/Lift")->get<game::Object_Mover>()->Parent_State = parent;
        });
        auto& mover = f.get<game::Object_Mover>("LiftHolder/Lift");
        SceneObject& moved = parent ? f.at("LiftHolder") : f.at("LiftHolder/Lift");
        const float start = moved.position().x;
        tap(w, f.path + "/LiftHolder/Lift");
        // Read after the tap, so the frames the tap itself takes are not counted in the travel
        // time.
        const double began = w.engine().time.game_time;
        ASSERT_TRUE(w.run_until([&] { return !mover.Move_State; }, 3));
        // The lift sits 3 units from its target, its holder 2.5: both stop one unit short.
        EXPECT_NEAR(w.engine().time.game_time - began, parent ? 0.6 : 0.8, 0.05);
        EXPECT_NEAR(moved.position().x, 1.5f, 0.05) << start;
        // Another second shows that it has really stopped and does not creep on to the target.
        w.seconds(1);
        EXPECT_NEAR(moved.position().x, 1.5f, 0.05);
    }
}

TEST(Rise, TheSpringboardLiftsBoranUntilHeMeetsItAndLeavesHimUntouchable) {
    World w;
    Fixture f = show_fixture(w, "Rise");
    auto& rise = f.get<game::Rise_Above>("Spring");
    const float ground_y = f.at("Boran").position().y;
    tap(w, f.path + "/Spring");
    EXPECT_TRUE(w.has("anim", {{"path", f.path + "/Boran"}, {"state", "Jump"}}));
    // The component disables itself when Boran meets the springboard, which marks the end of the
    // lift.
    ASSERT_TRUE(w.run_until([&] { return !rise.enabled(); }, 3));
    EXPECT_GT(f.at("Boran").position().y, ground_y + 1);
    EXPECT_TRUE(f.area.boran->Untouchable);
    // He falls back; a lethal ball on his head spares him.
    f.at("Spikes").set_active(true);
    w.seconds(3);
    // The flag outlasts the fall: landing does not take it back.
    EXPECT_TRUE(f.area.boran->Untouchable);
    EXPECT_FALSE(f.area.boran->isFinished);
    EXPECT_FALSE(f.area.fail->active_self());
}

TEST(Swap, TwoCratesTradePlacesInASecondOutOfPhysicsAndTheButtonTurnsYellowOnce) {
    World w;
    Fixture f = show_fixture(w, "Swap");
    SceneObject& a = f.at("CrateA");
    SceneObject& b = f.at("CrateB");
    auto& swapper = f.get<game::Swapper>("SwapButton");
    // Taken from the component, which keeps the starting places itself. The crates may have
    // settled a little since, hence the wide margin in the next check.
    const Vec3 a0 = swapper.Obj_1_Pos, b0 = swapper.Obj_2_Pos; // where they stood at the start
    EXPECT_LT(distance(a, a0), 0.1);
    tap(w, f.path + "/SwapButton");
    const double began = w.engine().time.game_time;
    ASSERT_TRUE(w.run_until([&] { return distance(a, b0) < 1e-4; }, 1));
    // The crates stand 2 units apart and move at 5 units a second, which makes 0.4 seconds.
    EXPECT_NEAR(w.engine().time.game_time - began, 2.0 / 5, 0.04);
    EXPECT_LT(distance(b, a0), 1e-4);
    // Arriving does not end the swap: the Body is still missing and the collider still off at this
    // point.
    EXPECT_EQ(a.get<physics::Body>(), nullptr);
    EXPECT_FALSE(a.get<physics::BoxCollider>()->enabled());
    ASSERT_TRUE(w.run_until([&] { return !swapper.Swap_State; }, 1));
    // The swap runs its full second, about 0.6 seconds beyond the arrival, and only then do the
    // crates return to physics.
    EXPECT_NEAR(w.engine().time.game_time - began, 1.0, 0.05);
    for (SceneObject* o : {&a, &b}) {
        ASSERT_NE(o->get<physics::Body>(), nullptr);
        // The Body was removed and is added anew, so the frozen rotation has to be set again; a
        // default Body could tip over.
        EXPECT_TRUE(o->get<physics::Body>()->freeze_rotation);
        EXPECT_TRUE(o->get<physics::BoxCollider>()->enabled());
    }
    const Color yellow = f.get<render::Sprite>("SwapButton").material_color;
    EXPECT_NEAR(yellow.r, game::Swapper::swapped_colour.r, 1e-5);
    EXPECT_NEAR(yellow.g, game::Swapper::swapped_colour.g, 1e-5);
    EXPECT_NEAR(yellow.b, game::Swapper::swapped_colour.b, 1e-5);
    // A second tap swaps nothing.
    tap(w, f.path + "/SwapButton");
    // Waits longer than a whole swap takes, so a second exchange would have finished and moved the
    // crate back.
    w.seconds(1.2);
    EXPECT_NEAR(a.position().x, b0.x, 0.05);
}

TEST(Swap, AnObjectDestroyedMidSwapLeavesTheOtherToFinish) {
    World w;
    Fixture f = show_fixture(w, "Swap");
    auto& swapper = f.get<game::Swapper>("SwapButton");
    // The crates trade places, so the second one heads for where the first one stood. That place
    // is stored in the component and outlives the destroyed crate.
    const Vec3 b_goal = swapper.Obj_1_Pos;
    tap(w, f.path + "/SwapButton");
    // Destroyed right after the tap, while both crates are still on their way.
    w.engine().destroy(&f.at("CrateA"));
    ASSERT_TRUE(w.run_until([&] { return !swapper.Swap_State; }, 1.5));
    EXPECT_LT(distance(f.at("CrateB"), b_goal), 1e-4);
    // The survivor must get its Body back, so the end of the swap may not give up when one of the
    // two is missing.
    EXPECT_NE(f.at("CrateB").get<physics::Body>(), nullptr);
}

TEST(Nozzle, FollowsThePointerAndPoursOnlyWhileItIsHeld) {
    World w;
    Fixture f = show_fixture(w, "Nozzle");
    SceneObject& nozzle = f.at("Nozzle");
    auto& spawner = f.get<physics::LiquidSpawner>("Nozzle");
    const render::Camera* camera = render::main_camera();
    ASSERT_NE(camera, nullptr);
    const Vec3 at = nozzle.position();
    // The pointer works in screen coordinates, so points are chosen in the world around the nozzle
    // and converted; the test then does not depend on the view size.
    const Vec2 right = camera->world_to_screen({at.x + 2, at.y, 0});
    const Vec2 far_left = camera->world_to_screen({at.x - 9, at.y, 0});
    const Vec2 pivot = camera->world_to_screen(at);
    w.seconds(0.5);
    EXPECT_FALSE(spawner.is_spawning);
    EXPECT_EQ(spawner.live_count(), 0);
    input::pointer_down(right.x, right.y);
    w.frames(1);
    // The nozzle points up at angle 0 and positive angles turn counterclockwise, so a pointer to
    // the right gives -90 and one to the left gives 90.
    EXPECT_NEAR(nozzle.rotation(), -90, 0.5);
    EXPECT_FLOAT_EQ(spawner.speed, 7);
    EXPECT_TRUE(spawner.is_spawning);
    w.seconds(0.5);
    input::pointer_move(far_left.x, far_left.y);
    w.frames(1);
    EXPECT_NEAR(nozzle.rotation(), 90, 0.5);
    // The speed follows the pointer's distance: 2 units away gave 7, and 9 units away gives 25.
    EXPECT_FLOAT_EQ(spawner.speed, 25);
    // On the pivot there is no direction to turn to: the nozzle keeps its angle.
    input::pointer_move(pivot.x, pivot.y);
    w.frames(1);
    // A direction of zero length cannot be normalised and would turn the angle into NaN, so that
    // is ruled out before the angle itself is compared.
    EXPECT_FALSE(std::isnan(nozzle.rotation()));
    EXPECT_NEAR(nozzle.rotation(), 90, 0.5);
    input::pointer_up(pivot.x, pivot.y);
    w.frames(2);
    EXPECT_FALSE(spawner.is_spawning);
    // Drops go from live to pooled when they end, so the sum is compared: it stays the same while
    // drops expire after the release.
    const int poured = spawner.live_count() + spawner.pooled_count();
    EXPECT_GT(poured, 0);
    w.seconds(1);
    EXPECT_EQ(spawner.live_count() + spawner.pooled_count(), poured);
}

} // namespace
} // namespace by::test
