#pragma once
// A walking enemy or a bomb. It starts walking when it lands on the ground, catches the first
// character it meets (the puzzle is lost), and dissolves in the liquid or on a lethal object. Its kind
// is its name: "Bear" roars, "Mummy" moans, "Bomb" goes off with what it catches.
#include "platform/core/engine.h"

#include <cstdint>

namespace by::game {

class Enemy : public Component {
public:
    enum class Enemy_Direction : std::int32_t { Left = 0, Right = 1, Up = 2, Down = 3 };

    Enemy_Direction myDropDown = Enemy_Direction::Left;
    bool Walk_State = false;
    float Speed = 0; // units per second
    bool isFinished = false;

    void on_enable() override;
    void on_frame() override;
    void on_collision_begin(const Contact& contact) override;
    void on_collision_continue(const Contact& contact) override;
    void on_trigger_enter(const Contact& contact) override;
    void describe_state(nlohmann::ordered_json& out) const override;
    static void describe(Describer<Enemy>& d);

private:
    bool enabled_once_ = false; // the first enabling only
    void stop_and_hit();
    void dissolve();
};

void register_enemy_direction_names();

} // namespace by::game
