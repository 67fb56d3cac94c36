/*
 * Chooses between two caption texts by the handler's current gameState, and leaves the caption
 * alone while there is no handler or no text component.
 */
#include "game/maps/LevelMapCaption.h"

#include "game/screens/GameScreens.h"

#include "platform/core/registry.h"

namespace by::game {

void LevelMapCaption::show() {
    const GameScreens* h = GameScreens::get();
    if (!Caption || !h) return;
    const std::string& wanted = h->gameState == GameState::LevelMap ? NextChapterText : MenuText;
    // This runs every frame, so the text is set only when it differs.
    if (Caption->text != wanted) Caption->set_text(wanted);
}

void LevelMapCaption::describe(Describer<LevelMapCaption>& d) {
    d.field("Caption", &LevelMapCaption::Caption)
        .field("NextChapterText", &LevelMapCaption::NextChapterText)
        .field("MenuText", &LevelMapCaption::MenuText);
}

} // namespace by::game
