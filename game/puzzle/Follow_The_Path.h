#pragma once
// A character's route: the arrows send it to one point at a time, which it walks, swims or slides to.
#include "platform/core/engine.h"

#include <cstdint>
#include <vector>

namespace by::game {

class Follow_The_Path : public Component {
public:
    // How the character travels: Overland runs and stands idle, Sea swims, Sit keeps its animation.
    enum class Anim_State : std::int32_t { Overland = 0, Sea = 1, Sit = 2 };

    float moveSpeed = 2;   // units per second
    int waypointIndex = 0; // 0 while travelling, 1 once arrived
    std::vector<Vec3> GO;  // the route: one point after New_Route
    Anim_State Drop_Down_2 = Anim_State::Overland;

    void New_Route(Vec3 Pos);
    void Move();

    void on_enable() override;
    void on_frame() override;
    void describe_state(nlohmann::ordered_json& out) const override;
    static void describe(Describer<Follow_The_Path>& d);

private:
    bool enabled_once_ = false; // the first enabling only
};

void register_anim_state_names();

} // namespace by::game
