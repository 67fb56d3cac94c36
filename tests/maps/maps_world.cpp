/*
 * Opens the real game scene and feeds it input, so that tests act on the game as a player would.
 * open_game has to come first, since it starts the scene and returns its handler. The pointer
 * functions only pass on the input and advance no time, so a caller steps the world after each of
 * them. key steps one frame itself, between press and release, and leaves the development keys on.
 */
#include "maps_world.h"

#include "platform/anim/animation_controller.h"
#include "platform/input/input.h"
#include "platform/render/render.h"
#include "platform/sdk/joystick.h"

#include <stdexcept>

namespace by::test {

game::Orv_GameHandler& open_game(World& w) {
    sdk::use_pointer_for_joysticks();
    w.start("GameScene");
    w.frames(2);
    game::Orv_GameHandler* h = game::Orv_GameHandler::get();
    if (!h) throw std::runtime_error("no handler in the game scene");
    return *h;
}

void pointer_down(Vec2 px) {
    input::pointer_down(px.x, px.y);
}
void pointer_move(Vec2 px) {
    input::pointer_move(px.x, px.y);
}
void pointer_up(Vec2 px) {
    input::pointer_up(px.x, px.y);
}

Vec2 screen_of(const SceneObject& seen_by, Vec3 world) {
    const render::Camera* camera = render::camera_drawing(seen_by);
    if (!camera) throw std::runtime_error("no camera draws " + seen_by.path());
    return camera->world_to_screen(world);
}

namespace {
struct Owner : Component {};
} // namespace

Component& component_in(World& w, SceneObject& area) {
    return *w.engine().create_object("ClaimOwner", &area)->add<Owner>();
}

void key(World& w, const std::string& name) {
    input::set_dev_keys(true);
    input::key_down(name);
    w.frames(1);
    input::key_up(name);
}

std::vector<bool> lock_animations(SceneObject& parent) {
    std::vector<bool> out;
    for (auto& slot : parent.children()) {
        SceneObject* lock = slot->child(0);
        auto* a = lock ? lock->get<anim::AnimationController>() : nullptr;
        // A slot with no child or no controller counts as false, so the list keeps one entry per
        // child and index i stays slot i.
        out.push_back(a && a->enabled());
    }
    return out;
}

bool all_true(const std::vector<bool>& flags) {
    for (bool f : flags)
        if (!f) return false;
    return true;
}

} // namespace by::test
