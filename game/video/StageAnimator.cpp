/*
 * Compares the shared GameManagerSingleton::StageIndex each frame with the values that belong to
 * this indicator's StageCount and plays the matching look. On success the first two indicators add
 * 2 to the index, so 3 becomes 5 and 6 becomes 8, the values at which the next indicator shows its
 * stage as current. show remembers the look for on_enable to bring back.
 */
#include "game/video/StageAnimator.h"

#include "game/video/GameManagerSingleton.h"

#include "platform/anim/animation_controller.h"
#include "platform/core/registry.h"

namespace by::game {

void StageAnimator::on_start() {
    StageAnim = object().get<anim::AnimationController>();
}

void StageAnimator::on_enable() {
    if (look_.empty()) return;
    // Time 1.0 enters the state at its end, so a one-shot look returns finished instead of playing
    // again.
    if (auto* anim = object().get<anim::AnimationController>()) anim->play(look_, 0, 1.0f);
}

void StageAnimator::show(const std::string& state) {
    look_ = state;
    if (StageAnim) StageAnim->play(state);
}

void StageAnimator::on_frame() {
    StageIndex = GameManagerSingleton::StageIndex;
    if (StageCount == 1) {
        if (StageIndex == 3 && !FirstState) {
            show("stagesuccess");
            Delay_Index_Increase();
        }
    } else if (StageCount == 2) {
        if (!FirstState) {
            if (StageIndex == 6) {
                show("stagesuccess");
                Delay_Index_Increase();
            } else if (StageIndex == 5) {
                show("stagecurrent");
            }
        }
    } else if (StageCount == 3) {
        if (!FirstState) {
            if (StageIndex == 9)
                show("stagesuccess");
            else if (StageIndex == 8)
                show("stagecurrent");
        }
    }
}

void StageAnimator::Delay_Index_Increase() {
    GameManagerSingleton::StageIndex = add_saturated(GameManagerSingleton::StageIndex, 2);
    // Latches the success: later frames change neither the look nor the index.
    FirstState = true;
}

void StageAnimator::describe(Describer<StageAnimator>& d) {
    d.field("StageIndex", &StageAnimator::StageIndex)
        .field("StageCount", &StageAnimator::StageCount)
        .op("Delay_Index_Increase", &StageAnimator::Delay_Index_Increase);
}

} // namespace by::game
