#pragma once
// The pause of a running chapter, and what Back and the background do elsewhere. The top bar's pause
// control, Back and the app going to the background open a panel that freezes the game (time, audio, the
// clip and the game's input) until Resume; Main menu leaves the chapter as the fail panel's home control
// does. Back on another screen acts as that screen's own back control, and does nothing on the main menu.
#include "platform/core/engine.h"

namespace by::game {

class Pause_Manager : public Component {
public:
    Handle<SceneObject> PausePanel;
    Handle<SceneObject> PauseButton;
    Handle<SceneObject> SettingsPanel;
    Handle<SceneObject> SettingsCloseButton;

    void Pause_Game();
    void Resume_Game();
    void Pause_To_MainMenu();
    // What Back (Escape, a phone's back button) does on the screen as it is.
    void Back();

    void on_frame() override;
    void on_destroy() override;
    void describe_state(nlohmann::ordered_json& out) const override;
    static void describe(Describer<Pause_Manager>& d);

private:
    // A puzzle or a video chapter is being played: on screen, not under a collection screen, not won.
    bool in_chapter() const;
    bool paused_ = false;
    bool away_ = false;
};

} // namespace by::game
