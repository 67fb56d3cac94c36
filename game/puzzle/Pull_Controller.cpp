/*
 * Gives puzzle pieces one place to fetch the result panels and effect templates, and clears a
 * stored key when the area starts.
 */
#include "game/puzzle/Pull_Controller.h"

#include "game/puzzle/Tags.h"

#include "platform/core/registry.h"
#include "platform/store/store.h"

namespace by::game {

// Looks the object up by name on each call and keeps no pointer. Null means either no such object
// or one without this component.
Pull_Controller* Pull_Controller::find() {
    SceneObject* cameras = engine().find(names::Cameras);
    return cameras ? cameras->get<Pull_Controller>() : nullptr;
}

void Pull_Controller::on_start() {
    by::store::current().delete_key("DustState");
}

void Pull_Controller::describe(Describer<Pull_Controller>& d) {
    d.required("Completed_Object", &Pull_Controller::Completed_Object)
        .required("Failed_Object", &Pull_Controller::Failed_Object)
        .field("Destory_Dust", &Pull_Controller::Destory_Dust)
        .field("Reaction_Smoke", &Pull_Controller::Reaction_Smoke)
        .field("Hit", &Pull_Controller::Hit);
}

} // namespace by::game
