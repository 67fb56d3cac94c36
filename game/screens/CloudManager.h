#pragma once
// The cloud transition that covers a screen switch. The caller activates the cloud panel, then runs
// ActivateCloud on its own component.
#include "platform/core/engine.h"

namespace by::anim {
class AnimationController;
}

namespace by::game {

class CloudManager : public Component {
public:
    Handle<anim::AnimationController> CloudAnimator;

    // Waits `time` seconds (at least until the next frame), then sets the "Activate" trigger.
    Routine ActivateCloud(float time);

    static void describe(Describer<CloudManager>& d);
};

} // namespace by::game
