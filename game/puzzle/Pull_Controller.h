#pragma once
// The puzzle holder, on the object named "Cameras": the two result panels and the effect templates
// that every puzzle piece reaches by that name.
#include "platform/core/engine.h"

namespace by::game {

class Pull_Controller : public Component {
public:
    Handle<SceneObject> Completed_Object; // carries the Panel_Opener named "Complete_Panel"
    Handle<SceneObject> Failed_Object;    // carries the Panel_Opener named "Fail_Panel"
    Template Destory_Dust;
    Template Reaction_Smoke;
    Template Hit;

    // The holder of the loaded puzzle area, or null when the scene has none.
    static Pull_Controller* find();

    void on_start() override;
    static void describe(Describer<Pull_Controller>& d);
};

} // namespace by::game
