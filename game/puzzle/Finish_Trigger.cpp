/*
 * Turns the entry of an object tagged "Boran" or "Yelli" into a win. The level counters are
 * advanced first, then the result is stored and the complete panel opened through the
 * Pull_Controller's two panels. isIncreasedLevel latches after the first win, so a second
 * character entering changes nothing.
 */
#include "game/puzzle/Finish_Trigger.h"

#include "game/puzzle/Outcome.h"
#include "game/puzzle/Pull_Controller.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/store/store.h"

namespace by::game {

void Finish_Trigger::on_trigger_enter(const Contact& contact) {
    Pull_Controller* holder = Pull_Controller::find();
    if (!contact.other || (contact.other->tag != "Boran" && contact.other->tag != "Yelli") ||
        isIncreasedLevel)
        return;
    // Spans the counter writes inside level_advance as well as the two strings below.
    const Store::Batch together(by::store::current());
    outcome::level_advance();
    log::debug("hey hey");
    auto& store = by::store::current();
    store.set_string("failedPuzzle", "false");
    store.set_string("Puzzle_State", "Completed");
    isIncreasedLevel = true;
    if (holder) outcome::complete_panel_step(holder->Failed_Object, holder->Completed_Object);
}

void Finish_Trigger::describe(Describer<Finish_Trigger>& d) {
    d.field("isIncreasedLevel", &Finish_Trigger::isIncreasedLevel);
}

} // namespace by::game
