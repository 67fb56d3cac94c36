#pragma once
// A piece that falls: once below the climbing height it leaves physics, turns upside down and sends
// two climbers out of physics up to their goals.
#include "platform/core/engine.h"

namespace by::game {

class Climb_Mover : public Component {
public:
    Handle<SceneObject> Object_1; // goes to Target_Pos_2
    Handle<SceneObject> Object_2; // goes to Target_Pos
    bool Climb_State = false;
    Handle<SceneObject> Target_Pos;
    Handle<SceneObject> Target_Pos_2;

    static constexpr float climb_height = 3.5f;
    static constexpr float climb_speed = 5;

    void on_frame() override;
    void describe_state(nlohmann::ordered_json& out) const override;
    static void describe(Describer<Climb_Mover>& d);
};

} // namespace by::game
