/*
 * Ends the puzzle as a win when SplashActivate is called. It shows the splash, advances the level
 * counters and then completes Boran's pin, in one store batch. isFinished is set before any of
 * this, so repeated calls do nothing.
 */
#include "game/puzzle/MoverMaskController.h"

#include "game/puzzle/Boran_Pin.h"
#include "game/puzzle/Outcome.h"

#include "platform/core/registry.h"
#include "platform/store/store.h"

namespace by::game {

void MoverMaskController::SplashActivate() {
    if (isFinished) return;
    isFinished = true;
    if (SceneObject* splash = wired(splashParticle, *this, "splashParticle")) splash->set_active(true);
    const Store::Batch together(by::store::current());
    outcome::level_advance();
    // Runs even when level_advance declined to count, since that call reports nothing back.
    if (Boran_Pin) Boran_Pin->Complete_It();
}

void MoverMaskController::describe_state(nlohmann::ordered_json& out) const {
    out["isFinished"] = isFinished;
}

void MoverMaskController::describe(Describer<MoverMaskController>& d) {
    d.required("Boran_Pin", &MoverMaskController::Boran_Pin)
        .field("splashParticle", &MoverMaskController::splashParticle)
        .field("isFinished", &MoverMaskController::isFinished)
        .op("SplashActivate", &MoverMaskController::SplashActivate);
}

} // namespace by::game
