#pragma once
// Helpers for driving the collection screens of the real game scene as a player does.
#include "world.h"

#include "game/flow/Orv_GameHandler.h"

#include <string>
#include <vector>

namespace by::test {

// The game scene on its main menu, the joystick reading the pointer as in a normal run.
game::Orv_GameHandler& open_game(World& w);

// The pointer in screen pixels of the 1080 × 1920 output.
void pointer_down(Vec2 px);
void pointer_move(Vec2 px);
void pointer_up(Vec2 px);
// Where a world point is on the screen, through the camera that draws `seen_by`'s layer.
Vec2 screen_of(const SceneObject& seen_by, Vec3 world);
// A component of the play area `area` (the video or puzzle area) to run a routine on, as the chapter's
// own components run the claims: the claim switches that very area off while it runs.
Component& component_in(World& w, SceneObject& area);

// Presses one key for one frame, with the development keys on (as `--dev-keys` has them).
void key(World& w, const std::string& name);

// The enabled flags of the lock animations of every slot under `parent` (child 0 of each slot).
std::vector<bool> lock_animations(SceneObject& parent);
bool all_true(const std::vector<bool>& flags);

} // namespace by::test
