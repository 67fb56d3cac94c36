#pragma once
// What the trophy case and the building map share: a row of locked slots, each with its lock image as
// child 0, and the claimed item that replaces a slot. Every lookup is range-checked, so a stored count
// outside 0..N addresses nothing instead of reading past a list.
#include "platform/core/engine.h"

#include <functional>
#include <string>
#include <vector>

namespace by::game::slots {

using List = std::vector<Handle<SceneObject>>;

// Appends every child of `parent`, in child order.
void fill(List& list, const Handle<SceneObject>& parent);
// The entry at `i`, or null when `i` is no index of the list.
SceneObject* at(const List& list, int i);
SceneObject* lock_image(const List& list, int i);
// Slots below `claimed`: the locked slot goes, the item shows.
void show_claimed(const List& locked, const List& items, int claimed);

void trigger(const List& locked, int i, const std::string& name);
void trigger_all(const List& locked, const std::string& name);
// Shows the lock image of every slot from `first` on (a negative count shows them all), with the
// triggers "Appear" and "LockRotate" when `with_triggers`.
void appear_from(const List& locked, int first, bool with_triggers);
// Freezes (or runs again) the lock animation of every slot except `chosen`; with no slot, every one.
void pause_others(const List& locked, const SceneObject* chosen);
void unpause_others(const List& locked, const SceneObject* chosen);

// One claim, as far as it has gone; a claim interrupted by leaving the screen is finished from this.
struct Claim {
    bool running = false;
    bool counted = false; // the stored count has been raised
    unsigned wipes = 0;   // the store's wipes when the claim began
    Handle<SceneObject> locked;
    Handle<SceneObject> item;
    Vec3 item_scale{1, 1, 1};
};

// The claimed item takes the slot's place: the item is set to half its scale and the slot's own sprite
// fades out (0.2 s after 0.2 s); then `faded` runs (the particle, the other locks' freeze) and the item
// grows back to its scale (0.3 s) and shows.
void replace_slot(const Claim& claim, std::function<void()> faded);
// Puts the end state of the claim in place at once: the slot's sprite faded, the item shown at its
// scale, every lock animation running.
void finish_at_once(Claim& claim, const List& locked);

} // namespace by::game::slots
