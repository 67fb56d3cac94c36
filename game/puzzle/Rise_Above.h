#pragma once
// A tappable piece that makes Boran jump up over it; from the jump on, nothing lethal touches him.
#include "platform/core/engine.h"

namespace by::game {

class Rise_Above : public Component {
public:
    Handle<SceneObject> Object_1; // Boran
    bool Rise_State = false;

    static constexpr float speed = 5;

    void on_press() override;
    void on_frame() override;
    void on_collision_begin(const Contact& contact) override;
    void describe_state(nlohmann::ordered_json& out) const override;
    static void describe(Describer<Rise_Above>& d);
};

} // namespace by::game
