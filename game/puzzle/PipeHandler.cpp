/*
 * Turns a pipe piece by quarter turns and works out whether it sits at a correct angle. A random
 * start angle gives the first reading, and from then on each accepted tap starts a tween whose
 * completion calls CheckPlace, which sets isPlaced afresh and lets the next tap in. PipeManager
 * reads isPlaced to decide when the board is solved, and its finished flag stops further taps
 * here.
 */
#include "game/puzzle/PipeHandler.h"

#include "game/puzzle/PipeManager.h"

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/registry.h"
#include "platform/tween/tween.h"

#include <cmath>
#include <string>

namespace by::game {

// fmod keeps the sign and drops full turns, so 270 becomes -90 and 450 becomes 90, while 180 stays
// 180.
float PipeHandler::WrapAngle(float angle) {
    float a = std::fmod(angle, 360.0f);
    if (a > 180) a -= 360;
    return a;
}

int PipeHandler::whole_angle() const {
    return static_cast<int>(std::trunc(WrapAngle(object().rotation())));
}

// An entry past the end counts as not correct, so an empty correctRotation matches no angle.
bool PipeHandler::is_correct(int n, std::size_t entry) const {
    return entry < correctRotation.size() && static_cast<float>(n) == correctRotation[entry];
}

void PipeHandler::on_start() {
    PossibleRots = static_cast<int>(correctRotation.size());
    object().set_rotation(rotations[static_cast<std::size_t>(random().range(0, 4))]);
    const int n = whole_angle();
    const bool correct = PossibleRots >= 2 ? is_correct(n, 0) || is_correct(n, 1) : is_correct(n, 0);
    if (correct) isPlaced = true;
}

void PipeHandler::on_press() {
    PipeManager* manager = PipeManager::instance.get();
    // isReached marks a turn in progress; a second tap would otherwise start from a half-turned
    // angle and land off the quarter turns.
    if (isReached || !manager || manager->pipePuzzleFinished) return;
    isReached = true;
    // The tween can outlast the piece, so its callback goes through a handle and does nothing once
    // the piece is gone.
    Handle<PipeHandler> self(this);
    tween::rotate(object(), object().rotation() + 90, turn_seconds).fast().on_complete([self] {
        if (self) self->CheckPlace();
    });
}

void PipeHandler::CheckPlace() {
    log::debug(std::to_string(object().rotation()));
    const int n = whole_angle();
    if (PossibleRots < 2) {
        isPlaced = is_correct(n, 0);
    } else {
        const bool first = is_correct(n, 0), second = is_correct(n, 1);
        if (!first && !second)
            isPlaced = false;
        else if (!isPlaced)
            isPlaced = true;
        else
            // Placed already and landing on a correct angle again: only an angle that is both stays placed.
            isPlaced = first && second;
    }
    isReached = false;
}

void PipeHandler::describe_state(nlohmann::ordered_json& out) const {
    out["isPlaced"] = isPlaced;
    out["isReached"] = isReached;
}

void PipeHandler::describe(Describer<PipeHandler>& d) {
    d.field("correctRotation", &PipeHandler::correctRotation)
        .field("isPlaced", &PipeHandler::isPlaced)
        .op("CheckPlace", &PipeHandler::CheckPlace);
}

} // namespace by::game
