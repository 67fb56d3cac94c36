// The screen switch: what each switch leaves on and off, in which order, and what it does to the game
// state, run from set-up states through the real game scene.
#include "world.h"

#include "game/audio/SoundManager.h"
#include "game/flow/Orv_GameHandler.h"
#include "game/maps/Orv_TrophyManager.h"

#include "platform/store/store.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace by::test {
namespace {

using game::GameState;
using game::Orv_GameHandler;
using game::SoundManager;
using Sound = SoundManager::Sound;

// The objects of the after-state table, by the handler field that holds each.
SceneObject& object_of(Orv_GameHandler& h, const std::string& name) {
    // Maps each row name of the table to a pointer to the handler field, so the tests follow the
    // same references as the handler and not scene paths. An unknown name makes at() throw, which
    // turns a misspelt row or step into a failed test.
    const std::map<std::string, Handle<SceneObject> Orv_GameHandler::*> fields = {
        {"CloudEffectPanel", &Orv_GameHandler::CloudEffectPanel},
        {"MainCamera", &Orv_GameHandler::MainCamera},
        {"MenuScene", &Orv_GameHandler::MenuScene},
        {"PuzzleScene", &Orv_GameHandler::PuzzleScene},
        {"VideoGameScene", &Orv_GameHandler::VideoGameScene},
        {"LevelMenu", &Orv_GameHandler::LevelMenu},
        {"MapMenu", &Orv_GameHandler::MapMenu},
        {"TopBar", &Orv_GameHandler::TopBar},
        {"GroupStage", &Orv_GameHandler::GroupStage},
        {"PuzzleCompletedPanel", &Orv_GameHandler::PuzzleCompletedPanel},
        {"VideoCompletedPanel", &Orv_GameHandler::VideoCompletedPanel},
        {"GameTextLogo", &Orv_GameHandler::GameTextLogo},
        {"ThropiesTextLogo", &Orv_GameHandler::ThropiesTextLogo},
        {"SettingsButton", &Orv_GameHandler::SettingsButton},
        {"PlayButton", &Orv_GameHandler::PlayButton},
        {"LevelsButton", &Orv_GameHandler::LevelsButton},
        {"ThropyButton", &Orv_GameHandler::ThropyButton},
        {"BuildingButton", &Orv_GameHandler::BuildingButton},
        {"MenuButton", &Orv_GameHandler::MenuButton},
    };
    // The member pointer gives the handle stored in this handler, and the outer star gives the
    // object it refers to.
    return *(h.*fields.at(name));
}

// Columns A to J; '1' on, '0' off, '.' untouched. "trophy" is the trophy room being closed. Beyond the
// bare switches, no screen's objects stay over the next: the trophy room's title goes with every switch
// that does not show the room, the room makes way for itself (camera, menu area, no play area or top
// bar), and the building map hides a chapter's top bar.
struct Row {
    // Must be one of the names object_of knows.
    const char* object;
    // One character for each column, indexed directly by Column, so every string needs exactly
    // ten.
    const char* cells;
};
const Row table[] = {
    {"CloudEffectPanel", "100.0000.."},
    {"MainCamera", "....111110"},
    {"MenuScene", ".001100111"},
    {"PuzzleScene", ".01.010000"},
    {"VideoGameScene", ".100001000"},
    {"LevelMenu", ".001000000"},
    {"MapMenu", ".000000001"},
    {"TopBar", "011.00.000"},
    {"GroupStage", "010..0...."},
    {"PuzzleCompletedPanel", ".00......."},
    {"VideoCompletedPanel", "......1..."},
    {"GameTextLogo", "0000100100"},
    {"ThropiesTextLogo", "0000000010"},
    {"SettingsButton", "10001..100"},
    {"PlayButton", ".000100100"},
    {"LevelsButton", ".000100100"},
    {"ThropyButton", ".000100100"},
    {"BuildingButton", ".000100100"},
    {"MenuButton", ".001000011"},
};
const char* const trophy_closed = "...11111.1";

// The values serve as indexes into the cell strings and as offsets from the letter A in the
// failure messages, so the order must match the columns of the table.
enum Column { A, B, C, D, E, F, G, H, I, J };

// What a column leaves in gameState when started in `from`.
GameState state_after(Column c, GameState from) {
    // Columns A, D, F and G take the default and keep the state they started in. E and H end in
    // Menu whatever came before.
    switch (c) {
    case B:
        return GameState::Video;
    case C:
        return GameState::Puzzle;
    case E:
    case H:
        return GameState::Menu;
    case I:
        // Looking at the trophies from within a chapter does not lose the chapter: Puzzle and
        // Video are kept and other states become Thropy.
        return from == GameState::Puzzle || from == GameState::Video ? from : GameState::Thropy;
    case J:
        // Compares by number: Thropy and every value above it become Building, while lower values
        // stay. Inserting or reordering enumerators would change which states are kept.
        return static_cast<int>(from) >= static_cast<int>(GameState::Thropy) ? GameState::Building : from;
    default:
        return from;
    }
}

struct ColumnRun {
    Column column;
    GameState from;
};

// Every column from the states the table names for it; H also from a value outside the enumeration.
std::vector<ColumnRun> runs() {
    // Stands for a start state that has no influence on the result of the column.
    const GameState any = GameState::Menu;
    std::vector<ColumnRun> out = {{A, any},
                                  {B, any},
                                  {C, any},
                                  {D, any},
                                  {E, GameState::Video},
                                  {F, GameState::Puzzle},
                                  {G, GameState::Video}};
    // 9 is not an enumerator and has to take the same default path as Menu, ending in Menu.
    for (GameState s : {GameState::Menu, GameState::Thropy, GameState::Building, static_cast<GameState>(9)})
        out.push_back({H, s});
    // Both switches keep some start states and replace others, so each runs from all the values 0
    // to 5. With the eleven runs above this makes 23.
    for (int s = 0; s <= 5; ++s) {
        out.push_back({I, static_cast<GameState>(s)});
        out.push_back({J, static_cast<GameState>(s)});
    }
    return out;
}

// A pass calls open, prepare_store, set_up and perform in this order. The store must be ready
// before perform, because Switch_Scene chooses its branch from it, and set_up must come last
// before the switch, since it lays down the state the switch is measured against.
class Table : public ::testing::Test {
protected:
    void open(World& w) {
        w.start("GameScene");
        w.frames(2);
        handler = Orv_GameHandler::get();
        ASSERT_NE(handler, nullptr);
    }
    // Puts every object of the table into the same state. All on reveals what a switch turns off,
    // all off what it turns on, and an object that follows the set-up in both runs was not
    // touched. The trophy flag starts true so that closing the room can be seen.
    void set_up(bool all_on, GameState from) {
        for (const Row& r : table)
            object_of(*handler, r.object).set_active(all_on);
        handler->TrophyManager->isTrophyPanelActive = true;
        handler->gameState = from;
    }
    // Steers Switch_Scene: activatedTropy 0 leads to the level menu for A, GeneralLevel 3 is odd
    // and gives the video chapter for B, and 4 is even and gives the puzzle for C. Level 5 picks
    // the chapter sound and stays clear of 12, at which the back switch from Video wipes the game.
    void prepare_store(Column c) {
        auto& store = by::store::current();
        store.set_int("activatedTropy", c == A ? 0 : 1);
        store.set_int("GeneralLevel", c == B ? 3 : 4);
        store.set_int("Level", 5);
    }
    // A to C make the same call and differ by the store alone; F to H make the same call and
    // differ by gameState alone.
    void perform(World& w, Column c, bool all_on, GameState from) {
        switch (c) {
        case A:
        case B:
        case C:
            handler->Switch_Scene();
            break;
        case D:
            // The column is the routine's second phase: the set-up is laid down again during the wait.
            handler->start_routine(handler->SwitchTo_LevelMenu(0.8f, true));
            // Runs the first phase, whose changes the second set_up then overwrites, so that what
            // is found at the end comes from the second phase.
            w.frames(1);
            set_up(all_on, from);
            // One frame of the wait has already gone by, so another 0.8 s reaches past its end.
            w.seconds(0.8);
            break;
        case E:
            handler->Switch_To_MainMenu();
            break;
        case F:
        case G:
        case H:
            handler->Switch_To_MainMenu_or_CurrentMenu();
            break;
        case I:
            handler->Switch_To_TropyMenu();
            break;
        case J:
            handler->Switch_To_Building_Menu();
            break;
        }
    }
    // Points into the World opened last, so it has to be renewed through open for every new World.
    Orv_GameHandler* handler = nullptr;
};

// Runs the 23 column runs twice each, 46 in all, every time in a fresh World so that no routine,
// sound or stored key carries over.
TEST_F(Table, EverySwitchLeavesTheAfterStateOfItsColumn) {
    for (const ColumnRun& run : runs())
        for (bool all_on : {true, false}) {
            const char column = static_cast<char>('A' + run.column);
            SCOPED_TRACE(std::string("column ") + column + " from gameState " +
                         std::to_string(static_cast<int>(run.from)) + (all_on ? ", all on" : ", all off"));
            World w;
            open(w);
            prepare_store(run.column);
            set_up(all_on, run.from);
            perform(w, run.column, all_on, run.from);
            for (const Row& r : table) {
                const char cell = r.cells[run.column];
                // A dot expects the value set_up gave the object. MainCamera in column A, for
                // instance, must stay on in the run with all on and stay off in the run with all
                // off.
                const bool expected = cell == '.' ? all_on : cell == '1';
                EXPECT_EQ(object_of(*handler, r.object).active_self(), expected) << r.object;
            }
            // The flag was set to true beforehand, so a dot means still true and a 1 means it has
            // become false.
            EXPECT_EQ(handler->TrophyManager->isTrophyPanelActive, trophy_closed[run.column] == '.')
                << "trophy room closed";
            EXPECT_EQ(handler->gameState, state_after(run.column, run.from)) << "gameState";
        }
}

// ---- Order within a step ----------------------------------------------------------------------------------

// One step of a switch: an activation, or a sound played or stopped.
struct Step {
    // chapter stands apart from play because its sound depends on the level and is known only when
    // the trace is built.
    enum Kind { on, off, play, stop, chapter } kind;
    std::string what;
};
// The name is a row name of the table, not a scene path; the path is looked up when the trace is
// built.
Step On(std::string o) {
    return {Step::on, std::move(o)};
}
Step Off(std::string o) {
    return {Step::off, std::move(o)};
}
// Stores the name of the sound, since that is what the logged events carry.
Step Play(Sound s) {
    return {Step::play, SoundManager::name_of(s)};
}
Step Stop(Sound s) {
    return {Step::stop, SoundManager::name_of(s)};
}

using Steps = std::vector<Step>;

// The trace a list of steps writes from the current state: a change of an object's own flag writes an
// `active` event, a play always writes a `sound` event, a stop only when the sound plays.
std::vector<std::string> expected_trace(Orv_GameHandler& h, const Steps& steps, std::set<std::string> playing,
                                        int level) {
    // Remembers what earlier steps did to an object, because nothing is really switched here. An
    // object not yet in the map is read from the scene, which is why the trace must be built after
    // set_up and before the switch runs.
    std::map<std::string, bool> state;
    std::vector<std::string> out;
    for (const Step& s : steps) {
        switch (s.kind) {
        case Step::on:
        case Step::off: {
            SceneObject& o = object_of(h, s.what);
            const bool want = s.kind == Step::on;
            const bool now = state.count(s.what) ? state[s.what] : o.active_self();
            // A step that changes nothing leaves no event. With all on, the back switch turns the
            // cloud panel off twice, but only the first time appears in the trace.
            if (now != want) out.push_back("active " + o.path() + (want ? " on" : " off"));
            state[s.what] = want;
            break;
        }
        case Step::play:
            out.push_back("play " + s.what);
            playing.insert(s.what);
            break;
        case Step::chapter:
            out.push_back("play " + SoundManager::name_of(SoundManager::chapter_sound(level)));
            // The chapter sound is tracked under videosound, the object that plays it, and not
            // under its own name.
            playing.insert("videosound");
            break;
        case Step::stop:
            // erase returns 0 for a sound that is not playing, so stopping a silent sound, or the
            // same one twice, adds nothing. The set is passed by value and the caller's copy stays
            // whole.
            if (playing.erase(s.what)) out.push_back("stop " + s.what);
            break;
        }
    }
    return out;
}

// Brings the log into the wording of expected_trace so that the two lists can be compared as they
// are. Events of other kinds, such as store writes, are passed over.
std::vector<std::string> actual_trace(const World& w) {
    std::vector<std::string> out;
    for (auto& e : w.all_events()) {
        if (e["ev"] == "active")
            out.push_back("active " + e["path"].get<std::string>() + (e["on"] ? " on" : " off"));
        if (e["ev"] == "sound") {
            // The puzzle music is dropped below only when it directly follows the activation of
            // the puzzle area. The switch into a puzzle plays it before turning the area on, so
            // its own play stays in the trace.
            const std::string step = e["op"].get<std::string>() + " " + e["name"].get<std::string>();
            // The puzzle area starts its own music as it first comes to life: not a step of the switch.
            if (step == "play Puzzle_Background_Sound" && !out.empty() &&
                out.back() == "active /PuzzleScene on")
                continue;
            out.push_back(step);
        }
    }
    return out;
}

// Shared by the level menu branch of Switch_Scene, which runs it before its own last steps.
const Steps level_menu_first_phase = {On("CloudEffectPanel"), Stop(Sound::Main_Menu_Scene_Background_Sound),
                                      Play(Sound::Cloud_Panel_Switch_Sound)};

// The opening steps are common to all three branches. For A the cloud panel is turned off here and
// on again by the first phase, so with all on both changes appear in the trace; the second stop of
// the main menu music finds it silent and leaves none.
Steps switch_scene_steps(Column c) {
    Steps s = {On("SettingsButton"),
               Off("CloudEffectPanel"),
               Stop(Sound::Main_Menu_Scene_Background_Sound),
               Stop(Sound::Chapter_Menu_Panel_Background_Sound),
               Off("GameTextLogo"),
               Off("ThropiesTextLogo")};
    if (c == A) {
        s.insert(s.end(), level_menu_first_phase.begin(), level_menu_first_phase.end());
        // These follow the first phase at once, without the wait: the routine runs up to its first
        // pause before Switch_Scene goes on.
        s.insert(s.end(), {Off("TopBar"), Off("GroupStage")});
        return s;
    }
    s.insert(s.end(), {Off("MapMenu"), Off("PuzzleCompletedPanel"), Off("PlayButton"), Off("LevelsButton"),
                       Off("MenuButton"), Off("ThropyButton"), Off("LevelMenu"), Off("BuildingButton")});
    // The order of sound and area differs between the two chapters: the video sound starts after
    // the menu area is off, the puzzle music before any area changes. Both start before their own
    // area is turned on.
    if (c == B)
        s.insert(s.end(), {On("GroupStage"),
                           On("TopBar"),
                           Off("SettingsButton"),
                           Off("PuzzleScene"),
                           Off("MenuScene"),
                           {Step::chapter, ""},
                           On("VideoGameScene")});
    else
        s.insert(s.end(), {Play(Sound::Puzzle_Background_Sound), Off("GroupStage"), On("PuzzleScene"),
                           Off("MenuScene"), Off("VideoGameScene"), On("TopBar"), Off("SettingsButton")});
    return s;
}

// Shared by Switch_To_MainMenu and by the back switch outside a chapter, which differ only in what
// comes before these steps.
const Steps main_menu_steps = {
    On("MainCamera"), Off("ThropiesTextLogo"), On("SettingsButton"),  On("GameTextLogo"), Off("PuzzleScene"),
    Off("TopBar"),    On("MenuScene"),         Off("VideoGameScene"), Off("LevelMenu"),   Off("MapMenu"),
    On("PlayButton"), On("ThropyButton"),      On("BuildingButton"),  On("LevelsButton"), Off("MenuButton")};

// Puzzle and Video return with a list of their own, as they stay in the chapter's area. The other
// states fall through to the main menu steps at the end.
Steps back_switch_steps(GameState from) {
    Steps s = {Off("CloudEffectPanel")};
    const Step stop_building = Stop(Sound::Building_Map_Background_Music);
    const Step stop_chapter_menu = Stop(Sound::Chapter_Menu_Panel_Background_Sound);
    switch (from) {
    case GameState::Puzzle:
        s.insert(s.end(),
                 {Play(Sound::Puzzle_Completed_Sound), stop_building, stop_chapter_menu, Off("TopBar"),
                  Off("GroupStage"), Off("CloudEffectPanel"), On("MainCamera"), On("PuzzleScene"),
                  Off("GameTextLogo"), Off("MenuScene"), Off("VideoGameScene"), Off("LevelMenu"),
                  Off("MapMenu"), Off("PlayButton"), Off("ThropyButton"), Off("BuildingButton"),
                  Off("LevelsButton"), Off("MenuButton"), Off("ThropiesTextLogo")});
        return s;
    // Differs from Puzzle in more than the panel: the cloud and the camera come before the two
    // stops, and TopBar and GroupStage are not touched.
    case GameState::Video:
        s.insert(s.end(),
                 {Play(Sound::Puzzle_Completed_Sound), Off("CloudEffectPanel"), On("MainCamera"),
                  stop_building, stop_chapter_menu, Off("PuzzleScene"), Off("GameTextLogo"), Off("MenuScene"),
                  On("VideoGameScene"), Off("LevelMenu"), On("VideoCompletedPanel"), Off("MapMenu"),
                  Off("PlayButton"), Off("ThropyButton"), Off("BuildingButton"), Off("LevelsButton"),
                  Off("MenuButton"), Off("ThropiesTextLogo")});
        return s;
    // Leaving the trophy room does not start the main menu music, whereas every state in the
    // default branch does.
    case GameState::Thropy:
        s.insert(s.end(), {stop_building, stop_chapter_menu});
        break;
    default:
        s.insert(s.end(), {Play(Sound::Main_Menu_Scene_Background_Sound), stop_building, stop_chapter_menu});
    }
    s.insert(s.end(), main_menu_steps.begin(), main_menu_steps.end());
    return s;
}

TEST_F(Table, EachSwitchActsInTheOrderOfItsSteps) {
    struct Case {
        const char* name;
        Column column;
        GameState from;
        Steps steps;
    };
    Steps to_main_menu = {Off("CloudEffectPanel")};
    to_main_menu.insert(to_main_menu.end(), main_menu_steps.begin(), main_menu_steps.end());
    // Played with the level-up requested, which is where the sound for a new chapter comes from.
    // MainCamera and the puzzle area have no step here, matching the dots in column D.
    const Steps level_menu_second_phase = {Play(Sound::Chapter_Menu_Panel_Background_Sound),
                                           Play(Sound::Activate_New_Chapter_Sound),
                                           On("MenuScene"),
                                           On("LevelMenu"),
                                           Off("SettingsButton"),
                                           Off("GameTextLogo"),
                                           Off("MapMenu"),
                                           Off("PlayButton"),
                                           Off("VideoGameScene"),
                                           Off("ThropyButton"),
                                           Off("LevelsButton"),
                                           Off("BuildingButton"),
                                           On("MenuButton"),
                                           Off("ThropiesTextLogo")};
    const Steps to_trophies = {On("MainCamera"),       On("MenuScene"),     Off("PuzzleScene"),
                               Off("VideoGameScene"),  Off("TopBar"),       Off("SettingsButton"),
                               Off("GameTextLogo"),    Off("LevelMenu"),    Off("MapMenu"),
                               On("ThropiesTextLogo"), Off("PlayButton"),   Off("ThropyButton"),
                               Off("BuildingButton"),  Off("LevelsButton"), On("MenuButton")};
    const Steps to_buildings = {Off("VideoGameScene"), Off("PuzzleScene"),    On("MenuScene"),
                                Off("TopBar"),         Off("SettingsButton"), Off("GameTextLogo"),
                                On("MapMenu"),         Off("MainCamera"),     Off("PlayButton"),
                                Off("LevelsButton"),   On("MenuButton"),      Off("ThropyButton"),
                                Off("LevelMenu"),      Off("BuildingButton"), Off("ThropiesTextLogo")};
    const std::vector<Case> cases = {
        {"Switch_Scene, level menu first", A, GameState::Menu, switch_scene_steps(A)},
        {"Switch_Scene, video chapter", B, GameState::Menu, switch_scene_steps(B)},
        {"Switch_Scene, puzzle chapter", C, GameState::Menu, switch_scene_steps(C)},
        {"SwitchTo_LevelMenu, second phase", D, GameState::Menu, level_menu_second_phase},
        {"Switch_To_MainMenu", E, GameState::Video, to_main_menu},
        {"back switch in Puzzle", F, GameState::Puzzle, back_switch_steps(GameState::Puzzle)},
        {"back switch in Video", G, GameState::Video, back_switch_steps(GameState::Video)},
        {"back switch in Menu", H, GameState::Menu, back_switch_steps(GameState::Menu)},
        {"back switch in Thropy", H, GameState::Thropy, back_switch_steps(GameState::Thropy)},
        {"back switch in Building", H, GameState::Building, back_switch_steps(GameState::Building)},
        {"Switch_To_TropyMenu", I, GameState::Menu, to_trophies},
        {"Switch_To_Building_Menu", J, GameState::Thropy, to_buildings},
    };
    // These are set playing before each switch; otherwise their stops would write no event and
    // their place in the order could not be checked.
    const std::vector<Sound> stopped = {Sound::Main_Menu_Scene_Background_Sound,
                                        Sound::Chapter_Menu_Panel_Background_Sound,
                                        Sound::Building_Map_Background_Music};
    for (const Case& c : cases)
        for (bool all_on : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (all_on ? ", all on" : ", all off"));
            World w;
            open(w);
            prepare_store(c.column);
            for (Sound s : stopped)
                SoundManager::PlaySound(s);
            w.frames(1);
            // Comes after the sounds and the frame, so that nothing they cause can disturb the
            // state the trace is computed from.
            set_up(all_on, c.from);
            std::set<std::string> playing;
            for (Sound s : stopped)
                playing.insert(SoundManager::name_of(s));
            std::vector<std::string> expected;
            if (c.column == D) {
                handler->start_routine(handler->SwitchTo_LevelMenu(0.8f, true));
                w.frames(1);
                set_up(all_on, c.from);
                // The first phase has already stopped the main menu music, so it must not count as
                // playing when the second phase is predicted.
                playing.erase(SoundManager::name_of(Sound::Main_Menu_Scene_Background_Sound));
                expected = expected_trace(*handler, c.steps, playing, 5);
                // Removes the events of the first phase and of both set-ups, leaving the second
                // phase alone in the log.
                w.clear();
                w.seconds(0.8);
            } else {
                // Computed before the switch, as it reads the current state of the objects.
                // Clearing the log afterwards drops the activations written by set_up.
                expected = expected_trace(*handler, c.steps, playing, 5);
                w.clear();
                perform(w, c.column, all_on, c.from);
            }
            // Compares whole lists, so a missing step, an extra one or two in the wrong order each
            // fail.
            EXPECT_EQ(actual_trace(w), expected);
        }
}

} // namespace
} // namespace by::test
