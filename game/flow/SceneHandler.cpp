/*
 * Opens the game scene on one of two screens, chosen by the stored failedPuzzle text, and passes
 * the level map's press on to Orv_GameHandler. Without a handler neither component does anything.
 */
#include "game/flow/SceneHandler.h"

#include "game/audio/SoundManager.h"
#include "game/flow/Orv_GameHandler.h"

#include "platform/store/store.h"

namespace by::game {

void SceneHandler::on_start() {
    Orv_GameHandler* handler = Orv_GameHandler::get();
    if (!handler) return;
    // Only the exact text "true" takes this branch, which returns before the menu and its music
    // start.
    if (by::store::current().get_string("failedPuzzle") == "true") {
        handler->Switch_Scene();
        return;
    }
    handler->MenuScene->set_active(true);
    SoundManager::PlaySound(SoundManager::Sound::Main_Menu_Scene_Background_Sound);
}

void CurrentChapterSelect::on_press() {
    if (Orv_GameHandler* handler = Orv_GameHandler::get()) handler->Switch_To_MainMenu_or_CurrentMenu();
}

} // namespace by::game
