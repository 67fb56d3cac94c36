/*
 * Slides the piece, or its parent, towards Target_Pos while Move_State is set. A press or Knife
 * sets the flag, and on_frame clears it once the remaining distance is small enough.
 */
#include "game/puzzle/Object_Mover.h"

#include "platform/core/registry.h"

#include "game/puzzle/Pieces.h"

namespace by::game {

void Object_Mover::on_press() {
    if (!Move_State) Move_State = true;
}

void Object_Mover::on_frame() {
    if (!Move_State) return;
    SceneObject* mover = Parent_State ? object().parent() : &object();
    if (!mover) return;
    // With the target 6 units away in the plane, travel covers about 5 units, so roughly 2
    // seconds.
    pieces::move_towards(*mover, Target_Pos, speed);
    // Stops short of the target on purpose: the pieces are laid out for it.
    if ((mover->position() - Target_Pos).length() <= stop_distance) Move_State = false;
}

void Object_Mover::describe_state(nlohmann::ordered_json& out) const {
    out["Move_State"] = Move_State;
}

void Object_Mover::describe(Describer<Object_Mover>& d) {
    d.field("Target_Pos", &Object_Mover::Target_Pos)
        .field("Move_State", &Object_Mover::Move_State)
        .field("Parent_State", &Object_Mover::Parent_State);
}

} // namespace by::game
