/*
 * A single coroutine that looks the handler up after its wait, so a handler gone by then ends it
 * quietly.
 */
#include "video/trophy_claim.h"

#include "flow/Orv_GameHandler.h"
#include "maps/Orv_TrophyManager.h"

#include "store/store.h"
#include "ui/canvas.h"

namespace by::game {

Routine trophy_claim() {
    co_await wait_seconds(1.5);
    Orv_GameHandler* h = Orv_GameHandler::get();
    if (!h) co_return;
    if (auto* group = h->MainSceneCanvas->get<ui::CanvasGroup>()) group->set_interactable(true);
    const int slots = h->TrophyManager ? static_cast<int>(h->TrophyManager->ClosedTropies.size()) : 0;
    // With 6 closed trophies, level 5 still opens the room and level 6 ends here. Without a
    // TrophyManager there are 0 slots, so level 0 ends here too.
    if (by::store::current().get_int("tropyLevel") >= slots) co_return;
    h->Switch_To_TropyMenu();
    h->VideoGameScene->set_active(false);
    h->MenuScene->set_active(true);
    h->VideoCompletedPanel->set_active(false);
    h->TopBar->set_active(false);
    h->MakeTickInActive();
}

} // namespace by::game
