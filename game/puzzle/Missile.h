#pragma once
// A cannon's missile: flies along its own x axis until it breaks on a wall, takes an enemy with it or
// hits a character, who then loses the puzzle.
#include "platform/core/engine.h"

namespace by::game {

class Missile : public Component {
public:
    Template Hit_Particle; // where it breaks on a wall or an enemy
    Template Bam_Particle; // where it hits a character

    static constexpr float speed = 3; // units per second

    void on_frame() override;
    void on_collision_begin(const Contact& contact) override;
    static void describe(Describer<Missile>& d);
};

} // namespace by::game
