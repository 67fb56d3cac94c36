#pragma once
// A tappable arrow: a tap sends both characters to it; a character reaching it is sent on (to it, or
// far to the right from the last arrow).
#include "platform/core/engine.h"

namespace by::game {

class Arrow_Mover : public Component {
public:
    Handle<SceneObject> Player;   // Yelli
    Handle<SceneObject> Player_2; // Boran, when the puzzle has him
    bool Finish_Arrow = false;

    void on_enable() override;
    void on_press() override;
    void on_trigger_enter(const Contact& contact) override;
    static void describe(Describer<Arrow_Mover>& d);

private:
    bool enabled_once_ = false; // the first enabling only
    void route(Vec3 to);
};

} // namespace by::game
