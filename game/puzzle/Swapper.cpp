/*
 * Moves two objects to each other's starting places after a tap. on_start records both places,
 * on_press sets Swap_State, and Swap_It then runs on each frame until t has counted up to one
 * second. Bodies and box colliders are out of action during the move so that physics does not
 * disturb it; the last call restores them and disables the component.
 */
#include "game/puzzle/Swapper.h"

#include "game/puzzle/Pieces.h"

#include "platform/core/registry.h"
#include "platform/physics/body.h"
#include "platform/physics/collider.h"
#include "platform/render/sprite.h"

#include <algorithm>
#include <utility>

namespace by::game {

void Swapper::on_start() {
    if (Object_1) Obj_1_Pos = Object_1->position();
    if (Object_2) Obj_2_Pos = Object_2->position();
}

void Swapper::on_press() {
    if (!Swap_State) Swap_State = true;
}

void Swapper::on_frame() {
    if (Swap_State) Swap_It();
}

void Swapper::Swap_It() {
    if (Object_1) pieces::move_towards(*Object_1, Obj_2_Pos, speed);
    if (Object_2) pieces::move_towards(*Object_2, Obj_1_Pos, speed);
    Disable_Collide(Object_1, true);
    Disable_Collide(Object_2, true);
    // Halfway, at t = 0.5, the tint is (1, 0.96, 0.508). The clamp matters on the final call,
    // where t may have overshot 1.
    if (auto* sprite = object().get<render::Sprite>())
        sprite->material_color = lerp(Color{1, 1, 1, 1}, swapped_colour, std::clamp(t, 0.0f, 1.0f));
    if (t < 1) {
        t += static_cast<float>(engine().time.delta);
        return;
    }
    set_enabled(false);
    // The stored places follow the objects, so each again names where its own object belongs.
    std::swap(Obj_1_Pos, Obj_2_Pos);
    Swap_State = false;
    t = 0;
    Disable_Collide(Object_1, false);
    Disable_Collide(Object_2, false);
}

void Swapper::Disable_Collide(const Handle<SceneObject>& Go, bool State) {
    // An object destroyed meanwhile has nothing left to take out or put back.
    if (!Go) return;
    auto* box = Go->get<physics::BoxCollider>();
    if (State) {
        // This runs on each frame of the swap, and a body already marked may still be found, so
        // the check avoids destroying it twice.
        if (auto* body = Go->get<physics::Body>(); body && !body->marked_for_destruction())
            engine().destroy(body);
        if (box) box->set_enabled(false);
        return;
    }
    // This is a new body, so settings of the old one are not carried over; only freeze_rotation is
    // set here.
    auto* body = Go->add<physics::Body>();
    if (box) box->set_enabled(true);
    body->freeze_rotation = true;
}

void Swapper::describe_state(nlohmann::ordered_json& out) const {
    out["Swap_State"] = Swap_State;
}

void Swapper::describe(Describer<Swapper>& d) {
    d.required("Object_1", &Swapper::Object_1)
        .required("Object_2", &Swapper::Object_2)
        .field("Obj_1_Pos", &Swapper::Obj_1_Pos)
        .field("Obj_2_Pos", &Swapper::Obj_2_Pos)
        .field("Swap_State", &Swapper::Swap_State);
}

} // namespace by::game
