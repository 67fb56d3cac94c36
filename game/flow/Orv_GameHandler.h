#pragma once
// The screen switch of the game scene: every screen lives in the scene at once, and the handler decides
// which are active, which background music runs and which kind of chapter starts next.
#include "game/screens/GameScreens.h"

namespace by::game {

class Orv_GameHandler : public GameScreens {
public:
    static Orv_GameHandler* get() { return static_cast<Orv_GameHandler*>(GameScreens::get()); }

    void Switch_Scene() override;
    void Switch_To_MainMenu();
    void Switch_To_MainMenu_or_CurrentMenu();
    void Switch_To_TropyMenu() override;
    void Switch_To_Building_Menu() override;
    void OnButtonClickSwitchBuildingMenu();
    Routine WaitForBuildingMenu();
    void SwitchLevelMenuFromMainMenu();
    Routine SwitchTo_LevelMenu(float time, bool isLevelup) override;
    // Reloads the game scene; content may also name it `RestartPuzzle`.
    void RestartGame() override;
    void ShowTick() override;
    void HideTick();
    void MakeTickInActive() override;


    void on_create() override;
    void on_quit() override;
    void describe_state(nlohmann::ordered_json& out) const override;
    static void describe(Describer<Orv_GameHandler>& d);

private:
    void start_cloud();
    void close_trophy_room();
    void main_camera_on();
    void main_menu_steps();
    // The wipe of a finished game: true when it happened and the switch must go no further.
    bool wipe_if_finished();
};

} // namespace by::game
