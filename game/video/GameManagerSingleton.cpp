/*
 * Keeps one instance alive across scene loads, together with a stage counter that is static and so
 * exists even without an instance. on_create() decides which copy survives. The outcome flags live
 * on that copy, which other code reaches through Instance() and must check for null.
 */
#include "game/video/GameManagerSingleton.h"

#include "platform/core/registry.h"
#include "platform/store/store.h"

namespace by::game {

int GameManagerSingleton::StageIndex = 2;
Handle<GameManagerSingleton> GameManagerSingleton::instance_;

// Also repairs the stored level: 0 or a negative number becomes 1, while a level of 4 is left as
// it is.
void GameManagerSingleton::Reset() {
    auto& store = by::store::current();
    if (store.get_int("Level") <= 0) store.set_int("Level", 1);
    StageIndex = 2;
    CompleteState = false;
    Correct_State = false;
    Wrong_State = false;
}

// Does not go through Reset(), which would write Level back into the store just emptied. Without a
// live instance there are no flags to clear.
void GameManagerSingleton::WipeProgress() {
    by::store::current().delete_all();
    StageIndex = 2;
    if (GameManagerSingleton* gm = Instance()) gm->Reset_Revive();
}

// Clears the flags but keeps the stage counter, unlike Reset().
void GameManagerSingleton::Reset_Revive() {
    CompleteState = false;
    Correct_State = false;
    Wrong_State = false;
}

void GameManagerSingleton::on_create() {
    // The game scene holds a copy so that one exists on every path into it; reloads bring a duplicate
    // that must not replace the survivor and its flags.
    if (GameManagerSingleton* live = instance_.get(); live && live != this) {
        engine().destroy(&object());
        return;
    }
    instance_ = this;
    engine().keep_alive(&object());
}

void GameManagerSingleton::on_disable() {
    Reset();
}

void GameManagerSingleton::describe_state(nlohmann::ordered_json& out) const {
    out["StageIndex"] = StageIndex;
    out["CompleteState"] = CompleteState;
    out["Correct_State"] = Correct_State;
    out["Wrong_State"] = Wrong_State;
}

void GameManagerSingleton::describe(Describer<GameManagerSingleton>& d) {
    d.field("CompleteState", &GameManagerSingleton::CompleteState)
        .field("Correct_State", &GameManagerSingleton::Correct_State)
        .field("Wrong_State", &GameManagerSingleton::Wrong_State)
        .op("Reset", &GameManagerSingleton::Reset)
        .op("Reset_Revive", &GameManagerSingleton::Reset_Revive)
        .op("SetStageIn", &GameManagerSingleton::SetStageIn)
        .op("SetComplete", &GameManagerSingleton::SetComplete)
        .op("Set_Correct", &GameManagerSingleton::Set_Correct)
        .op("SetWrong", &GameManagerSingleton::SetWrong);
}

} // namespace by::game
