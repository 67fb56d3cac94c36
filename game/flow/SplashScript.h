#pragma once
// The splash scene: after a short wait, on to the loading screen that follows it in the build list.
#include "platform/core/engine.h"

namespace by::game {

class SplashScript : public Component {
public:
    void on_start() override { start_routine(WaitAndPrint(3.0f)); }
    Routine WaitAndPrint(float waitTime);

    static void describe(Describer<SplashScript>&) {}
};

} // namespace by::game
