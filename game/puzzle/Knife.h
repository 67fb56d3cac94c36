#pragma once
// A knife held by the pin "Pin_3": once that pin no longer touches it, it travels to its target (its
// Object_Mover) and cuts the "Rope" on its way.
#include "platform/core/engine.h"

namespace by::game {

class Knife : public Component {
public:
    void on_collision_begin(const Contact& contact) override;
    void on_collision_end(const Contact& contact) override;
    static void describe(Describer<Knife>&) {}
};

} // namespace by::game
