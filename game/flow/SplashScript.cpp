#include "game/flow/SplashScript.h"

namespace by::game {

Routine SplashScript::WaitAndPrint(float waitTime) {
    // The load replaces this scene and ends the routine; a load slower than the wait is asked for again.
    for (;;) {
        co_await wait_seconds(waitTime);
        engine().load_scene(engine().active_build_index() + 1, true);
    }
}

} // namespace by::game
