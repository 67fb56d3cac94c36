#pragma once
// A tappable piece that makes two objects trade places, out of physics for the one second the swap
// lasts; it turns yellow as it goes and swaps only once.
#include "platform/core/engine.h"

namespace by::game {

class Swapper : public Component {
public:
    Handle<SceneObject> Object_1;
    Handle<SceneObject> Object_2;
    Vec3 Obj_1_Pos;
    Vec3 Obj_2_Pos;
    bool Swap_State = false;

    static constexpr float speed = 5;
    static constexpr Color swapped_colour{1, 0.92f, 0.016f, 1};

    // Takes `Go` out of physics (true) or puts it back with a fresh body that never turns (false).
    static void Disable_Collide(const Handle<SceneObject>& Go, bool State);

    void on_start() override;
    void on_press() override;
    void on_frame() override;
    void describe_state(nlohmann::ordered_json& out) const override;
    static void describe(Describer<Swapper>& d);

private:
    void Swap_It();
    float t = 0;
};

} // namespace by::game
