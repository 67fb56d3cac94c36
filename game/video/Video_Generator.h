#pragma once
// The video stage sequencer: in every physics step it decides from its state which clip of the running
// stage must play, gives each clip a fresh player object, and moves on at fixed points before a clip's
// end (intro to loop, the answer's result, the next stage, the chapter's end).
#include "platform/core/engine.h"

#include <string>
#include <vector>

namespace by::video {
class VideoPlayer;
}

namespace by::game {

class Video_Generator : public Component {
public:
    enum class MyEnum : std::int32_t { Intro = 0, Loop = 1, Select_True = 2, Select_False = 3, Empty = 4 };

    MyEnum myDropDown = MyEnum::Intro;
    Handle<video::VideoPlayer> Current_Player;
    Handle<SceneObject> topBar;
    double timeCounter = 0;
    double tempVideoTime = 0;
    double RealVideoTime = 0;
    bool isGettedInitTime = false;
    std::vector<Handle<SceneObject>> Videos;
    bool isVideoGameFinished = false;

    void PlayVideo(const std::string& videoName);
    void Set_Correct();
    void Set_Wrong();
    void Set_Video_State(const std::string& State);
    void Player_Stop();
    void Player_Play();
    void TimeCounter();

    // Clip resource path of the running stage: "Videos/" + Level + "_" + Stage + suffix.
    static std::string clip_path(const std::string& suffix);

    void on_start() override;
    void on_physics_step() override;
    void describe_state(nlohmann::ordered_json& out) const override;
    static void describe(Describer<Video_Generator>& d);

private:
    Handle<SceneObject> Manamagements;
    // The player the stall watch's window was opened on; a new current player opens a new window.
    Handle<video::VideoPlayer> watched_;
    bool panel_unavailable_ = false;

    void Choices_Spawn();
    void Choices_Destroy();
    void Set_Stage_Correct();
    void ShowStageAds();
    // A new player object `name` under this camera, made current, playing the stage's clip `suffix`.
    void start_clip(const std::string& name, const std::string& suffix, bool intro, bool loop);
    bool current_has_clip() const;
    double remaining() const;
    void delay_select();
    void fail_chapter();
    void complete_chapter();
};

} // namespace by::game
