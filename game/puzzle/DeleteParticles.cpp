#include "game/puzzle/DeleteParticles.h"

#include "platform/physics/liquid.h"

namespace by::game {

void DeleteParticles::on_collision_begin(const Contact& contact) {
    // Characters, rocks and crates touch the drain too; they have no drop to take.
    if (!contact.other) return;
    if (auto* drop = contact.other->get<physics::LiquidParticle>()) drop->is_active = false;
}

} // namespace by::game
