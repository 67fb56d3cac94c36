/*
 * Advances each frame and resolves a hit by the name of the object struck. Each handled hit spawns
 * an effect at the missile's position and destroys the missile; an enemy is destroyed too, and a
 * character's own pin component is told to fail. Objects with other names are ignored.
 */
#include "game/puzzle/Missile.h"

#include "platform/core/registry.h"

#include "game/puzzle/Boran_Pin.h"
#include "game/puzzle/Outcome.h"
#include "game/puzzle/Pieces.h"
#include "game/puzzle/Yelli_Pin.h"

namespace by::game {

void Missile::on_frame() {
    // At rotation 90 a frame of 0.02 s adds 0.06 to y and leaves x alone.
    outcome::translate_own_axes(object(), {speed * static_cast<float>(engine().time.delta), 0});
}

void Missile::on_collision_begin(const Contact& contact) {
    if (!contact.other) return;
    SceneObject& other = *contact.other;
    const std::string& name = other.name;
    if (name == "Wall") {
        pieces::spawn_effect(Hit_Particle, object().position(), object());
        engine().destroy(&object());
    }
    if (name == "Enemy") {
        pieces::spawn_effect(Hit_Particle, object().position(), object());
        engine().destroy(&other);
        engine().destroy(&object());
    }
    if (name == "Boran" || name == "Yelli") {
        pieces::spawn_effect(Bam_Particle, object().position(), object());
        engine().destroy(&object());
        // Neither Untouchable nor a finished attempt spares him: a missile always fails its target.
        if (name == "Boran") {
            if (auto* boran = other.get<Boran_Pin>()) boran->Fail_It();
        } else if (auto* yelli = other.get<Yelli_Pin>()) {
            yelli->Fail_It();
        }
    }
}

void Missile::describe(Describer<Missile>& d) {
    d.field("Hit_Particle", &Missile::Hit_Particle).field("Bam_Particle", &Missile::Bam_Particle);
}

} // namespace by::game
