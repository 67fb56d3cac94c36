#pragma once
// The real game scene opened on a puzzle chapter, with its pieces at hand.
#include "world.h"

#include "game/flow/Orv_GameHandler.h"
#include "game/puzzle/Boran_Pin.h"
#include "game/puzzle/Yelli_Pin.h"

#include <string>

namespace by::test {

struct PuzzleArea {
    game::Orv_GameHandler* handler = nullptr;
    game::Boran_Pin* boran = nullptr;
    game::Yelli_Pin* yelli = nullptr;
    SceneObject* complete = nullptr; // the complete panel's opener object
    SceneObject* fail = nullptr;     // the fail panel's opener object
    SceneObject* completed_content = nullptr;
    SceneObject* failed_content = nullptr;
};

// Opens the game scene with `pin_level` stored and starts the puzzle chapter as Play does.
PuzzleArea open_puzzle(World& w, int pin_level = 0);
// The pieces of the root now shown, taken again (after a reload or a new puzzle).
PuzzleArea pieces(World& w);
// A contact begun with `other`, as the physics world reports it to `who`.
void touch(Component& who, SceneObject& other);
// A lone object with `tag`, as a hazard or a drop of the liquid.
SceneObject& tagged(World& w, const std::string& tag);

} // namespace by::test
