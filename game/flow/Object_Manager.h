#pragma once
// The outcome flow of a video chapter. This part carries what the screen switch relies on: continuing
// with the next chapter from the level menu after a completed video chapter. Polling the outcome flags,
// the result panels, revive and retry come with the video chapters.
#include "core/engine.h"

namespace by::game {

class Object_Manager : public Component {
public:
    Handle<SceneObject> Complete_Panel;
    Handle<SceneObject> Fail_Panel;

    void Reset_All_Complete();

    static void describe(Describer<Object_Manager>& d);
};

} // namespace by::game
