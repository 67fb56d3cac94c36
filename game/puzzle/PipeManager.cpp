#include "puzzle/PipeManager.h"

#include "puzzle/MoverMaskController.h"
#include "puzzle/PipeHandler.h"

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
    if (!pipePuzzleFinished) CheckTotalCorrect();
}

void PipeManager::CheckTotalCorrect() {
    int placed = 0;
    for (const Handle<SceneObject>& pipe : Pipes)
        if (pipe)
            if (auto* piece = pipe->get<PipeHandler>(); piece && piece->isPlaced) ++placed;
    correcttedPipes = placed;
    if (placed != static_cast<int>(Pipes.size())) return;
    pipePuzzleFinished = true;
    if (MoverMaskController) MoverMaskController->object().set_active(true);
}

void PipeManager::describe_state(nlohmann::ordered_json& out) const {
    out["correcttedPipes"] = correcttedPipes;
    out["pipePuzzleFinished"] = pipePuzzleFinished;
}

void PipeManager::describe(Describer<PipeManager>& d) {
    d.field("PipesHolder", &PipeManager::PipesHolder)
        .field("MoverMaskController", &PipeManager::MoverMaskController)
        .op("CheckTotalCorrect", &PipeManager::CheckTotalCorrect);
}

} // namespace by::game
