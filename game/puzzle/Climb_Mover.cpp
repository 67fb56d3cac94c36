/*
 * Checks the piece's height each frame; the first frame below climb_height latches Climb_State,
 * and from then on each frame moves both climbers one step towards their goals.
 */
#include "game/puzzle/Climb_Mover.h"

#include "game/puzzle/Pieces.h"

#include "platform/core/registry.h"
#include "platform/physics/body.h"
#include "platform/physics/collider.h"
#include "platform/render/sprite.h"

namespace by::game {
namespace {

// Called again every frame during the climb, so it has to bear repeats: a component already marked
// for destruction is not destroyed twice, and one that is gone is not found.
void leave_physics(SceneObject& o, bool keep_as_trigger) {
    if (auto* box = o.get<physics::BoxCollider>()) {
        if (keep_as_trigger)
            box->set_trigger(true);
        else if (!box->marked_for_destruction())
            engine().destroy(box);
    }
    if (auto* body = o.get<physics::Body>(); body && !body->marked_for_destruction()) engine().destroy(body);
}

void climb(const Handle<SceneObject>& who, const Handle<SceneObject>& goal) {
    if (!who) return;
    // Physics would otherwise go on moving the body against the steps made by move_towards.
    leave_physics(*who, true);
    // Without a goal the climber still plays the animation, on the spot.
    if (goal) pieces::move_towards(*who, goal->position(), Climb_Mover::climb_speed);
    pieces::play(*who, "Climb");
}

} // namespace

void Climb_Mover::on_frame() {
    if (object().position().y < climb_height) {
        Climb_State = true;
        if (auto* sprite = object().get<render::Sprite>()) sprite->flip_y = true;
        leave_physics(object(), false);
    }
    if (!Climb_State) return;
    climb(Object_1, Target_Pos_2);
    climb(Object_2, Target_Pos);
}

void Climb_Mover::describe_state(nlohmann::ordered_json& out) const {
    out["Climb_State"] = Climb_State;
}

void Climb_Mover::describe(Describer<Climb_Mover>& d) {
    d.field("Object_1", &Climb_Mover::Object_1)
        .field("Object_2", &Climb_Mover::Object_2)
        .field("Climb_State", &Climb_Mover::Climb_State)
        .field("Target_Pos", &Climb_Mover::Target_Pos)
        .field("Target_Pos_2", &Climb_Mover::Target_Pos_2);
}

} // namespace by::game
