/*
 * Reports wins and losses to the store and the panels. The counters move at most once per attempt,
 * guarded by the attempt's advanced mark. The panel steps exclude each other by checking whether
 * the opposite panel is already active, then hand over to that panel's Panel_Opener.
 */
#include "game/puzzle/Outcome.h"

#include "game/puzzle/Attempt.h"
#include "game/puzzle/Panel_Opener.h"
#include "game/puzzle/Pull_Controller.h"
#include "game/screens/GameScreens.h"

#include "platform/store/store.h"

#include <cmath>
#include <numbers>

namespace by::game::outcome {
namespace {

bool shows(const Handle<SceneObject>& panel) {
    return panel && panel->active_self();
}

void do_panel_action(const Handle<SceneObject>& panel) {
    if (auto* opener = panel->get<Panel_Opener>()) opener->DoPanelAction();
}

} // namespace

void level_advance() {
    if (attempt::advanced()) return;
    // Without a Pull_Controller there is no fail panel to consult, and the level still counts.
    if (Pull_Controller* holder = Pull_Controller::find(); holder && shows(holder->Failed_Object)) return;
    attempt::mark_advanced();
    auto& store = by::store::current();
    const Store::Batch together(store);
    // Saturated addition keeps a counter at its maximum from overflowing.
    store.set_int("GeneralLevel", add_saturated(store.get_int("GeneralLevel"), 1));
    store.set_int("Pin_Level", add_saturated(store.get_int("Pin_Level"), 1));
}

void complete_panel_step(const Handle<SceneObject>& F_Object, const Handle<SceneObject>& C_Object) {
    if (!F_Object || !C_Object || shows(F_Object)) return;
    C_Object->set_active(true);
    if (GameScreens* handler = GameScreens::get()) handler->ShowTick();
    // May be reached several times in an attempt; the opener itself runs its complete sequence
    // once.
    do_panel_action(C_Object);
}

void fail_panel_step(const Handle<SceneObject>& F_Object, const Handle<SceneObject>& C_Object) {
    if (!F_Object || !C_Object || shows(C_Object)) return;
    F_Object->set_active(true);
    do_panel_action(F_Object);
}

// Rotates the step by the object's angle in degrees before adding it: at 90, a step of (1, 0)
// becomes (0, 1). z is kept.
void translate_own_axes(SceneObject& object, Vec2 step) {
    const double a = object.rotation() * std::numbers::pi / 180.0;
    const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
    Vec3 p = object.position();
    p.x += step.x * c - step.y * s;
    p.y += step.x * s + step.y * c;
    object.set_position(p);
}

} // namespace by::game::outcome
