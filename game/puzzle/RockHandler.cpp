/*
 * Turns a zone contact into a win or a loss by calling Boran_Pin, with DoOnce keeping later
 * contacts from deciding again.
 */
#include "game/puzzle/RockHandler.h"

#include "platform/core/registry.h"

#include "game/puzzle/Boran_Pin.h"
#include "game/puzzle/Outcome.h"

#include "platform/store/store.h"

namespace by::game {

void RockHandler::on_trigger_enter(const Contact& contact) {
    if (!contact.other || DoOnce) return;
    game::Boran_Pin* boran = Boran_Pin.get();
    // Returning here leaves DoOnce false, so a zone entered while Boran is untouchable does not
    // use up the one decision.
    if (!boran || boran->Untouchable || boran->isFinished) return;
    if (contact.other->tag == "FailTrigger") {
        DoOnce = true;
        boran->Fail_It();
    } else if (contact.other->tag == "CompleteTrigger") {
        // The batch lives to the end of this branch, so it spans both calls below and their store
        // writes are committed together.
        const Store::Batch together(by::store::current());
        outcome::level_advance();
        boran->Complete_It();
        DoOnce = true;
    }
}

void RockHandler::describe_state(nlohmann::ordered_json& out) const {
    out["DoOnce"] = DoOnce;
}

void RockHandler::describe(Describer<RockHandler>& d) {
    d.required("Boran_Pin", &RockHandler::Boran_Pin).field("DoOnce", &RockHandler::DoOnce);
}

} // namespace by::game
