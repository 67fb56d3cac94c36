// The result panels of a puzzle in the real game scene: the timeline of a solved and of a failed
// attempt, the controls that leave them, and what happens when references are missing.
#include "puzzle_world.h"

#include "game/maps/Orv_BuildingMapManager.h"
#include "game/puzzle/Outcome.h"
#include "game/puzzle/Panel_Opener.h"
#include "game/puzzle/Pin_Level_Manager.h"
#include "game/puzzle/Puzzle_Hint.h"
#include "game/screens/PanelVideoHandler.h"

#include "platform/input/input.h"
#include "platform/sdk/showhide.h"
#include "platform/store/store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "platform/video/video_player.h"

#include <gtest/gtest.h>

#include <set>

namespace by::test {
namespace {

using game::GameState;

// Runs both characters' rules, Yelli's first, as one contact between them does.
void meet(PuzzleArea& a) {
    touch(*a.yelli, a.boran->object());
    touch(*a.boran, a.yelli->object());
}

// False both when no object of that name is found and when the one found cannot be pressed. A
// negative check therefore says nothing about which of the two it was.
bool reachable(World& w, const std::string& name) {
    SceneObject* o = w.engine().find(name);
    return o && input::check_press(*o).reachable;
}

// Dereferences without a null check, so the canvas and its group must exist in the loaded scene.
ui::CanvasGroup& complete_group(World& w) {
    return *w.at("/PuzzleScene/PuzzleCompletedCanvas").get<ui::CanvasGroup>();
}

// Counts the plays of every clip since the log was last cleared, so a loop clip that starts would
// raise the number too.
int video_plays(const World& w) {
    int n = 0;
    for (const Event& e : w.events("video"))
        n += e["op"] == "play" ? 1 : 0;
    return n;
}

// Every building claimed: the claim only gives the panel's controls back, with no map in between.
void no_building_left(PuzzleArea& a) {
    by::store::current().set_int("buildingLevel", a.handler->Orv_BuildingMapManager->count());
}

// Lets one win run to the end and then compares the logged times, instead of stopping at each
// step.
TEST(SolvedPanel, ClipThenPanelAndSilenceThenCloudAndBuildingClaimWithoutAnAdvert) {
    World w;
    PuzzleArea a = open_puzzle(w);
    w.clear();
    // Taken right before the meeting, so the times below are seconds since the win.
    const double t0 = w.engine().time.game_time;
    meet(a);
    EXPECT_TRUE(w.has("anim", {{"path", a.boran->object().path()}, {"state", "Happy"}}));
    EXPECT_TRUE(w.has("anim", {{"path", a.yelli->object().path()}, {"state", "Happy"}}));
    EXPECT_TRUE(w.has("audio", {{"op", "one_shot"}, {"clip", "Sounds/yes_boran"}}));
    EXPECT_TRUE(w.has("audio", {{"op", "one_shot"}, {"clip", "Sounds/hohoho"}}));
    EXPECT_TRUE(w.has("video", {{"op", "play"}, {"clip", "Videos/panel_puzzle_complete"}}));
    // The opener's own picture covers the puzzle at once: no pin can be pulled any more.
    EXPECT_FALSE(reachable(w, "Pin_1"));
    // Long enough for the last step checked, the claim at 3.0.
    w.seconds(3.5);

    auto at = [&](const char* ev, const Event& f) { return w.time_of(ev, f) - t0; };
    // A step can only happen on a frame, so it may come up to one frame away from its nominal
    // time; the small extra absorbs rounding.
    const double tol = World::dt + 1e-6;
    EXPECT_NEAR(at("sound", {{"op", "stop"}, {"name", "Puzzle_Background_Sound"}}), 1.0, tol);
    EXPECT_NEAR(at("active", {{"path", a.completed_content->path()}, {"on", true}}), 1.0, tol);
    // No interstitial is ready, so the puzzle goes on at once, as after a closed advert.
    EXPECT_NEAR(at("active", {{"path", "/CloudCanvas/CloudEffectPanel"}, {"on", true}}), 1.5, tol);
    EXPECT_NEAR(at("sound", {{"op", "play"}, {"name", "Cloud_Panel_Switch_Sound"}}), 1.5, tol);
    EXPECT_TRUE(w.has("anim", {{"path", "/CloudCanvas/CloudEffectPanel"}, {"trigger", "Activate"}}));
    EXPECT_NEAR(at("active", {{"path", "/MenuScene/MapMenu"}, {"on", true}}), 2.0, tol);
    // The claim is written one second after the map opens, so the map is already on view when the
    // building level changes.
    EXPECT_NEAR(at("set", {{"key", "buildingLevel"}, {"int", 1}}), 3.0, tol);
    EXPECT_EQ(video_plays(w), 1) << "the complete sequence runs once";
    EXPECT_FALSE(w.at("/PuzzleScene").active_self()) << "no panel stays over the building map";
    // The building map is a detour within the puzzle state: the menu scene's map is shown, but the
    // game state changes only when the player continues.
    EXPECT_EQ(a.handler->gameState, GameState::Puzzle);
}

// Covers both ways back to the continue button: through the building map when a building can be
// claimed, and directly when all are claimed.
TEST(SolvedPanel, ThePanelsControlsComeBackAfterTheClaimAndContinueWithTheNextChapter) {
    for (bool buildings_left : {true, false}) {
        SCOPED_TRACE(buildings_left);
        World w;
        PuzzleArea a = open_puzzle(w);
        if (!buildings_left) no_building_left(a);
        meet(a);
        // Falls between the panel's content at 1.0 and the cloud at 1.5, the stretch in which the
        // controls must be frozen.
        w.seconds(1.1);
        EXPECT_FALSE(complete_group(w).interactable) << "frozen while the advert may come";
        if (buildings_left) {
            // Waits for both conditions, because the map's button must not be tapped while the
            // claim is still running.
            ASSERT_TRUE(w.run_until(
                [&] { return !a.handler->Orv_BuildingMapManager->claiming() && reachable(w, "MenuButton"); },
                8.0));
            tap(w, w.engine().find("MenuButton")->path()); // back from the building map
        }
        ASSERT_TRUE(w.run_until([&] { return reachable(w, "PuzzleNextButton"); }, 3.0))
            << "the continue control must come back without an advert";
        tap(w, w.engine().find("PuzzleNextButton")->path());
        EXPECT_EQ(by::store::current().get_string("failedPuzzle"), "false");
        EXPECT_EQ(a.handler->gameState, GameState::Video) << "one solved puzzle: the next chapter is a video";
        EXPECT_FALSE(w.at("/PuzzleScene").active_self());
        EXPECT_FALSE(a.complete->active_self());
        // Leaving has to switch off every part of the panel, the clip and its loop included, or it
        // would still be on when the next puzzle opens.
        EXPECT_FALSE(a.completed_content->active_self());
        EXPECT_FALSE(w.at("/PuzzleScene/PuzzleCompletedVideo").active_self());
        EXPECT_FALSE(w.at("/PuzzleScene/PuzzleCompletedVideo/Loop").active_self());
    }
}

// Stays in one world on purpose: whatever the first win left switched on or enabled is still there
// when the second win starts.
TEST(SolvedPanel, TheSecondSolvedPuzzleOfASessionShowsItsControlsOnlyAfterItsClip) {
    World w;
    PuzzleArea a = open_puzzle(w);
    no_building_left(a);
    meet(a);
    ASSERT_TRUE(w.run_until([&] { return reachable(w, "PuzzleNextButton"); }, 3.0));
    tap(w, w.engine().find("PuzzleNextButton")->path());
    // Back into the next puzzle in the same session, as the outcome flow does after a video chapter.
    by::store::current().set_int("GeneralLevel", 2);
    a.handler->Switch_Scene();
    // The first win raised "Pin_Level" to 1, so this call shows the second puzzle.
    w.at("/PuzzleScene/Pin_Level_Manager").get<game::Pin_Level_Manager>()->MoveToNextPuzzle();
    w.frames(2);
    // Each puzzle has its own characters, so the pieces must be fetched again; those in a belong
    // to the puzzle already solved.
    PuzzleArea b = pieces(w);
    ASSERT_NE(b.boran, a.boran) << "the second puzzle is shown";
    meet(b);
    // One frame is enough to expose controls left over from the first win, before the new clip has
    // had time to play.
    w.frames(1);
    EXPECT_FALSE(b.completed_content->active_self());
    EXPECT_FALSE(reachable(w, "PuzzleNextButton"));
    // Still short of the 1.0 second at which the content appears.
    w.seconds(0.8);
    EXPECT_FALSE(reachable(w, "PuzzleNextButton"));
    // From 2 to 3 here, and from 1 to 2 below: the second win advances each key once.
    EXPECT_EQ(by::store::current().get_int("GeneralLevel"), 3);
    EXPECT_EQ(by::store::current().get_int("Pin_Level"), 2);
    ASSERT_TRUE(w.run_until([&] { return reachable(w, "PuzzleNextButton"); }, 3.0));
}

// A win can be reported by several routes, and whichever comes after the first must find the
// sequence already running.
TEST(SolvedPanel, ReportingTheSameWinAgainRunsTheSequenceOnce) {
    World w;
    PuzzleArea a = open_puzzle(w);
    w.clear();
    meet(a);
    // The meeting has already opened the panel. This repeats the outcome step, and the next line
    // asks the opener directly.
    game::outcome::complete_panel_step(a.fail, a.complete);
    a.complete->get<game::Panel_Opener>()->DoPanelAction();
    // Runs past the cloud at 1.5, so a second sequence would have logged its sound as well.
    w.seconds(2.0);
    EXPECT_EQ(video_plays(w), 1);
    int clouds = 0;
    for (const Event& e : w.events("sound"))
        clouds += e["name"] == "Cloud_Panel_Switch_Sound" ? 1 : 0;
    EXPECT_EQ(clouds, 1);
}

// The clip object is enabled again for each win, so its link to the loop must survive repeated
// enabling without doubling.
TEST(PanelVideo, TheLoopFollowsTheClipOnceOnTheSameCameraHoweverOftenItIsEnabled) {
    World w;
    open_puzzle(w);
    SceneObject& clip = w.at("/PuzzleScene/PuzzleCompletedVideo");
    clip.set_active(true);
    clip.set_active(false);
    clip.set_active(true);
    auto* player = clip.get<video::VideoPlayer>();
    auto* loop = w.at("/PuzzleScene/PuzzleCompletedVideo/Loop").get<video::VideoPlayer>();
    // Read after two enables: if each enable subscribed anew, the count would have grown beyond 2.
    EXPECT_EQ(player->end_subscriber_count(), 2);
    // The loop's object is already active while the clip plays, but its player must wait for the
    // clip's end.
    ASSERT_TRUE(loop->object().active_self());
    EXPECT_FALSE(loop->is_playing());
    w.clear();
    // The limit follows the clip's own length, so a clip of another duration needs no change here.
    ASSERT_TRUE(w.run_until([&] { return loop->is_playing(); }, player->length() + 0.5));
    // Gives a duplicate end handler time to start the loop a second time before the plays are
    // counted.
    w.frames(2);
    int loop_plays = 0;
    for (const Event& e : w.events("video"))
        loop_plays += e["op"] == "play" && e["clip"] == "Videos/panel_puzzle_complete_loop" ? 1 : 0;
    EXPECT_EQ(loop_plays, 1);
    // Checked first because two empty cameras would also compare equal on the next line.
    EXPECT_TRUE(player->target_camera);
    EXPECT_EQ(loop->target_camera.get(), player->target_camera.get());
}

// The failed attempt has the same one second between clip and panel as the solved one, but ends on
// the panel and waits for the player.
TEST(FailedPanel, ClipThenPanelWithItsSoundAndNoTopBar) {
    World w;
    PuzzleArea a = open_puzzle(w);
    w.clear();
    const double t0 = w.engine().time.game_time;
    touch(*a.boran, tagged(w, "Player"));
    EXPECT_TRUE(w.has("video", {{"op", "play"}, {"clip", "Videos/panel_puzzle_failed"}}));
    EXPECT_TRUE(w.has("audio", {{"op", "one_shot"}, {"clip", "Sounds/scream_boran"}}));
    EXPECT_TRUE(w.has("anim", {{"path", a.boran->object().path()}, {"state", "Boran_Sad"}}));
    EXPECT_FALSE(reachable(w, "Pin_1"));
    w.seconds(1.5);
    // The sound belongs to the panel, not to the collision: it starts when the clip's second is
    // over.
    EXPECT_NEAR(w.time_of("sound", {{"op", "play"}, {"name", "Puzzle_Failed_Sound"}}) - t0, 1.0,
                World::dt + 1e-6);
    EXPECT_TRUE(w.has("active", {{"path", "/MainSceneCanvas/TopBar"}, {"on", false}}));
    EXPECT_TRUE(a.failed_content->active_self());
    EXPECT_FALSE(reachable(w, "Pin_1")) << "the panel covers the puzzle";
    // Looks for the write itself, so even storing the unchanged level after a failure would be
    // caught.
    EXPECT_FALSE(w.has("set", {{"key", "GeneralLevel"}}));
    EXPECT_TRUE(reachable(w, "PuzzleRetryButton"));
    EXPECT_TRUE(reachable(w, "PuzzleHomeButton"));
}

// Starts in puzzle 1 rather than 0, so a retry that fell back to the first puzzle would show.
TEST(FailedPanel, RetryReloadsStraightIntoTheSamePuzzleAndSilentlyFailsAgain) {
    World w;
    PuzzleArea a = open_puzzle(w, 1);
    touch(*a.yelli, tagged(w, "Metaball_liquid"));
    w.seconds(1.2);
    tap(w, w.engine().find("PuzzleRetryButton")->path());
    EXPECT_EQ(by::store::current().get_string("failedPuzzle"), "true");
    // The reload needs some frames to finish. From here on the pieces come from a new lookup,
    // since those in a belong to the scene before it.
    w.frames(3);
    ASSERT_TRUE(w.has("scene", {{"name", "GameScene"}}));
    PuzzleArea b = pieces(w);
    ASSERT_NE(b.boran, nullptr);
    EXPECT_TRUE(w.at("/PuzzleScene").active_self());
    EXPECT_TRUE(w.at("/PuzzleScene/Pin_Level_Manager/Pin_Level_1").active_self());
    // The failure must not outlive the reload, although "Failed" stays in the store: the flag and
    // the panel start afresh.
    EXPECT_FALSE(b.yelli->isFinished);
    EXPECT_FALSE(b.fail->active_self());
    EXPECT_EQ(by::store::current().get_int("Pin_Level"), 1);
    EXPECT_EQ(b.handler->gameState, GameState::Puzzle);
    // "Failed" is still stored: Boran's failure in this attempt makes no scream.
    w.clear();
    touch(*b.boran, tagged(w, "Player"));
    EXPECT_FALSE(w.has("audio", {{"clip", "Sounds/scream_boran"}}));
    EXPECT_TRUE(b.fail->active_self());
}

// The panel's line must send the player after this puzzle's own pieces, never another puzzle's.
TEST(FailedPanel, EveryPuzzleShowsItsOwnHintAndAPuzzleWithoutOneTheGeneralLine) {
    constexpr const char* caption =
        "/PuzzleScene/PuzzleFailedCanvas/PuzzleFailedPanel/Failed_Panel/Frame/Caption";
    // A set drops duplicates, so the eleven puzzles 0 to 10 give eleven entries only if no two
    // share a line.
    std::set<std::string> hints;
    for (int level = 0; level <= 10; ++level) {
        World w;
        PuzzleArea a = open_puzzle(w, level);
        // The hint sits on the object that holds Boran, so moving him to another parent would
        // break this lookup.
        const auto* hint = a.boran->object().parent()->get<game::Puzzle_Hint>();
        ASSERT_NE(hint, nullptr) << "puzzle " << level << " has no hint";
        EXPECT_FALSE(hint->Hint.empty()) << "puzzle " << level;
        hints.insert(hint->Hint);
        // Yelli is the one who fails here, although the hint is found through Boran: the line
        // belongs to the puzzle, whoever fails.
        touch(*a.yelli, tagged(w, "Player"));
        w.seconds(1.2);
        ASSERT_TRUE(a.failed_content->active_self()) << "puzzle " << level;
        EXPECT_EQ(w.at(caption).get<ui::Text>()->text, hint->Hint) << "puzzle " << level;
    }
    EXPECT_EQ(hints.size(), 11u) << "two puzzles share a hint";

    World w;
    open_puzzle(w, 3);
    auto* manager = w.at("/PuzzleScene/Pin_Level_Manager").get<game::Pin_Level_Manager>();
    const std::string general = "Pull the pins in another order.";
    // Makes sure that the caption holds puzzle 3's line first; otherwise the last check could pass
    // without anything having changed.
    EXPECT_NE(w.at(caption).get<ui::Text>()->text, general);
    // Puzzle 0 loses its hint: showing it again must not keep puzzle 3's line.
    manager->Pin_Levels[0]->get<game::Puzzle_Hint>()->Hint.clear();
    by::store::current().set_int("Pin_Level", 0);
    // Reads the "Pin_Level" of 0 stored above. No failure is played before the caption is
    // compared, so showing the puzzle must already set the line.
    manager->MoveToNextPuzzle();
    EXPECT_EQ(w.at(caption).get<ui::Text>()->text, general);
}

// The counterpart of retry: "failedPuzzle" is stored as "false", and the game comes up in the menu
// instead of the puzzle.
TEST(FailedPanel, MainMenuLeavesThePuzzleForTheMenu) {
    World w;
    PuzzleArea a = open_puzzle(w);
    touch(*a.boran, tagged(w, "Player"));
    w.seconds(1.2);
    tap(w, w.engine().find("PuzzleHomeButton")->path());
    EXPECT_EQ(by::store::current().get_string("failedPuzzle"), "false");
    w.frames(3);
    EXPECT_TRUE(w.at("/MenuScene").active_self());
    EXPECT_FALSE(w.at("/PuzzleScene").active_self());
    // Asks for the current handler instead of using a.handler, so the check does not rely on a
    // pointer taken before the scene was left.
    EXPECT_EQ(game::Orv_GameHandler::get()->gameState, GameState::Menu);
}

// Fail_It is called without a collision, so opening the panel must not depend on the collision
// rule having run.
TEST(FailedPanel, AHazardThatReachesYelliFirstStillOpensTheFailPanel) {
    World w;
    PuzzleArea a = open_puzzle(w);
    a.yelli->Fail_It(); // from outside, before any collision reached her
    EXPECT_TRUE(a.fail->active_self());
    // The panel object opens at once, but its content comes only after the clip's second.
    w.seconds(1.2);
    EXPECT_TRUE(a.failed_content->active_self());
}

// Starts the scene by hand instead of through open_puzzle, because the cameras must be off before
// the puzzle is shown.
TEST(MissingPieces, NoHolderMeansNoPanelAndNoCrash) {
    World w;
    by::store::current().set_int("activatedTropy", 1);
    w.start("GameScene");
    w.frames(2);
    w.at("/PuzzleScene/Cameras").set_active(false);
    // Opens the puzzle only now, with everything under the cameras object already inactive.
    game::Orv_GameHandler::get()->Switch_Scene();
    w.frames(2);
    PuzzleArea a = pieces(w);
    touch(*a.boran, tagged(w, "Player"));
    touch(*a.yelli, tagged(w, "Player"));
    w.seconds(1.5);
    // The result is still stored: a missing holder costs the panels, not the record of the
    // failure.
    EXPECT_EQ(by::store::current().get_string("Puzzle_State"), "Failed");
    EXPECT_FALSE(a.fail->active_self());
    EXPECT_FALSE(a.complete->active_self());
}

// Calls Complete directly, with no win before it, so neither the opener nor the clip has prepared
// anything.
TEST(MissingPieces, ContinueWithNoOpenerAndNoLoopVideoStillMovesOn) {
    World w;
    PuzzleArea a = open_puzzle(w);
    by::store::current().set_int("GeneralLevel", 1);
    // Empties the reference to the loop, which the way out must then do without.
    w.at("/PuzzleScene/PuzzleCompletedVideo").get<game::PanelVideoHandler>()->nextLoopVideo = {};
    // A precondition rather than a result: if an opener were found, the test would no longer cover
    // the case in its name.
    ASSERT_EQ(w.engine().find_component<game::Panel_Opener>(), nullptr);
    w.at("/PuzzleScene/Pin_Level_Manager").get<game::Pin_Level_Manager>()->Complete();
    EXPECT_EQ(a.handler->gameState, GameState::Video);
}

// The key is stored before the puzzle opens, so there is something to delete when the holder
// starts.
TEST(PuzzleStart, TheHolderDeletesTheDustKey) {
    World w;
    by::store::current().set_string("DustState", "x");
    open_puzzle(w);
    EXPECT_FALSE(by::store::current().has_key("DustState"));
    // The logged event shows that the key was really deleted, not just absent from the store.
    EXPECT_TRUE(w.has("delete", {{"key", "DustState"}}));
}

} // namespace
} // namespace by::test
