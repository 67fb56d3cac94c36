#pragma once
// A drain: every drop of the liquid that touches it leaves the liquid.
#include "platform/core/engine.h"

namespace by::game {

class DeleteParticles : public Component {
public:
    void on_collision_begin(const Contact& contact) override;
    static void describe(Describer<DeleteParticles>&) {}
};

} // namespace by::game
