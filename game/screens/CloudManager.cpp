#include "game/screens/CloudManager.h"

#include "platform/anim/animation_controller.h"
#include "platform/core/registry.h"

namespace by::game {

Routine CloudManager::ActivateCloud(float time) {
    // The routine may run on another component; the panel can be gone by the time the wait is over.
    Handle<CloudManager> self(this);
    co_await wait_seconds(time);
    if (!self) co_return;
    if (auto* animator = CloudAnimator.get()) animator->set_trigger("Activate");
}

void CloudManager::describe(Describer<CloudManager>& d) {
    d.field("CloudAnimator", &CloudManager::CloudAnimator);
}

} // namespace by::game
