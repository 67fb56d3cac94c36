/*
 * Moves on after a completed video chapter: it resets the chapter's state, hides the completed
 * panel and then asks the screen switch for the next screen, passing over any of the three that is
 * absent.
 */
#include "flow/Object_Manager.h"

#include "flow/GameManagerSingleton.h"
#include "flow/Orv_GameHandler.h"

namespace by::game {

void Object_Manager::Reset_All_Complete() {
    if (GameManagerSingleton* gm = GameManagerSingleton::Instance()) gm->Reset();
    if (Complete_Panel) Complete_Panel->set_active(false);
    if (Orv_GameHandler* handler = Orv_GameHandler::get()) handler->Switch_Scene();
}

void Object_Manager::describe(Describer<Object_Manager>& d) {
    d.field("Complete_Panel", &Object_Manager::Complete_Panel)
        .field("Fail_Panel", &Object_Manager::Fail_Panel)
        .op("Reset_All_Complete", &Object_Manager::Reset_All_Complete);
}

} // namespace by::game
