/*
 * Supplies shared helpers for puzzle pieces, working directly on the objects passed in and keeping
 * no state of their own. Movement is stepped per frame by the caller, effects are spawned as
 * siblings, and animation requests are dropped when there is no controller.
 */
#include "game/puzzle/Pieces.h"

#include "game/puzzle/Pin_Level_Manager.h"

#include "platform/anim/animation_controller.h"
#include "platform/physics/body.h"

namespace by::game::pieces {

void move_towards(SceneObject& object, Vec3 target, float speed) {
    // A moved body teleports and keeps its velocity: cleared here, gravity cannot pile up against the move.
    if (auto* body = object.get<physics::Body>(); body && body->body_type == physics::BodyType::dynamic)
        body->set_velocity({0, 0});
    const Vec3 at = object.position();
    const float dx = target.x - at.x, dy = target.y - at.y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    const float step = speed * static_cast<float>(engine().time.delta);
    // Landing exactly avoids overshoot and a division by zero. With a step of 0.1, a target 0.06
    // away is reached now; one 0.5 away is approached by a fifth of the offset.
    if (distance <= step || distance == 0) {
        object.set_position({target.x, target.y, 0});
        return;
    }
    object.set_position({at.x + dx / distance * step, at.y + dy / distance * step, 0});
}

SceneObject* spawn_effect(const Template& effect, Vec3 where, const SceneObject& near) {
    if (effect.empty()) return nullptr;
    // Parented to near's parent rather than near itself, so a caller may destroy near right after,
    // as Missile does.
    SceneObject* spawned = engine().spawn(effect, near.parent());
    if (!spawned) return nullptr;
    spawned->set_position(where);
    spawned->set_rotation(0);
    return spawned;
}

bool is_puzzle_root(const SceneObject* object) {
    if (!object) return false;
    bool root = false;
    engine().visit_all([&](SceneObject& o) {
        // The visit has no early exit here, so objects after a match are merely skipped.
        if (root) return;
        if (auto* manager = o.get<Pin_Level_Manager>())
            for (const Handle<SceneObject>& r : manager->Pin_Levels)
                if (r.get() == object) root = true;
    });
    return root;
}

void play(anim::AnimationController* controller, const std::string& state) {
    if (controller) controller->play(state);
}

void play(const SceneObject& object, const std::string& state) {
    play(object.get<anim::AnimationController>(), state);
}

} // namespace by::game::pieces
