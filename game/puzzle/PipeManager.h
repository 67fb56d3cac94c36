#pragma once
// A pipe puzzle: counts the pieces in place every frame; once all are, the mover mask comes on and
// ends the puzzle with its splash.
#include "platform/core/engine.h"

#include <vector>

namespace by::game {

class MoverMaskController;

class PipeManager : public Component {
public:
    Handle<SceneObject> PipesHolder; // its children are the pieces
    std::vector<Handle<SceneObject>> Pipes;
    int totalPipes = 0;
    // The manager created last: puzzle roots are authored inactive, so it is the shown puzzle's.
    static Handle<PipeManager> instance;
    int correcttedPipes = 0;
    bool pipePuzzleFinished = false;
    Handle<game::MoverMaskController> MoverMaskController;

    void CheckTotalCorrect();

    void on_create() override;
    void on_start() override;
    void on_frame() override;
    void describe_state(nlohmann::ordered_json& out) const override;
    static void describe(Describer<PipeManager>& d);

private:
    // Random start angles can all land in place; the player gets a board to solve, not a free win.
    void unsolve_if_solved_at_start();
    bool looked_at_start_ = false;
};

} // namespace by::game
