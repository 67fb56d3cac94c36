/*
 * Gathers the pieces under PipesHolder and ends the puzzle once all of them are placed. The first
 * frame turns one piece away if the random start solved the board, and this has to come before the
 * count in that same frame. pipePuzzleFinished ends the counting and also makes the pieces ignore
 * taps.
 */
#include "game/puzzle/PipeManager.h"

#include "platform/core/registry.h"

#include "game/puzzle/MoverMaskController.h"
#include "game/puzzle/PipeHandler.h"

namespace by::game {

Handle<PipeManager> PipeManager::instance;

void PipeManager::on_create() {
    instance = this;
}

void PipeManager::on_start() {
    Pipes.clear();
    if (PipesHolder)
        for (const auto& child : PipesHolder->children())
            Pipes.emplace_back(child.get());
    totalPipes = static_cast<int>(Pipes.size());
}

void PipeManager::on_frame() {
    if (!looked_at_start_) unsolve_if_solved_at_start();
    if (!pipePuzzleFinished) CheckTotalCorrect();
}

void PipeManager::unsolve_if_solved_at_start() {
    looked_at_start_ = true;
    PipeHandler* last = nullptr;
    for (const Handle<SceneObject>& pipe : Pipes) {
        auto* piece = pipe ? pipe->get<PipeHandler>() : nullptr;
        // One piece out of place is enough to leave the board as it is.
        if (!piece || !piece->isPlaced) return;
        last = piece;
    }
    if (!last) return; // an empty board is simply finished
    // A quarter turn is never in place: a pipe's two correct angles are half a turn apart.
    last->object().set_rotation(last->object().rotation() + 90);
    // Without this call isPlaced would stay true from the start angle, and the count in this same
    // frame would finish the puzzle.
    last->CheckPlace();
}

void PipeManager::CheckTotalCorrect() {
    int placed = 0;
    for (const Handle<SceneObject>& pipe : Pipes)
        if (pipe)
            if (auto* piece = pipe->get<PipeHandler>(); piece && piece->isPlaced) ++placed;
    correcttedPipes = placed;
    // The comparison is with the full size of Pipes, so a child without a PipeHandler keeps the
    // puzzle from finishing. An empty board gives 0 of 0 and finishes at once.
    if (placed != static_cast<int>(Pipes.size())) return;
    pipePuzzleFinished = true;
    if (MoverMaskController) MoverMaskController->object().set_active(true);
}

void PipeManager::describe_state(nlohmann::ordered_json& out) const {
    out["correcttedPipes"] = correcttedPipes;
    out["pipePuzzleFinished"] = pipePuzzleFinished;
}

void PipeManager::describe(Describer<PipeManager>& d) {
    d.required("PipesHolder", &PipeManager::PipesHolder)
        .required("MoverMaskController", &PipeManager::MoverMaskController)
        .op("CheckTotalCorrect", &PipeManager::CheckTotalCorrect);
}

} // namespace by::game
