// Back, the pause panel and the development keys, as a player meets them on each screen of the real game
// scene.
#include "world.h"

#include "game/ads/GameFreeze.h"
#include "game/flow/Orv_GameHandler.h"

#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/store/store.h"
#include "platform/ui/text.h"

#include <gtest/gtest.h>

#include <functional>

namespace by::test {
namespace {

using game::Orv_GameHandler;

const std::string canvas = "/MainSceneCanvas/";

// Returns a reference, so a missing handler has to end the test here by an exception; there is
// nothing valid to return.
Orv_GameHandler& open(World& w) {
    w.start("GameScene");
    w.frames(2);
    Orv_GameHandler* h = Orv_GameHandler::get();
    if (!h) throw std::runtime_error("no handler in the game scene");
    return *h;
}

// The frame between down and up lets the game see the key held, and the one after it lets the game
// see the release. A caller therefore looks at the screen two frames after the press began.
void press_key(World& w, const std::string& name) {
    input::key_down(name);
    w.frames(1);
    input::key_up(name);
    w.frames(1);
}

bool shown(World& w, const std::string& path) {
    return w.at(path).active_in_scene();
}

// A pause has three parts that must hold together: game time stands still, sound is paused and the
// world takes no input. One of them missing counts as not frozen.
bool frozen(World& w) {
    return w.engine().time.scale == 0.0 && audio::paused() && input::world_input_held();
}

// One row of the table: reach goes from the freshly opened main menu to the screen, and after_back
// checks the result once Back has been pressed there.
struct Screen {
    const char* name;
    std::function<void(World&)> reach;
    std::function<void(World&)> after_back;
};

TEST(Back, EachScreenAnswersAsItsOwnBackControl) {
    const auto at_main_menu = [](World& w) {
        EXPECT_TRUE(shown(w, canvas + "GameTextLogo"));
        EXPECT_FALSE(shown(w, canvas + "PausePanel"));
        EXPECT_EQ(w.engine().time.scale, 1.0);
    };
    // Runs after the loop's first press of Back, which must have opened the panel; the second
    // press, made here, must undo the pause completely.
    const auto paused = [](World& w) {
        EXPECT_TRUE(shown(w, canvas + "PausePanel"));
        EXPECT_TRUE(frozen(w));
        press_key(w, "escape");
        EXPECT_FALSE(shown(w, canvas + "PausePanel")) << "a second Back resumes";
        EXPECT_EQ(w.engine().time.scale, 1.0);
        EXPECT_FALSE(audio::paused());
    };
    // The waits in the reach steps let a screen finish opening before Back is pressed. "A
    // transition under way" is the exception: it waits two frames only, so Back arrives in the
    // middle, and the level map must still open as if nothing had been pressed.
    const Screen screens[] = {
        {"main menu", [](World&) {},
         [&](World& w) {
             at_main_menu(w);
             EXPECT_TRUE(w.events("active").empty()) << "Back on the main menu changes nothing";
         }},
        {"settings", [](World& w) { tap(w, canvas + "SettingsButton"); },
         [&](World& w) {
             at_main_menu(w);
             EXPECT_FALSE(shown(w, canvas + "SettingsPanel"));
         }},
        {"level map",
         [](World& w) {
             tap(w, canvas + "LevelsButton");
             w.seconds(1.5);
         },
         [&](World& w) {
             at_main_menu(w);
             EXPECT_FALSE(shown(w, "/MenuScene/LevelMenu"));
         }},
        {"trophy room",
         [](World& w) {
             tap(w, canvas + "ThropyButton");
             w.seconds(1);
         },
         [&](World& w) {
             at_main_menu(w);
             EXPECT_FALSE(shown(w, canvas + "ThropiesTextLogo"));
         }},
        {"building map",
         [](World& w) {
             tap(w, canvas + "BuildingButton");
             w.seconds(1.5);
         },
         [&](World& w) {
             at_main_menu(w);
             EXPECT_FALSE(shown(w, "/MenuScene/MapMenu"));
             EXPECT_TRUE(shown(w, "/MainCamera"));
         }},
        {"a transition under way",
         [](World& w) {
             tap(w, canvas + "LevelsButton");
             w.frames(2);
         },
         [](World& w) {
             w.seconds(1.5);
             EXPECT_TRUE(shown(w, "/MenuScene/LevelMenu")) << "Back waits for no transition";
             EXPECT_FALSE(shown(w, canvas + "PausePanel"));
         }},
        {"puzzle",
         [](World& w) {
             by::store::current().set_int("activatedTropy", 1);
             tap(w, canvas + "PlayButton");
             w.seconds(1);
         },
         paused},
        {"video chapter",
         [](World& w) {
             by::store::current().set_int("activatedTropy", 1);
             by::store::current().set_int("GeneralLevel", 1);
             by::store::current().set_int("Level", 1);
             // With both level counters at 1, Play leads to a video chapter; the puzzle row above
             // leaves them untouched.
             tap(w, canvas + "PlayButton");
             w.seconds(1.5);
         },
         paused},
        {"puzzle won, its building still to come",
         [](World& w) {
             by::store::current().set_int("activatedTropy", 1);
             tap(w, canvas + "PlayButton");
             w.seconds(1);
             // The pin is looked up by name because tap needs a full path, and the path depends on
             // where the level was placed.
             tap(w, w.engine().find("Pin_1")->path());
             // Waits for the tick that marks the win, for 10 s at most, so that Back is pressed
             // after the puzzle is solved but before its building has been given.
             ASSERT_TRUE(w.run_until([&] { return shown(w, canvas + "Tick"); }, 10));
         },
         [](World& w) {
             EXPECT_FALSE(shown(w, canvas + "PausePanel")) << "leaving now would lose the building";
             EXPECT_EQ(by::store::current().get_int("GeneralLevel"), 1);
         }},
        {"trophy claim",
         [](World& w) {
             // With the development keys on, "1" brings up a trophy claim straight from the main
             // menu, with no puzzle to play first.
             input::set_dev_keys(true);
             press_key(w, "1");
             w.seconds(0.5);
         },
         [&](World& w) {
             at_main_menu(w);
             // The count is read a second after the return to the menu, which leaves time for a
             // claim that was cut short to be stored.
             w.seconds(1);
             EXPECT_EQ(by::store::current().get_int("tropyLevel"), 1) << "the claim left early still counts";
         }},
    };
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.name);
        // A new World for each row, so that no screen starts from where the previous one ended.
        World w;
        open(w);
        s.reach(w);
        // Drops the events made on the way to the screen; the main menu row relies on this when it
        // expects no "active" event from Back.
        w.clear();
        press_key(w, "escape");
        s.after_back(w);
    }
}

TEST(Pause, FreezesTheChapterRefusesItsInputAndLeavesWithoutLosingProgress) {
    World w;
    open(w);
    auto& store = by::store::current();
    store.set_int("activatedTropy", 1);
    store.set_int("GeneralLevel", 1);
    store.set_int("Level", 1);
    tap(w, canvas + "PlayButton");
    w.seconds(1.5);
    tap(w, canvas + "TopBar/PauseButton");
    ASSERT_TRUE(shown(w, canvas + "PausePanel"));
    // Taken once the panel is up, as the reference for both checks: equal while paused, greater
    // after resuming.
    const double time = w.engine().time.game_time;
    w.clear();
    // A finger down on the dimmed chapter reaches nothing of it.
    input::pointer_down(540, 1700);
    w.frames(30);
    // The finger is still down at this point, yet the game must not see it as held, because the
    // pause holds back input to the world.
    EXPECT_FALSE(input::pointer_held());
    input::pointer_up(540, 1700);
    w.frames(1);
    // Exact equality is right even for a double: at scale 0 each frame adds exactly nothing.
    EXPECT_EQ(w.engine().time.game_time, time);
    EXPECT_TRUE(w.events("video").empty()) << "the clip stands still";
    // No value may be stored while the game is paused, so a pause cannot move progress on.
    EXPECT_TRUE(w.events("set").empty());

    tap(w, canvas + "PausePanel/Frame/ResumeButton");
    EXPECT_EQ(w.engine().time.scale, 1.0);
    w.seconds(0.5);
    EXPECT_GT(w.engine().time.game_time, time);

    tap(w, canvas + "TopBar/PauseButton");
    w.clear();
    tap(w, canvas + "PausePanel/Frame/PauseHomeButton");
    w.frames(3);
    // Home must reload the scene once only. The three frames before this leave room for the load,
    // which happens at the start of a later frame.
    EXPECT_EQ(w.events("scene").size(), 1u);
    EXPECT_TRUE(shown(w, canvas + "GameTextLogo"));
    // The pause is left here without the resume button, so going home has to restore time and
    // sound itself; otherwise the menu would stand frozen.
    EXPECT_EQ(w.engine().time.scale, 1.0);
    EXPECT_FALSE(audio::paused());
    EXPECT_EQ(store.get_int("GeneralLevel"), 1);
    EXPECT_EQ(store.get_int("Level"), 1);
    // Unchanged counters are not enough: leaving must not delete any stored key either.
    EXPECT_TRUE(w.events("delete").empty());
}

// The digit keys hand out progress only with the development keys on.
TEST(DevKeys, DigitKeysAwardNothingUnlessTurnedOn) {
    struct Case {
        const char* key;
        const char* control; // the screen the key acts on
        const char* count;
        int with_dev_keys;
    };
    // Key 1 acts on the main menu, so its row has no control to tap first. The last column is the
    // count expected after a single press, which for levelmap_level is 2.
    const Case cases[] = {{"1", nullptr, "tropyLevel", 1},
                          {"2", "LevelsButton", "levelmap_level", 2},
                          {"3", "BuildingButton", "buildingLevel", 1}};
    for (const Case& c : cases)
        for (bool dev : {false, true}) {
            SCOPED_TRACE(std::string("key ") + c.key + (dev ? " with" : " without") + " --dev-keys");
            World w;
            open(w);
            // Set in both directions, because the switch belongs to the input module and not to
            // World, and could still be on from an earlier round.
            input::set_dev_keys(dev);
            if (c.control) {
                tap(w, canvas + c.control);
                w.seconds(1.5);
            }
            w.clear();
            press_key(w, c.key);
            // Long enough for an award that comes only after an animation; without the wait, a
            // late award could go unnoticed in the rounds that expect none.
            w.seconds(5);
            EXPECT_EQ(by::store::current().get_int(c.count), dev ? c.with_dev_keys : 0);
            if (!dev) {
                // Stricter than the count above: without the development keys the press may not
                // write any value at all.
                EXPECT_TRUE(w.events("set").empty());
            }
        }
}

} // namespace
} // namespace by::test

namespace by::test {
namespace {

// The first run's level-up leads back to the menu through the green button; after a finished chapter the
// same button plays the next one. The caption says which.
TEST(LevelMapCaption, SaysWhatTheGreenButtonDoesThen) {
    World w;
    Orv_GameHandler& h = open(w);
    // Called directly in place of a finished first run; the level menu then has up to two seconds
    // to appear.
    h.Switch_Scene();
    ASSERT_TRUE(w.run_until([&] { return h.LevelMenu->active_in_scene(); }, 2.0));
    w.frames(1);
    // Looks the text up again on each call and returns a copy, so the second check reads the
    // caption as it is after the state has changed.
    const auto caption = [&] {
        return w.at("/MenuScene/LevelMenu/LevelMenuCanvas/Hint").get<ui::Text>()->text;
    };
    EXPECT_NE(caption().find("then Play"), std::string::npos) << caption();
    // Sets the state by hand instead of playing a chapter to its end. The frame that follows is
    // needed for the caption to be rewritten from the new state.
    h.gameState = game::GameState::LevelMap;
    w.frames(1);
    EXPECT_NE(caption().find("play your next chapter"), std::string::npos) << caption();
}

} // namespace
} // namespace by::test
