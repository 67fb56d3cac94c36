#pragma once
// What the hazards, movers and pipes share: straight moves in the plane, effects spawned where
// something happened, and the puzzle roots that no piece may take down with it.
#include "platform/core/engine.h"

#include <string>

namespace by::anim {
class AnimationController;
}

namespace by::game::pieces {

// Steps `object` straight towards `target`'s (x, y) by at most speed × frame time, landing on it when
// closer, and puts it on the plane z = 0.
void move_towards(SceneObject& object, Vec3 target, float speed);
// Spawns `effect` at `where` with no rotation, beside `near` (under its parent), so it leaves the screen
// with the puzzle it belongs to. Nothing when the template is empty.
SceneObject* spawn_effect(const Template& effect, Vec3 where, const SceneObject& near);
// Whether `object` is one of the puzzle area's roots.
bool is_puzzle_root(const SceneObject* object);
// Plays `state` on the object's animation controller, when it has one.
void play(const SceneObject& object, const std::string& state);
void play(anim::AnimationController* controller, const std::string& state);

} // namespace by::game::pieces
