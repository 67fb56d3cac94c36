/*
 * Aims the nozzle at the pointer on each frame and starts or stops its liquid spawner to match the
 * press. Aiming works without a spawner, but without a main camera the whole update is skipped.
 */
#include "game/puzzle/TransformToMouseDirection.h"

#include "platform/input/input.h"
#include "platform/physics/liquid.h"
#include "platform/render/camera.h"
#include "platform/render/render.h"

#include <algorithm>
#include <cmath>

namespace by::game {

void TransformToMouseDirection::on_start() {
    w2 = object().get<physics::LiquidSpawner>();
    if (!w2) return;
    w2->stop_loop = true;
    w2->is_spawning = false;
}

void TransformToMouseDirection::on_frame() {
    const render::Camera* camera = render::main_camera();
    if (!camera) return;
    const Vec3 touch = camera->screen_to_world(input::pointer_position());
    const Vec3 at = object().position();
    // With this sign a touch straight above the nozzle gives an angle of 0, and one straight to
    // its right gives -90.
    dir = {at.x - touch.x, at.y - touch.y, 0};
    const float length = dir.length();
    // A touch on the pivot gives no direction; turning on it would put a NaN into the world.
    if (length > 1e-4f) object().set_rotation(std::atan2(dir.x, -dir.y) / deg_to_rad);
    if (!w2) return;
    // A touch 5 away gives 15; one 2 away gives 6, raised to 7, and one 10 away gives 30, cut to
    // 25.
    w2->speed = std::clamp(length * 3, min_speed, max_speed);
    const bool held = input::pointer_held();
    // Testing is_spawning starts the spawner when it is idle, not on every held frame.
    if (held && !w2->is_spawning) {
        w2->Spawn(w2->default_count);
    } else if (!held && w2->is_spawning) {
        w2->stop_loop = true;
        w2->is_spawning = false;
    }
}

} // namespace by::game
