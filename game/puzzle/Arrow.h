#pragma once
// Marks an arrow of a path for authors; the arrow's behaviour is its Arrow_Mover.
#include "platform/core/engine.h"

namespace by::game {

class Arrow : public Component {
public:
    static void describe(Describer<Arrow>&) {}
};

} // namespace by::game
