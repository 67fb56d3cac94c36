#pragma once
// One of the three stage indicators above the video: it shows its stage as current or done and, once
// it has shown its success, moves the shared stage counter on to the next stage.
#include "platform/core/engine.h"

#include <string>

namespace by::anim {
class AnimationController;
}

namespace by::game {

class StageAnimator : public Component {
public:
    std::int32_t StageIndex = 0;
    std::int32_t StageCount = 1;

    void on_start() override;
    void on_enable() override;
    void on_frame() override;
    static void describe(Describer<StageAnimator>& d);

private:
    Handle<anim::AnimationController> StageAnim;
    bool FirstState = false;
    // The last state this indicator asked for: hiding the top bar restarts the animator, and a stage
    // already done must still look done when the bar comes back.
    std::string look_;

    void Delay_Index_Increase();
    void show(const std::string& state);
};

} // namespace by::game
