/*
 * Adds up frame time and restarts the firing animation once the sum passes the period; Shoot does
 * the spawning separately, at Spawn_Point.
 */
#include "game/puzzle/Cannon_Controller.h"

#include "game/puzzle/Pieces.h"

#include "platform/anim/animation_controller.h"
#include "platform/core/registry.h"

namespace by::game {

void Cannon_Controller::on_frame() {
    if (Time_ > period) {
        // The firing frame adds no time: with 0.5 s frames Time_ reaches 2.5 on the fifth and the
        // sixth fires.
        Time_ = 0;
        if (auto* anim = object().get<anim::AnimationController>()) anim->play("Cannon", 0, -1);
    } else {
        Time_ += static_cast<float>(engine().time.delta);
    }
}

void Cannon_Controller::Shoot() {
    if (!Spawn_Point) return;
    pieces::spawn_effect(Missile, Spawn_Point->position(), object());
}

void Cannon_Controller::describe(Describer<Cannon_Controller>& d) {
    d.required("Missile", &Cannon_Controller::Missile)
        .field("Time_", &Cannon_Controller::Time_)
        .required("Spawn_Point", &Cannon_Controller::Spawn_Point)
        .op("Shoot", &Cannon_Controller::Shoot);
}

} // namespace by::game
