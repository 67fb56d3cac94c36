/*
 * Switches the game between menus, puzzle chapters, video chapters, the trophy room and the
 * building map by turning fixed lists of objects on and off. The stored GeneralLevel and
 * activatedTropy decide what Switch_Scene opens, while gameState remembers where the player was,
 * so that the back switch can return there. Two of the switches are routines that wait under a
 * cloud before they change the screen. Each switch must set whatever an earlier screen may have
 * left on or off, since nothing restores a common starting state.
 */
#include "game/flow/Orv_GameHandler.h"

#include "game/ads/AdsManager.h"
#include "game/audio/SoundManager.h"
#include "game/maps/Orv_BuildingMapManager.h"
#include "game/maps/Orv_LevelMapManager.h"
#include "game/maps/Orv_TrophyManager.h"
#include "game/screens/CloudManager.h"
#include "game/screens/PanelVideoHandler.h"
#include "game/screens/app_settings.h"
#include "game/video/GameManagerSingleton.h"
#include "game/video/Object_Manager.h"

#include "platform/audio/audio.h"
#include "platform/core/registry.h"
#include "platform/render/renderer.h"
#include "platform/sdk/ads.h"
#include "platform/sdk/showhide.h"
#include "platform/store/store.h"
#include "platform/ui/canvas.h"

namespace by::game {
namespace {

using Sound = SoundManager::Sound;

// The scene file must give every object of the switch lists; one destroyed during play is skipped.
void on(const Handle<SceneObject>& o) {
    if (o) o->set_active(true);
}
void off(const Handle<SceneObject>& o) {
    if (o) o->set_active(false);
}

} // namespace

// ---- Creation and quit ----------------------------------------------------------------------------------

void Orv_GameHandler::on_create() {
    // Publishes this handler before the setup below; a handler made by a scene reload takes the
    // place of the former one.
    instance = this;
    // A first run starts with both switches on; a later one keeps the player's choice.
    auto& store = by::store::current();
    {
        // The batch covers the writes of both keys and ends with this block, before the sound
        // setting is read back.
        const Store::Batch together(store);
        for (const char* key : {"Sound_State", "Vibration_State"})
            if (const std::string v = store.get_string(key); v != "On" && v != "Off")
                store.set_string(key, "On");
    }
    // After the loop the value is "On" or "Off", which gives a volume of 1 or 0.
    audio::set_volume(store.get_string("Sound_State") == "On" ? 1.0f : 0.0f);
    app::set_target_frame_rate(60);
    app::set_screen_never_sleeps();
    // The ids must be read before the banner test; an empty id means no banner is asked for.
    AdsManager::read_unit_ids();
    if (!AdsManager::Banner_Ads_adUnitId.empty()) sdk::ads::show_banner(AdsManager::Banner_Ads_adUnitId);
}

// Wiping a finished game here lets the next launch begin from the start.
void Orv_GameHandler::on_quit() {
    if (game_finished()) GameManagerSingleton::WipeProgress();
}

// True means the progress was wiped and a reload of the current scene was asked for; the caller
// must then return at once and switch nothing more.
bool Orv_GameHandler::wipe_if_finished() {
    if (!game_finished()) return false;
    GameManagerSingleton::WipeProgress();
    engine().load_scene(engine().active_build_index());
    return true;
}

// ---- Shared steps ---------------------------------------------------------------------------------------

void Orv_GameHandler::start_cloud() {
    if (auto* cloud = CloudEffectPanel->get<CloudManager>()) start_routine(cloud->ActivateCloud(0));
}

// The room's title goes with it, whichever switch leaves it.
void Orv_GameHandler::close_trophy_room() {
    off(ThropiesTextLogo);
    TrophyManager->CloseThropyMenu();
}

void Orv_GameHandler::main_camera_on() {
    // The test spares a camera that is already on from being set again.
    if (!MainCamera->active_self()) on(MainCamera);
}

// ---- Switches -------------------------------------------------------------------------------------------

void Orv_GameHandler::Switch_Scene() {
    // Clears what all outcomes share, then takes one of three ways: the level menu while
    // activatedTropy is 0, otherwise a video or a puzzle chapter. The chapter branches turn the
    // settings button off again, so it stays on for the level menu path alone until that routine
    // hides it.
    auto& store = by::store::current();
    on(SettingsButton);
    off(CloudEffectPanel);
    SoundManager::StopSound(Sound::Main_Menu_Scene_Background_Sound);
    SoundManager::StopSound(Sound::Chapter_Menu_Panel_Background_Sound);
    off(GameTextLogo);
    off(ThropiesTextLogo);
    MakeTickInActive();
    // The routine turns the cloud panel on, so the off above has to come before it starts.
    // Returning here leaves the menu objects to the routine, which sets them after its wait.
    if (store.get_int("activatedTropy") == 0) {
        start_routine(SwitchTo_LevelMenu(0.8f, true));
        off(TopBar);
        off(GroupStage);
        return;
    }
    off(MapMenu);
    off(PuzzleCompletedPanel);
    off(PlayButton);
    off(LevelsButton);
    off(MenuButton);
    off(ThropyButton);
    off(LevelMenu);
    off(BuildingButton);
    // Chapters alternate: an odd count of finished chapters means a video chapter comes next.
    if (store.get_int("GeneralLevel") % 2 != 0) {
        // A run killed after the last chapter skipped the wipe at quit; chapter 12 has no clips.
        if (wipe_if_finished()) return;
        // TopBar and GroupStage are both shown for a video chapter; a puzzle has the top bar
        // without the stage group.
        on(GroupStage);
        on(TopBar);
        // The top bar takes the settings button's corner; the pause panel is the chapter's menu.
        off(SettingsButton);
        off(PuzzleScene);
        off(MenuScene);
        // Recorded so that leaving for the trophy room or the building map can come back to this
        // chapter.
        gameState = GameState::Video;
        SoundManager::PlaySoundUnknown(store.get_int("Level"));
        on(VideoGameScene);
    } else {
        // An even count comes here: 0 or 4 finished chapters lead to a puzzle, 5 to a video.
        gameState = GameState::Puzzle;
        SoundManager::PlaySound(Sound::Puzzle_Background_Sound);
        off(GroupStage);
        on(PuzzleScene);
        off(MenuScene);
        off(VideoGameScene);
        on(TopBar);
        off(SettingsButton);
    }
}

// Runs in two halves around the wait: the first covers the screen and prepares what comes next,
// the second swaps the objects. The parameters are taken by value, so they are still valid after
// the wait. gameState is left as it was.
Routine Orv_GameHandler::SwitchTo_LevelMenu(float time, bool isLevelup) {
    on(CloudEffectPanel);
    by::render::prefetch(*LevelMenu); // made while the cloud covers the screen
    // and the chapter that Play starts from there, the way Switch_Scene picks it
    by::render::prefetch(by::store::current().get_int("GeneralLevel") % 2 != 0 ? *VideoGameScene
                                                                               : *PuzzleScene);
    by::render::prefetch(*TopBar); // which every chapter shows
    {
        // The hold lives as long as this block, thus through the whole wait, and is gone before
        // the objects below are switched.
        const CanvasHold hold = hold_main_canvas();
        SoundManager::StopSound(Sound::Main_Menu_Scene_Background_Sound);
        SoundManager::PlaySound(Sound::Cloud_Panel_Switch_Sound);
        // The menu music is prepared ahead of the wait and started right after it, when the menu
        // appears.
        SoundManager::Prepare(Sound::Chapter_Menu_Panel_Background_Sound);
        start_cloud();
        co_await wait_seconds(time);
    }
    SoundManager::PlaySound(Sound::Chapter_Menu_Panel_Background_Sound);
    // True comes from Switch_Scene after a finished chapter, false from the menu button, which
    // must not move the map on a level.
    if (isLevelup) Orv_LevelMapManager->LevelUp_MoveAnotherLevel();
    on(MenuScene);
    on(LevelMenu);
    off(SettingsButton);
    off(GameTextLogo);
    off(MapMenu);
    off(PlayButton);
    off(VideoGameScene);
    off(ThropyButton);
    off(LevelsButton);
    off(BuildingButton);
    on(MenuButton);
    MakeTickInActive();
    close_trophy_room();
}

// A plain method for the button to call; the work goes on in the routine for 0.8 seconds after
// this returns.
void Orv_GameHandler::SwitchLevelMenuFromMainMenu() {
    start_routine(SwitchTo_LevelMenu(0.8f, false));
}

void Orv_GameHandler::Switch_To_MainMenu() {
    off(CloudEffectPanel);
    main_menu_steps();
}

// Shared by the main menu switch and two cases of the back switch. It sets gameState to Menu, so a
// further back press stays in the main menu. No sounds are touched here, because the callers
// differ in them.
void Orv_GameHandler::main_menu_steps() {
    gameState = GameState::Menu;
    main_camera_on();
    off(ThropiesTextLogo);
    on(SettingsButton);
    on(GameTextLogo);
    off(PuzzleScene);
    off(TopBar);
    on(MenuScene);
    off(VideoGameScene);
    off(LevelMenu);
    off(MapMenu);
    on(PlayButton);
    on(ThropyButton);
    on(BuildingButton);
    on(LevelsButton);
    off(MenuButton);
    MakeTickInActive();
    close_trophy_room();
}

// The way back from the trophy room or the building map. gameState, which those screens keep when
// a chapter was running, picks the screen; the chapter cases leave it unchanged.
void Orv_GameHandler::Switch_To_MainMenu_or_CurrentMenu() {
    off(CloudEffectPanel);
    switch (gameState) {
    case GameState::Puzzle:
        SoundManager::PlaySound(Sound::Puzzle_Completed_Sound);
        SoundManager::StopSound(Sound::Building_Map_Background_Music);
        SoundManager::StopSound(Sound::Chapter_Menu_Panel_Background_Sound);
        off(TopBar);
        off(GroupStage);
        off(CloudEffectPanel);
        main_camera_on();
        on(PuzzleScene);
        off(GameTextLogo);
        off(MenuScene);
        off(VideoGameScene);
        off(LevelMenu);
        off(MapMenu);
        off(PlayButton);
        off(ThropyButton);
        off(BuildingButton);
        off(LevelsButton);
        off(MenuButton);
        MakeTickInActive();
        close_trophy_room();
        return;
    case GameState::Video:
        // Comes before any switching, as a finished game is wiped and the scene reloaded instead
        // of shown.
        if (wipe_if_finished()) return;
        SoundManager::PlaySound(Sound::Puzzle_Completed_Sound);
        off(CloudEffectPanel);
        main_camera_on();
        SoundManager::StopSound(Sound::Building_Map_Background_Music);
        SoundManager::StopSound(Sound::Chapter_Menu_Panel_Background_Sound);
        off(PuzzleScene);
        off(GameTextLogo);
        off(MenuScene);
        on(VideoGameScene);
        off(LevelMenu);
        // The return leads to the video chapter's completed panel, from which the player goes on.
        on(VideoCompletedPanel);
        off(MapMenu);
        off(PlayButton);
        off(ThropyButton);
        off(BuildingButton);
        off(LevelsButton);
        off(MenuButton);
        MakeTickInActive();
        close_trophy_room();
        return;
    case GameState::LevelMap:
        // Hands over to Object_Manager, whose last step calls Switch_Scene, so the next screen is
        // chosen there from the stored progress.
        object_Manager->Reset_All_Complete();
        SoundManager::StopSound(Sound::Chapter_Menu_Panel_Background_Sound);
        return;
    case GameState::Thropy:
        // Unlike the default case, this one does not start the main menu sound.
        SoundManager::StopSound(Sound::Building_Map_Background_Music);
        SoundManager::StopSound(Sound::Chapter_Menu_Panel_Background_Sound);
        main_menu_steps();
        return;
    default:
        // Menu and Building both land here, as they have no case of their own. The building music
        // is stopped because the map started it.
        SoundManager::PlaySound(Sound::Main_Menu_Scene_Background_Sound);
        SoundManager::StopSound(Sound::Building_Map_Background_Music);
        SoundManager::StopSound(Sound::Chapter_Menu_Panel_Background_Sound);
        main_menu_steps();
        return;
    }
}

void Orv_GameHandler::Switch_To_TropyMenu() {
    // A chapter in progress stays recorded for the way back; from any other state the room becomes
    // the current place.
    if (gameState != GameState::Puzzle && gameState != GameState::Video) gameState = GameState::Thropy;
    // The room lives in the menu area, drawn by the main camera: from the building map or a running
    // chapter the screen before must make way, or only the interface would show.
    main_camera_on();
    on(MenuScene);
    off(PuzzleScene);
    off(VideoGameScene);
    off(TopBar);
    MakeTickInActive();
    off(SettingsButton);
    off(GameTextLogo);
    off(LevelMenu);
    off(MapMenu);
    // close_trophy_room turns this title off again, and the other switches call it or hide the
    // title themselves.
    on(ThropiesTextLogo);
    off(PlayButton);
    off(ThropyButton);
    off(BuildingButton);
    off(LevelsButton);
    on(MenuButton);
}

// The state test compares enum values as numbers, so it relies on Menu, Puzzle and Video standing
// before Thropy in GameState. Moving an enumerator would change which screens the back switch can
// return to.
void Orv_GameHandler::Switch_To_Building_Menu() {
    off(VideoGameScene);
    off(PuzzleScene);
    on(MenuScene);
    // Menu, Puzzle and Video stay, so that the back switch returns there.
    if (static_cast<int>(gameState) >= static_cast<int>(GameState::Thropy)) gameState = GameState::Building;
    off(TopBar);
    off(SettingsButton);
    off(GameTextLogo);
    on(MapMenu);
    // The map is shown without the main camera, so the ways back to the menu, a chapter or the
    // trophy room call main_camera_on.
    off(MainCamera);
    off(PlayButton);
    off(LevelsButton);
    on(MenuButton);
    off(ThropyButton);
    off(LevelMenu);
    off(BuildingButton);
    close_trophy_room();
}

void Orv_GameHandler::OnButtonClickSwitchBuildingMenu() {
    start_routine(WaitForBuildingMenu());
}

// Covers the screen with the cloud, waits 0.8 seconds and then makes the same direct switch that
// is also offered as an op by itself.
Routine Orv_GameHandler::WaitForBuildingMenu() {
    on(CloudEffectPanel);
    by::render::prefetch(*MapMenu); // made while the cloud covers the screen
    {
        // Ends with the block, so the canvas is held during the wait and released before the map
        // is switched on.
        const CanvasHold hold = hold_main_canvas();
        SoundManager::PlaySound(Sound::Cloud_Panel_Switch_Sound);
        SoundManager::StopSound(Sound::Main_Menu_Scene_Background_Sound);
        // The map's music starts under the cloud, before the map is visible.
        SoundManager::PlaySound(Sound::Building_Map_Background_Music);
        start_cloud();
        co_await wait_seconds(0.8);
    }
    Switch_To_Building_Menu();
}

// Retry and leave differ only in the "failedPuzzle" their caller writes first.
void Orv_GameHandler::RestartGame() {
    // Reloading the active scene by its own index starts it afresh; what must survive the reload
    // has to be in the store beforehand.
    engine().load_scene(engine().active_build_index());
}

// ---- The tick -------------------------------------------------------------------------------------------

void Orv_GameHandler::ShowTick() {
    // Calls show when the tick is hidden, so repeated calls do not start it again; HideTick has
    // the opposite test.
    if (!TickAnimationManager->object().active_self()) TickAnimationManager->show();
}

void Orv_GameHandler::HideTick() {
    if (TickAnimationManager->object().active_self()) TickAnimationManager->hide();
}

// Switches the tick off directly, without going through hide(), for use when the whole screen
// changes.
void Orv_GameHandler::MakeTickInActive() {
    SceneObject& tick = TickAnimationManager->object();
    if (tick.active_self()) tick.set_active(false);
}

// ---- Registry -------------------------------------------------------------------------------------------

void Orv_GameHandler::describe_state(nlohmann::ordered_json& out) const {
    // Writes the state by name instead of by number, so the output stays readable if the enum is
    // reordered.
    out["gameState"] = EnumNames::name_of(gameState);
}

void Orv_GameHandler::describe(Describer<Orv_GameHandler>& d) {
    using H = Orv_GameHandler;
    // The strings are the names under which fields and ops are registered, so they must stay as
    // they are when a member is renamed. Fields marked required are used without a null test in
    // several methods; ContinueVideo and gameState are the two optional ones. RestartPuzzle and
    // RestartGame are two names for one method.
    d.required("TickAnimationManager", &H::TickAnimationManager)
        .required("MainCamera", &H::MainCamera)
        .required("LevelMenu", &H::LevelMenu)
        .required("MapMenu", &H::MapMenu)
        .required("PuzzleCompletedPanel", &H::PuzzleCompletedPanel)
        .required("VideoCompletedPanel", &H::VideoCompletedPanel)
        .required("BuildingButton", &H::BuildingButton)
        .required("ThropyButton", &H::ThropyButton)
        .required("MenuButton", &H::MenuButton)
        .required("LevelsButton", &H::LevelsButton)
        .required("PlayButton", &H::PlayButton)
        .required("SettingsButton", &H::SettingsButton)
        .required("GameTextLogo", &H::GameTextLogo)
        .required("HintButton", &H::HintButton)
        .field("ContinueVideo", &H::ContinueVideo)
        .required("ButtonRevive1", &H::ButtonRevive1)
        .required("ThropiesTextLogo", &H::ThropiesTextLogo)
        .required("MainSceneCanvas", &H::MainSceneCanvas)
        .required("TopBar", &H::TopBar)
        .required("GroupStage", &H::GroupStage)
        .required("LevelText", &H::LevelText)
        .required("TrophyManager", &H::TrophyManager)
        .required("Orv_BuildingMapManager", &H::Orv_BuildingMapManager)
        .required("Orv_LevelMapManager", &H::Orv_LevelMapManager)
        .required("PuzzleScene", &H::PuzzleScene)
        .required("MenuScene", &H::MenuScene)
        .required("VideoGameScene", &H::VideoGameScene)
        .required("object_Manager", &H::object_Manager)
        .required("PuzzleCompletedVideo", &H::PuzzleCompletedVideo)
        .required("ChapterCompletedVideo", &H::ChapterCompletedVideo)
        .required("ChapterFailedVideo", &H::ChapterFailedVideo)
        .required("PuzzleFailedVideo", &H::PuzzleFailedVideo)
        .required("CloudEffectPanel", &H::CloudEffectPanel)
        .field("gameState", &H::gameState)
        .op("Switch_Scene", &H::Switch_Scene)
        .op("Switch_To_MainMenu", &H::Switch_To_MainMenu)
        .op("Switch_To_MainMenu_or_CurrentMenu", &H::Switch_To_MainMenu_or_CurrentMenu)
        .op("Switch_To_TropyMenu", &H::Switch_To_TropyMenu)
        .op("Switch_To_Building_Menu", &H::Switch_To_Building_Menu)
        .op("OnButtonClickSwitchBuildingMenu", &H::OnButtonClickSwitchBuildingMenu)
        .op("SwitchLevelMenuFromMainMenu", &H::SwitchLevelMenuFromMainMenu)
        .op("RestartPuzzle", &H::RestartGame)
        .op("RestartGame", &H::RestartGame)
        .op("ShowTick", &H::ShowTick)
        .op("HideTick", &H::HideTick)
        .op("MakeTickInActive", &H::MakeTickInActive);
}

} // namespace by::game
