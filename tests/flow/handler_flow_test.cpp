// The screen switch over time: the chapter choice, the wipe of a finished game, the writes made at every
// creation, the game scene's start, the tick, and routines that outlive a later switch.
#include "world.h"

#include "game/ads/AdsManager.h"
#include "game/flow/Orv_GameHandler.h"
#include "game/maps/Orv_TrophyManager.h"
#include "game/screens/app_settings.h"

#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/sdk/ads.h"
#include "platform/sdk/showhide.h"
#include "platform/store/store.h"

#include <gtest/gtest.h>

namespace by::test {
namespace {

using game::GameState;
using game::Orv_GameHandler;

// Returns a reference, so a missing handler has to be thrown; the test framework reports the
// exception as a failure of the running test. The reference belongs to the loaded scene: after a
// reload the handler must be fetched again with get().
Orv_GameHandler& open_game(World& w) {
    w.start("GameScene");
    w.frames(2);
    Orv_GameHandler* h = Orv_GameHandler::get();
    if (!h) throw std::runtime_error("no handler in the game scene");
    return *h;
}

// With no activatedTropy stored, the switch goes to the level menu instead of a chapter. It does
// so in two phases, the cloud first and the menu 0.8 s later, and the level-up is recorded on the
// way.
TEST(Chapters, OnAFreshStoreTheFirstSwitchShowsTheLevelMenuWithALevelUp) {
    World w;
    Orv_GameHandler& h = open_game(w);
    const double pressed = w.engine().time.game_time;
    h.Switch_Scene();
    EXPECT_FALSE(h.LevelMenu->active_self());
    ASSERT_TRUE(w.run_until([&] { return h.LevelMenu->active_self(); }, 2.0));
    const double shown = w.time_of("active", {{"path", "/MenuScene/LevelMenu"}, {"on", true}});
    // The menu can appear only at a frame boundary, so one frame of delay is allowed; the tiny
    // extra term absorbs floating-point error.
    EXPECT_NEAR(shown - pressed, 0.8, World::dt + 1e-6);
    EXPECT_EQ(h.gameState, GameState::Menu);
    EXPECT_TRUE(w.has("set", {{"key", "activatedTropy"}, {"int", 1}}));
    EXPECT_TRUE(w.has("set", {{"key", "levelmap_level"}, {"int", 1}}));
    EXPECT_TRUE(w.has("sound", {{"op", "play"}, {"name", "Activate_New_Chapter_Sound"}}));
    EXPECT_TRUE(w.has("sound", {{"op", "play"}, {"name", "Chapter_Menu_Panel_Background_Sound"}}));
    EXPECT_TRUE(w.has("anim", {{"path", "/CloudCanvas/CloudEffectPanel"}, {"trigger", "Activate"}}));
    // The panel stays on after the switch; once its cloud has passed it must leave the level menu in view.
    SceneObject& cloud = w.at("/CloudCanvas/CloudEffectPanel");
    w.seconds(1.0);
    EXPECT_TRUE(cloud.active_self());
    // An active panel with zero width covers nothing, which is how the menu stays visible although
    // the panel is never switched off here.
    EXPECT_EQ(cloud.local_scale.x, 0.0f);
}

// Even values, 0 included, give a puzzle and odd values a video chapter. The sound of a video
// chapter follows Level instead: with Level 6 it is Chapter_6_Sound, played on the object
// videosound. A stored activatedTropy of 1 keeps the switch from going to the level menu first.
TEST(Chapters, TheParityOfGeneralLevelChoosesTheKindOfChapter) {
    struct Case {
        int general_level;
        GameState state;
        const char* area;
        const char* sound;
        const char* object;
    };
    for (const Case& c :
         {Case{0, GameState::Puzzle, "/PuzzleScene", "Puzzle_Background_Sound", "Puzzle_Background_Sound"},
          Case{4, GameState::Puzzle, "/PuzzleScene", "Puzzle_Background_Sound", "Puzzle_Background_Sound"},
          Case{3, GameState::Video, "/VideoGameScene", "Chapter_6_Sound", "videosound"}}) {
        SCOPED_TRACE(c.general_level);
        World w;
        Orv_GameHandler& h = open_game(w);
        by::store::current().set_int("activatedTropy", 1);
        by::store::current().set_int("GeneralLevel", c.general_level);
        by::store::current().set_int("Level", 6);
        w.clear();
        h.Switch_Scene();
        EXPECT_EQ(h.gameState, c.state);
        EXPECT_TRUE(w.at(c.area).active_self());
        EXPECT_TRUE(w.has("sound", {{"op", "play"}, {"name", c.sound}, {"object", c.object}}));
        // The cloud sound belongs to the way into the level menu, so its absence shows that the
        // chapter was entered directly.
        EXPECT_FALSE(w.has("sound", {{"op", "play"}, {"name", "Cloud_Panel_Switch_Sound"}}));
    }
}

// Level 12 together with the Video state turns the back switch into a wipe. The store is empty as
// soon as the call returns, while the scene load follows in the next frames.
TEST(Wipe, TheBackSwitchInAFinishedVideoChapterWipesAndReloadsSilently) {
    World w;
    Orv_GameHandler& h = open_game(w);
    auto& store = by::store::current();
    store.set_int("Level", 12);
    store.set_int("tropyLevel", 11);
    store.set_int("Intro_State", 1);
    h.gameState = GameState::Video;
    w.clear();
    h.Switch_To_MainMenu_or_CurrentMenu();
    EXPECT_TRUE(store.entries().empty());
    EXPECT_EQ(w.events("delete_all").size(), 1u);
    EXPECT_TRUE(w.events("sound").empty());
    // An ordinary back switch out of a video chapter would turn this panel on and play the
    // completion sound; the wipe has to leave before either happens.
    EXPECT_FALSE(h.VideoCompletedPanel->active_self());
    w.frames(2);
    ASSERT_EQ(w.events("scene").size(), 1u);
    EXPECT_EQ(w.events("scene")[0]["name"], "GameScene");
    // The objects h refers to belong to the scene that was replaced, so from here on they are
    // looked up by path in the new one.
    EXPECT_TRUE(w.at("/MenuScene").active_self());
    // Asks for one key rather than an empty store, because the new handler has already written its
    // sound and vibration settings again.
    EXPECT_EQ(store.get_int("Intro_State"), 0);
}

// Level 11 is the last value that must survive quitting and 12 the first that is wiped.
// buildingLevel is the witness: 4 stays 4 in the first case and reads as 0 in the second.
TEST(Wipe, AtQuitEveryKeyGoesOnlyAfterTheLastChapter) {
    for (int level : {11, 12}) {
        SCOPED_TRACE(level);
        World w;
        open_game(w);
        auto& store = by::store::current();
        store.set_int("Level", level);
        store.set_int("buildingLevel", 4);
        w.clear();
        w.quit();
        EXPECT_EQ(w.events("delete_all").size(), level == 12 ? 1u : 0u);
        EXPECT_EQ(store.get_int("buildingLevel"), level == 12 ? 0 : 4);
    }
}

TEST(Creation, TheHandlerShowsTheBannerAndKeepsThePlayersSwitches) {
    World w;
    open_game(w);
    auto& store = by::store::current();
    EXPECT_EQ(store.get_string("Sound_State"), "On") << "a first run starts with sound on";
    EXPECT_EQ(store.get_string("Vibration_State"), "On");
    EXPECT_EQ(audio::volume(), 1.0f);
    EXPECT_EQ(app::settings().target_frame_rate, 60);
    EXPECT_TRUE(app::settings().screen_never_sleeps);
    EXPECT_TRUE(sdk::ads::banner_visible(game::AdsManager::Banner_Ads_adUnitId));
    EXPECT_TRUE(w.has("ad", {{"op", "banner"}, {"format", "banner"}}));

    // What each stored value becomes at the next creation, and the volume it starts with.
    struct Case {
        const char* stored; // nullptr: missing
        const char* after;
        float volume;
    };
    const Case cases[] = {
        {"Off", "Off", 0.0f}, {"On", "On", 1.0f}, {nullptr, "On", 1.0f}, {"off", "On", 1.0f}};
    // All cases share one World, so each pass starts from whatever the last one left. Both keys
    // are therefore set or deleted anew before the restart.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "missing");
        for (const char* key : {"Sound_State", "Vibration_State"})
            c.stored ? store.set_string(key, c.stored) : store.delete_key(key);
        w.clear();
        // The restart creates a new handler, which reads the stored values as it starts. Only the
        // exact text Off is kept: a missing key or lower-case off is replaced by On, and the
        // volume starts at 1.
        Orv_GameHandler::get()->RestartGame();
        w.frames(2);
        ASSERT_EQ(w.events("scene").size(), 1u);
        ASSERT_NE(Orv_GameHandler::get(), nullptr);
        EXPECT_EQ(store.get_string("Sound_State"), c.after);
        EXPECT_EQ(store.get_string("Vibration_State"), c.after);
        EXPECT_EQ(audio::volume(), c.volume);
        EXPECT_TRUE(w.has("ad", {{"op", "banner"}}));
    }
}

// The comparison is case-sensitive, so True does not restart the puzzle. GeneralLevel 2 is even,
// which makes the chapter a puzzle once the restart goes through the usual switch.
TEST(Creation, OnlyTheExactTextTrueRestartsThePuzzleAtTheSceneStart) {
    struct Case {
        const char* failed; // nullptr: missing
        bool restarts;
    };
    for (const Case& c :
         {Case{"true", true}, Case{"false", false}, Case{nullptr, false}, Case{"True", false}}) {
        SCOPED_TRACE(c.failed ? c.failed : "missing");
        World w;
        auto& store = by::store::current();
        store.set_int("activatedTropy", 1);
        store.set_int("GeneralLevel", 2);
        // The value has to be in the store before the scene opens, because the decision is made
        // during the scene's start.
        if (c.failed) store.set_string("failedPuzzle", c.failed);
        Orv_GameHandler& h = open_game(w);
        EXPECT_EQ(h.gameState, c.restarts ? GameState::Puzzle : GameState::Menu);
        EXPECT_EQ(h.PuzzleScene->active_self(), c.restarts);
        EXPECT_EQ(h.MenuScene->active_self(), !c.restarts);
        // The two tracks exclude each other: the menu music must not start when the scene goes
        // straight into the puzzle.
        EXPECT_EQ(w.has("sound", {{"op", "play"}, {"name", "Main_Menu_Scene_Background_Sound"}}),
                  !c.restarts);
        EXPECT_EQ(w.has("sound", {{"op", "play"}, {"name", "Puzzle_Background_Sound"}}), c.restarts);
    }
}

TEST(Tick, TheThreeOperationsActOnlyWhereTheyApply) {
    World w;
    Orv_GameHandler& h = open_game(w);
    SceneObject& tick = h.TickAnimationManager->object();
    ASSERT_FALSE(tick.active_self());

    // Inactive: hiding and removing do nothing, showing brings it in.
    h.HideTick();
    h.MakeTickInActive();
    // Half a second or so of frames gives an animation or a delayed activation started by mistake
    // the time to show itself.
    w.frames(30);
    EXPECT_FALSE(tick.active_self());
    h.ShowTick();
    EXPECT_TRUE(tick.active_self());
    w.frames(30);

    // Active: showing again does nothing (no second grow from zero), hiding animates it away.
    const Vec3 shown = tick.local_scale;
    h.ShowTick();
    w.frames(1);
    EXPECT_EQ(tick.local_scale, shown);
    h.HideTick();
    // Hiding only starts the animation, so the object must still be active here and go inactive
    // when the animation is over.
    EXPECT_TRUE(tick.active_self());
    w.seconds(1);
    EXPECT_FALSE(tick.active_self());

    // Removing is at once, without the animation.
    h.ShowTick();
    w.frames(30);
    h.MakeTickInActive();
    // No frame runs between the call and this check, which is what sets MakeTickInActive apart
    // from HideTick.
    EXPECT_FALSE(tick.active_self());
}

TEST(Tick, ItsOwnControlHidesIt) {
    World w;
    Orv_GameHandler& h = open_game(w);
    h.ShowTick();
    // Lets the tick grow to a size that can be tapped before the press is sent.
    w.seconds(0.5);
    tap(w, "/MainSceneCanvas/Tick");
    w.seconds(1);
    EXPECT_FALSE(h.TickAnimationManager->object().active_self());
}

// Switching to another screen does not cancel a routine that is already waiting. Its second phase
// runs later and overrides the newer screen, for the level menu as well as for the building map;
// code that adds a delayed switch has to reckon with this.
TEST(Routines, ASecondPhaseStillRunsAfterALaterSwitch) {
    World w;
    Orv_GameHandler& h = open_game(w);
    h.SwitchLevelMenuFromMainMenu();
    w.seconds(0.2);
    h.Switch_To_MainMenu();
    EXPECT_TRUE(h.PlayButton->active_self());
    // 0.2 s and 0.7 s add up to 0.9 s, just past the 0.8 s wait, so the level menu replaces the
    // main menu that was shown in between.
    w.seconds(0.7);
    EXPECT_TRUE(h.LevelMenu->active_self());
    EXPECT_TRUE(h.MenuButton->active_self());
    EXPECT_FALSE(h.PlayButton->active_self());
    EXPECT_EQ(by::store::current().get_int("levelmap_level"), 0) << "the levels control gives no level-up";

    h.OnButtonClickSwitchBuildingMenu();
    w.seconds(0.2);
    h.Switch_To_MainMenu();
    // The camera is still on because the first phase leaves it alone; the building map turns it
    // off in the second phase, checked below.
    EXPECT_TRUE(h.MainCamera->active_self());
    w.seconds(0.7);
    EXPECT_TRUE(h.MapMenu->active_self());
    EXPECT_FALSE(h.MainCamera->active_self());
    // Opening the map from Menu leaves the state at Menu. Building is set only from Thropy or a
    // higher value.
    EXPECT_EQ(h.gameState, GameState::Menu);
}

TEST(Routines, TheMainCanvasTakesNoClicksWhileASwitchWaits) {
    World w;
    Orv_GameHandler& h = open_game(w);
    h.OnButtonClickSwitchBuildingMenu();
    w.seconds(0.4);
    EXPECT_FALSE(input::check_press(w.at("/MainSceneCanvas/MenuButton")).reachable);
    // 0.4 s and 0.5 s make 0.9 s, by which time the wait is over and the map with its menu button
    // is up.
    w.seconds(0.5);
    EXPECT_TRUE(input::check_press(w.at("/MainSceneCanvas/MenuButton")).reachable);
    EXPECT_TRUE(h.MapMenu->active_self());
}

// Each block has a World of its own, so that neither the store nor a waiting routine of one path
// reaches the next.
TEST(Controls, TheMainMenuControlsReachTheirSwitches) {
    {
        World w;
        Orv_GameHandler& h = open_game(w);
        tap(w, "/MainSceneCanvas/PlayButton");
        w.seconds(1);
        EXPECT_TRUE(h.LevelMenu->active_self());
        // This stored 1 is what makes the second press of the play button below start a chapter
        // instead of showing the level menu again.
        EXPECT_EQ(by::store::current().get_int("activatedTropy"), 1);
        // From the level menu the current chapter's marker starts the first chapter, a puzzle.
        tap(w, "/MenuScene/LevelMenu/Orv_LevelMapManager/LevelMapIndicator/CurrentChapter");
        EXPECT_EQ(h.gameState, GameState::Menu) << "the marker leads back to the main menu outside a chapter";
        EXPECT_TRUE(h.PlayButton->active_self());
        tap(w, "/MainSceneCanvas/PlayButton");
        // GeneralLevel was never stored in this block, so it reads as 0, which is even and
        // therefore a puzzle.
        EXPECT_EQ(h.gameState, GameState::Puzzle);
        EXPECT_TRUE(h.PuzzleScene->active_self());
    }
    {
        World w;
        Orv_GameHandler& h = open_game(w);
        tap(w, "/MainSceneCanvas/ThropyButton");
        EXPECT_EQ(h.gameState, GameState::Thropy);
        EXPECT_TRUE(h.ThropiesTextLogo->active_self());
        w.seconds(1);
        // The trophy case grows when the room opens and shrinks back to 0.025 when it closes. The
        // scale is animated, hence the wait of a second before each reading.
        EXPECT_NEAR(h.TrophyManager->Tropy_Case->local_scale.x, 0.1f, 1e-4);
        tap(w, "/MainSceneCanvas/MenuButton");
        EXPECT_EQ(h.gameState, GameState::Menu);
        w.seconds(1);
        EXPECT_NEAR(h.TrophyManager->Tropy_Case->local_scale.x, 0.025f, 1e-4);
    }
    {
        World w;
        Orv_GameHandler& h = open_game(w);
        tap(w, "/MainSceneCanvas/BuildingButton");
        w.seconds(1);
        EXPECT_TRUE(h.MapMenu->active_self());
        EXPECT_TRUE(w.has("sound", {{"op", "play"}, {"name", "Building_Map_Background_Music"}}));
        tap(w, "/MainSceneCanvas/MenuButton");
        EXPECT_TRUE(h.PlayButton->active_self());
        EXPECT_TRUE(w.has("sound", {{"op", "stop"}, {"name", "Building_Map_Background_Music"}}));
    }
    {
        World w;
        Orv_GameHandler& h = open_game(w);
        tap(w, "/MainSceneCanvas/LevelsButton");
        w.seconds(1);
        EXPECT_TRUE(h.LevelMenu->active_self());
        // The play button on a fresh store gives a level-up on the way to the same menu; the
        // levels button must not.
        EXPECT_EQ(by::store::current().get_int("levelmap_level"), 0);
    }
}

TEST(Controls, TheCurrentChapterContinuesAfterACompletedVideoChapter) {
    World w;
    Orv_GameHandler& h = open_game(w);
    auto& store = by::store::current();
    store.set_int("activatedTropy", 1);
    store.set_int("GeneralLevel", 2);
    h.SwitchLevelMenuFromMainMenu();
    w.seconds(1);
    // The marker acts on the state: from Menu it leads back to the main menu, from LevelMap it
    // goes on to the next chapter. The state is set by hand because opening the level menu leaves
    // it at Menu.
    h.gameState = GameState::LevelMap;
    tap(w, "/MenuScene/LevelMenu/Orv_LevelMapManager/LevelMapIndicator/CurrentChapter");
    EXPECT_EQ(h.gameState, GameState::Puzzle);
    EXPECT_TRUE(h.PuzzleScene->active_self());
    EXPECT_TRUE(w.has("sound", {{"op", "stop"}, {"name", "Chapter_Menu_Panel_Background_Sound"}}));
}

} // namespace
} // namespace by::test
