#pragma once
// A free drag: the indicator follows the finger's vertical travel, with no levels, no limits and no snap.
#include "platform/core/engine.h"

namespace by::game {

class Orv_LevelMenuManager : public Component {
public:
    Handle<SceneObject> levelMapIndicator;
    bool isBeingHeld = false;

    void on_frame() override;
    static void describe(Describer<Orv_LevelMenuManager>& d);

private:
    float startPosX = 0;
    float startPosY = 0;
};

} // namespace by::game
