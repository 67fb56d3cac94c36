/*
 * Drags the indicator vertically by keeping the offset between pointer and indicator that was
 * taken at the press.
 */
#include "game/maps/Orv_LevelMenuManager.h"

#include "platform/core/registry.h"
#include "platform/input/input.h"
#include "platform/render/render.h"

namespace by::game {
namespace {

Vec3 pointer_world() {
    const Vec2 px = input::pointer_position();
    const render::Camera* camera = render::main_camera();
    return camera ? camera->screen_to_world(px) : Vec3{px.x, px.y, 0};
}

} // namespace

void Orv_LevelMenuManager::on_frame() {
    SceneObject* indicator = levelMapIndicator.get();
    if (!indicator) return;
    if (input::pointer_went_down()) {
        const Vec3 p = pointer_world();
        startPosX = p.x - indicator->local_position.x;
        // With the pointer at 3 and the indicator at 1 the offset is 2, so moving the pointer to 5
        // puts the indicator at 3. The offset must be taken before the held branch below uses it.
        startPosY = p.y - indicator->local_position.y;
        isBeingHeld = true;
    }
    if (input::pointer_went_up()) isBeingHeld = false;
    if (input::pointer_held())
        indicator->local_position = {indicator->local_position.x, pointer_world().y - startPosY, 0};
}

void Orv_LevelMenuManager::describe(Describer<Orv_LevelMenuManager>& d) {
    d.field("levelMapIndicator", &Orv_LevelMenuManager::levelMapIndicator);
}

} // namespace by::game
