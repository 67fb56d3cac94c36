#pragma once
// The screen switch of the game scene: every screen lives in the scene at once, and the handler decides
// which are active, which background music runs and which kind of chapter starts next.
#include "core/engine.h"

namespace by::sdk {
class ShowHide;
}

namespace by::game {

class Orv_TrophyManager;
class Orv_BuildingMapManager;
class Orv_LevelMapManager;
class Object_Manager;
class PanelVideoHandler;

enum class GameState : std::int32_t {
    Menu = 0,
    Puzzle = 1,
    Video = 2,
    Thropy = 3,
    Building = 4,
    LevelMap = 5
};

class Orv_GameHandler : public Component {
public:
    Handle<sdk::ShowHide> TickAnimationManager;
    Handle<SceneObject> MainCamera;
    Handle<SceneObject> LevelMenu;
    Handle<SceneObject> MapMenu;
    Handle<SceneObject> PuzzleCompletedPanel;
    Handle<SceneObject> VideoCompletedPanel;
    Handle<SceneObject> BuildingButton;
    Handle<SceneObject> ThropyButton;
    Handle<SceneObject> MenuButton;
    Handle<SceneObject> LevelsButton;
    Handle<SceneObject> PlayButton;
    Handle<SceneObject> SettingsButton;
    Handle<SceneObject> GameTextLogo;
    Handle<SceneObject> HintButton;
    bool ContinueVideo = false;
    Handle<SceneObject> ButtonRevive1;
    Handle<SceneObject> ThropiesTextLogo;
    Handle<SceneObject> MainSceneCanvas;
    Handle<SceneObject> TopBar;
    Handle<SceneObject> GroupStage;
    Handle<SceneObject> LevelText;
    // The handler of the loaded game scene; the latest created wins.
    static Handle<Orv_GameHandler> instance;
    Handle<game::Orv_TrophyManager> TrophyManager;
    Handle<game::Orv_BuildingMapManager> Orv_BuildingMapManager;
    Handle<game::Orv_LevelMapManager> Orv_LevelMapManager;
    Handle<SceneObject> PuzzleScene;
    Handle<SceneObject> MenuScene;
    Handle<SceneObject> VideoGameScene;
    Handle<game::Object_Manager> object_Manager;
    Handle<game::PanelVideoHandler> PuzzleCompletedVideo;
    Handle<game::PanelVideoHandler> ChapterCompletedVideo;
    Handle<game::PanelVideoHandler> ChapterFailedVideo;
    Handle<game::PanelVideoHandler> PuzzleFailedVideo;
    Handle<SceneObject> CloudEffectPanel;
    GameState gameState = GameState::Menu;

    static Orv_GameHandler* get() { return instance.get(); }

    void Switch_Scene();
    void Switch_To_MainMenu();
    void Switch_To_MainMenu_or_CurrentMenu();
    void Switch_To_TropyMenu();
    void Switch_To_Building_Menu();
    void OnButtonClickSwitchBuildingMenu();
    Routine WaitForBuildingMenu();
    void SwitchLevelMenuFromMainMenu();
    // Other screens run this on their own component: `owner.start_routine(handler.SwitchTo_LevelMenu(..))`.
    Routine SwitchTo_LevelMenu(float time, bool isLevelup);
    void RestartPuzzle();
    void RestartGame();
    void ShowTick();
    void HideTick();
    void MakeTickInActive();

    // Keeps the main canvas from taking presses while it lives. A routine holds one across its wait, so
    // however it ends (finished, or its object switched off mid-wait) the canvas takes presses again
    // once the last hold is gone.
    class CanvasHold {
    public:
        explicit CanvasHold(Orv_GameHandler& handler);
        ~CanvasHold();
        CanvasHold(CanvasHold&& other) noexcept : handler_(std::move(other.handler_)) { other.handler_ = {}; }
        CanvasHold(const CanvasHold&) = delete;
        CanvasHold& operator=(const CanvasHold&) = delete;
        CanvasHold& operator=(CanvasHold&&) = delete;

    private:
        Handle<Orv_GameHandler> handler_;
    };
    CanvasHold hold_main_canvas() { return CanvasHold(*this); }

    void on_create() override;
    void on_quit() override;
    void describe_state(nlohmann::ordered_json& out) const override;
    static void describe(Describer<Orv_GameHandler>& d);

private:
    int canvas_holds_ = 0;
    void set_main_canvas_interactable(bool on);
    void start_cloud();
    void close_trophy_room();
    void main_camera_on();
    void main_menu_steps();
    // The wipe of a finished game: true when it happened and the switch must go no further.
    bool wipe_if_finished();
};

// Where the wipe of a finished game applies: "Level" beyond the eleventh chapter.
bool game_finished();

} // namespace by::game
