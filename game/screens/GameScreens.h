#pragma once
// What the screens, chapters, pieces and adverts ask of the game scene's screen switch: the scene's shared
// objects and the switches. The switch itself (Orv_GameHandler) sits above them all and fills this in.
#include "platform/core/engine.h"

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

class GameScreens : public Component {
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

    // The switch of the loaded game scene; the latest created wins.
    static Handle<GameScreens> instance;
    static GameScreens* get() { return instance.get(); }

    virtual void Switch_Scene() = 0;
    virtual void Switch_To_TropyMenu() = 0;
    virtual void Switch_To_Building_Menu() = 0;
    // Other screens run this on their own component: `owner.start_routine(screens.SwitchTo_LevelMenu(..))`.
    virtual Routine SwitchTo_LevelMenu(float time, bool isLevelup) = 0;
    virtual void RestartGame() = 0;
    virtual void ShowTick() = 0;
    virtual void MakeTickInActive() = 0;

    // Keeps the main canvas from taking presses while it lives. A routine holds one across its wait, so
    // however it ends (finished, or its object switched off mid-wait) the canvas takes presses again
    // once the last hold is gone.
    class CanvasHold {
    public:
        explicit CanvasHold(GameScreens& handler);
        ~CanvasHold();
        CanvasHold(CanvasHold&& other) noexcept : handler_(std::move(other.handler_)) { other.handler_ = {}; }
        CanvasHold(const CanvasHold&) = delete;
        CanvasHold& operator=(const CanvasHold&) = delete;
        CanvasHold& operator=(CanvasHold&&) = delete;

    private:
        Handle<GameScreens> handler_;
    };
    CanvasHold hold_main_canvas() { return CanvasHold(*this); }

private:
    int canvas_holds_ = 0;
    void set_main_canvas_interactable(bool on);
};

// Where the wipe of a finished game applies: "Level" beyond the eleventh chapter.
bool game_finished();

} // namespace by::game
