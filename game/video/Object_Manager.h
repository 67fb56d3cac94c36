#pragma once
// The outcome flow of a video chapter: it turns the sequencer's outcome flags and the stage counter
// into the fade, the fail panel and the complete panel, and carries out what the player picks there
// (revive, retry the chapter, go on to the level menu and the next chapter).
#include "platform/core/engine.h"

#include <string>

namespace by::anim {
class AnimationController;
}

namespace by::game {

class Video_Generator;
class Pin_Level_Manager;

// Destroys the scene's object called `name`, if there is one (the chapter's stage players).
void destroy_named(const std::string& name);

class Object_Manager : public Component {
public:
    Handle<anim::AnimationController> Fade_Anim;
    Template Choices_Panel;
    Handle<SceneObject> Complete_Panel;
    Handle<SceneObject> Fail_Panel;
    Handle<game::Pin_Level_Manager> Pin_Level_Manager;
    Handle<game::Video_Generator> Video_Generator;
    Template GroupStage;

    Routine Get_Complete_Panel();
    Routine Get_Fail_Panel();
    void OpenLevelMap();
    void Reset_For_Revive(bool isUp);
    void Reset_All_Failed();
    void Reset_All_Complete();
    void GoMainMenu();

    // The two revive event tokens, settings "revive_event_token_1" (isUp) and "revive_event_token_2"
    // of Settings/ads.json: six lowercase letters or digits. A missing or malformed one is empty after
    // one error line, and that revive then tracks nothing.
    static std::string revive_token(bool isUp);

    void on_start() override;
    void on_frame() override;
    static void describe(Describer<Object_Manager>& d);

private:
    void Get_Fade_Anim();
    // The sequencer on the active video camera, else the wired one.
    game::Video_Generator* sequencer() const;
    void chapter_videos_off();
};

} // namespace by::game
