#include "game/author/chapter_start.h"

#include "game/flow/Orv_GameHandler.h"

#include "platform/store/store.h"

namespace by::author {

std::string write_chapter_progress(int chapter) {
    auto& store = by::store::current();
    const Store::Batch together(store);
    store.delete_all();
    const int done = chapter - 1;
    const int videos = done / 2; // chapters alternate, a puzzle first
    const int puzzles = done - videos;
    store.set_int("Intro_State", 1);
    store.set_string("Sound_State", "On");
    store.set_string("Vibration_State", "On");
    // The first level-up comes before chapter 1, then one after each video chapter's trophy.
    store.set_int("activatedTropy", 1);
    store.set_int("levelmap_level", videos + 1);
    // Counters a player has not yet raised are missing, as in their store.
    auto raised = [&](const char* key, int value) {
        if (value > 0) store.set_int(key, value);
    };
    raised("GeneralLevel", done);
    raised("Pin_Level", puzzles);
    raised("buildingLevel", puzzles);
    raised("tropyLevel", videos);
    if (videos > 0) store.set_int("Level", videos + 1);
    if (videos > 0) store.set_int("Stage", 1);
    if (puzzles > 0) {
        store.set_string("Puzzle_State", "Completed");
        store.set_string("failedPuzzle", "false");
    }
    return "GameScene";
}

void enter_chapter() {
    if (game::Orv_GameHandler* handler = game::Orv_GameHandler::get()) handler->Switch_Scene();
}

} // namespace by::author
