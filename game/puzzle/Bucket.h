#pragma once
// A bucket knocked away by a lethal object: it takes its parent (what it stands in) with it.
#include "platform/core/engine.h"

namespace by::game {

class Bucket : public Component {
public:
    void on_collision_begin(const Contact& contact) override;
    static void describe(Describer<Bucket>&) {}
};

} // namespace by::game
