#pragma once
// The level map: a vertical path of level markers and an indicator standing on the player's level.
// This part places the indicator and reveals the markers reached, and plays the level-up after a
// finished chapter; dragging and flicking the indicator come with the map's own screen work.
#include "core/engine.h"

#include "render/sprite.h"

#include <vector>

namespace by::game {

class Orv_LevelMapManager : public Component {
public:
    // Height between two level markers.
    static constexpr float level_step = 2.5f;

    Handle<SceneObject> levelMapIndicator;
    std::vector<Handle<render::Sprite>> levels;
    Color mainColor{1, 1, 1, 1};
    Color transparentColor{1, 1, 1, 0};
    int index = 0;
    bool isSwiping = false;
    bool isClicked = false;

    void LevelUp_MoveAnotherLevel();
    void MoveCurrentLevel();

    void on_create() override;
    static void describe(Describer<Orv_LevelMapManager>& d);
};

} // namespace by::game
