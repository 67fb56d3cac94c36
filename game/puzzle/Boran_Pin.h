#pragma once
// Boran in a puzzle: walks to his left while told to, completes when he meets Yelli and fails on a
// lethal object or the liquid. Hazards, movers and pipes end a puzzle through him as well.
#include "platform/audio/audio.h"
#include "platform/core/engine.h"

namespace by::anim {
class AnimationController;
}
namespace by::audio {
class AudioSource;
}

namespace by::game {

class Boran_Pin : public Component {
public:
    bool Move_State = false;
    Handle<anim::AnimationController> Boran_Anim;
    bool Untouchable = false;
    bool Finish_State = false;
    audio::ClipPtr Yes_Audio;
    audio::ClipPtr Scream_Audio;
    Handle<SceneObject> F_Object;
    Handle<SceneObject> C_Object;
    bool isFinished = false;

    // Does not advance the level: whoever ends a puzzle through Boran alone advances it first.
    void Complete_It();
    void Fail_It();

    void on_start() override;
    void on_frame() override;
    void on_collision_begin(const Contact& contact) override;
    void describe_state(nlohmann::ordered_json& out) const override;
    static void describe(Describer<Boran_Pin>& d);

private:
    Handle<audio::AudioSource> source_;
};

} // namespace by::game
