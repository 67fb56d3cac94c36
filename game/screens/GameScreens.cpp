/*
 * Counts the holds on the main canvas so that overlapping ones free it only when the last ends,
 * and reads the stored level for the finished check.
 */
#include "game/screens/GameScreens.h"

#include "platform/store/store.h"
#include "platform/ui/ui.h"

namespace by::game {

Handle<GameScreens> GameScreens::instance;

void GameScreens::set_main_canvas_interactable(bool on) {
    if (!MainSceneCanvas) return;
    if (auto* group = MainSceneCanvas->get<ui::CanvasGroup>()) group->set_interactable(on);
}

// Only the step from 0 to 1 blocks the canvas; a second hold just raises the count.
GameScreens::CanvasHold::CanvasHold(GameScreens& screens) : handler_(&screens) {
    if (screens.canvas_holds_++ == 0) screens.set_main_canvas_interactable(false);
}

// A moved-from hold has an empty handle and lowers nothing, so one hold is never counted off
// twice.
GameScreens::CanvasHold::~CanvasHold() {
    GameScreens* h = handler_.get();
    if (h && --h->canvas_holds_ == 0) h->set_main_canvas_interactable(true);
}

// Level 11 still gives false; 12 gives true.
bool game_finished() {
    return by::store::current().get_int("Level") > 11;
}

} // namespace by::game
