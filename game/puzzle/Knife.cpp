/*
 * Destroys a touched "Rope", and when contact with "Pin_3" ends sets Move_State on its own
 * object's Object_Mover, whose on_frame does the travelling.
 */
#include "game/puzzle/Knife.h"

#include "game/puzzle/Object_Mover.h"

namespace by::game {

void Knife::on_collision_begin(const Contact& contact) {
    if (contact.other && contact.other->name == "Rope") engine().destroy(contact.other.get());
}

void Knife::on_collision_end(const Contact& contact) {
    if (!contact.other || contact.other->name != "Pin_3") return;
    if (auto* mover = object().get<Object_Mover>()) mover->Move_State = true;
}

} // namespace by::game
