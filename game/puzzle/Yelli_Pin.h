#pragma once
// Yelli in a puzzle: starts walking to her left the first time she lands on the ground, completes the
// puzzle (and advances the level) when she meets Boran, fails on a lethal object or the liquid.
#include "platform/audio/audio.h"
#include "platform/core/engine.h"

namespace by::anim {
class AnimationController;
}
namespace by::audio {
class AudioSource;
}

namespace by::game {

class Yelli_Pin : public Component {
public:
    bool Move_State = false;
    Handle<anim::AnimationController> Yelli_Anim;
    bool Finish_State = false;
    audio::ClipPtr Yes_Audio;
    audio::ClipPtr Scream_Audio;
    Handle<SceneObject> F_Object;
    Handle<SceneObject> C_Object;
    bool isFailed = false;
    bool isFinished = false;

    // Advances the level and opens no panel: when the two meet, Boran's own rule opens it.
    void Complete_It();
    void Fail_It();

    void on_start() override;
    void on_frame() override;
    void on_collision_begin(const Contact& contact) override;
    void describe_state(nlohmann::ordered_json& out) const override;
    static void describe(Describer<Yelli_Pin>& d);

private:
    void take_panels();
    bool First_State = false;
    Handle<audio::AudioSource> source_;
};

} // namespace by::game
