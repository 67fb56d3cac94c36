#pragma once
// Starts the puzzle music when the puzzle area first comes to life.
#include "platform/core/engine.h"

namespace by::game {

class IdleManager : public Component {
public:
    void on_create() override;
    static void describe(Describer<IdleManager>&) {}
};

} // namespace by::game
