#pragma once
// The in-memory state of a running game that outlives scene loads: the stage counter of the running
// video chapter and the three outcome flags the outcome flow polls every frame.
#include "platform/core/engine.h"

namespace by::game {

class GameManagerSingleton : public Component {
public:
    // The live instance; empty before the first game scene and after it is gone.
    static GameManagerSingleton* Instance() { return instance_.get(); }

    // Not persisted: 2 again at every start of the program.
    static int StageIndex;

    bool CompleteState = false;
    bool Correct_State = false;
    bool Wrong_State = false;

    int GetStageIn() const { return StageIndex; }
    void SetStageIn(int StageIn) { StageIndex = StageIn; }
    void SetComplete(bool CompState) { CompleteState = CompState; }
    void Set_Correct(bool CorrectState) { Correct_State = CorrectState; }
    void SetWrong(bool WrongState) { Wrong_State = WrongState; }
    bool GetComplete() const { return CompleteState; }
    bool Get_Correct() const { return Correct_State; }
    bool Get_Wrong() const { return Wrong_State; }

    void Reset();
    void Reset_Revive();
    // The wipe after the last chapter: every stored key goes, and the counter and flags of the chapter
    // just finished go with them, so nothing of it shows over the fresh start.
    static void WipeProgress();

    void on_create() override;
    void on_disable() override;
    void describe_state(nlohmann::ordered_json& out) const override;

    static void describe(Describer<GameManagerSingleton>& d);

private:
    static Handle<GameManagerSingleton> instance_;
};

} // namespace by::game
