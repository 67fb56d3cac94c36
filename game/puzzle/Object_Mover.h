#pragma once
// A tappable piece (or a released knife) that slides to its target and stops within a unit of it.
#include "platform/core/engine.h"

namespace by::game {

class Object_Mover : public Component {
public:
    Vec3 Target_Pos;
    bool Move_State = false;
    bool Parent_State = false; // move the parent instead of the piece

    static constexpr float speed = 2.5f;
    static constexpr float stop_distance = 1.0f;

    void on_press() override;
    void on_frame() override;
    void describe_state(nlohmann::ordered_json& out) const override;
    static void describe(Describer<Object_Mover>& d);
};

} // namespace by::game
