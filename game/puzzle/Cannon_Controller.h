#pragma once
// A cannon: restarts its firing animation about every two seconds; the animation calls Shoot at the
// moment the missile leaves.
#include "platform/core/engine.h"

namespace by::game {

class Cannon_Controller : public Component {
public:
    Template Missile;
    float Time_ = 0; // seconds since the firing animation last started
    Handle<SceneObject> Spawn_Point;

    static constexpr float period = 2;

    void Shoot();

    void on_frame() override;
    static void describe(Describer<Cannon_Controller>& d);
};

} // namespace by::game
