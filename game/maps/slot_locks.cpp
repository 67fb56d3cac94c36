/*
 * Works on two lists matched by index, the locked slots and the items that replace them, and
 * reaches a slot's lock through its first child. Lookups go through at(), so a bad index comes
 * back as null and is skipped. A claim runs as two tweens in a row: the slot's sprite fades, then
 * the caller's callback runs and the item grows; finish_at_once jumps to the end state instead.
 */
#include "game/maps/slot_locks.h"

#include "platform/anim/animation_controller.h"
#include "platform/render/sprite.h"
#include "platform/tween/tween.h"

namespace by::game::slots {
namespace {

// Null for a missing lock and for a lock without a controller alike, so callers need one test.
anim::AnimationController* lock_animation(SceneObject* lock) {
    return lock ? lock->get<anim::AnimationController>() : nullptr;
}

void set_lock_animations(const List& locked, const SceneObject* chosen, bool on) {
    for (int i = 0; i < static_cast<int>(locked.size()); ++i) {
        if (chosen && at(locked, i) == chosen) continue;
        if (auto* a = lock_animation(lock_image(locked, i))) a->set_enabled(on);
    }
}

} // namespace

// Adds to what the list already holds: a second call with the same parent would list its children
// twice.
void fill(List& list, const Handle<SceneObject>& parent) {
    if (!parent) return;
    for (auto& c : parent->children())
        list.emplace_back(c.get());
}

SceneObject* at(const List& list, int i) {
    if (i < 0 || i >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<std::size_t>(i)].get();
}

SceneObject* lock_image(const List& list, int i) {
    SceneObject* slot = at(list, i);
    return slot ? slot->child(0) : nullptr;
}

void show_claimed(const List& locked, const List& items, int claimed) {
    for (int i = 0; i < claimed; ++i) {
        SceneObject* slot = at(locked, i);
        SceneObject* item = at(items, i);
        // Stops a count larger than both lists: with 9 claimed and 6 entries in each, the loop
        // ends at i = 6.
        if (!slot && !item) break;
        if (slot) slot->set_active(false);
        if (item) item->set_active(true);
    }
}

void trigger(const List& locked, int i, const std::string& name) {
    if (auto* a = lock_animation(lock_image(locked, i))) a->set_trigger(name);
}

void trigger_all(const List& locked, const std::string& name) {
    for (int i = 0; i < static_cast<int>(locked.size()); ++i)
        trigger(locked, i, name);
}

void appear_from(const List& locked, int first, bool with_triggers) {
    for (int i = first < 0 ? 0 : first; i < static_cast<int>(locked.size()); ++i) {
        if (SceneObject* lock = lock_image(locked, i))
            if (auto* sprite = lock->get<render::Sprite>()) sprite->set_enabled(true);
        if (!with_triggers) continue;
        trigger(locked, i, "Appear");
        trigger(locked, i, "LockRotate");
    }
}

void pause_others(const List& locked, const SceneObject* chosen) {
    set_lock_animations(locked, chosen, false);
}

void unpause_others(const List& locked, const SceneObject* chosen) {
    set_lock_animations(locked, chosen, true);
}

void replace_slot(const Claim& claim, std::function<void()> faded) {
    SceneObject* slot = claim.locked.get();
    SceneObject* item = claim.item.get();
    if (!slot || !item) return;
    const Vec3 s = claim.item_scale;
    item->local_scale = {s.x * 2 * 0.25f, s.y * 2 * 0.25f, s.z * 2 * 0.25f};
    auto* sprite = slot->get<render::Sprite>();
    if (!sprite) return;
    // The callback runs about 0.4 s after this call, so it keeps a handle and a copy of the scale;
    // the handle is asked again then, because the item may be gone.
    Handle<SceneObject> item_h(item);
    tween::fade(*sprite, &render::Sprite::color, 0.0f, 0.2).delay(0.2).on_complete([item_h, s, faded] {
        faded();
        if (SceneObject* it = item_h.get()) {
            tween::scale(*it, s, 0.3);
            it->set_active(true);
        }
    });
}

// Neither runs the `faded` callback nor looks at `counted`: a count not yet raised stays the
// caller's business.
void finish_at_once(Claim& claim, const List& locked) {
    if (SceneObject* slot = claim.locked.get()) {
        tween::kill(*slot);
        if (auto* sprite = slot->get<render::Sprite>()) sprite->color.a = 0;
    }
    if (SceneObject* item = claim.item.get()) {
        // The growth is stopped before the scale is written, or a tween still running would
        // overwrite it.
        tween::kill(*item);
        item->local_scale = claim.item_scale;
        item->set_active(true);
    }
    unpause_others(locked, nullptr);
    claim.running = false;
}

} // namespace by::game::slots
