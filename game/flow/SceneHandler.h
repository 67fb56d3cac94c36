#pragma once
// The game scene's start: the main menu, or straight back into the puzzle after a failed one.
#include "platform/core/engine.h"

namespace by::game {

class SceneHandler : public Component {
public:
    void on_start() override;
    static void describe(Describer<SceneHandler>&) {}
};

// The press target on the level map through which the player continues from the level menu.
class CurrentChapterSelect : public Component {
public:
    void on_press() override;
    static void describe(Describer<CurrentChapterSelect>&) {}
};

} // namespace by::game
