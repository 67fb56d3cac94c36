#pragma once
// Boran's spike-proof state, shown on him: the sprite of this child of his shows exactly while he is
// untouchable, so a player sees why the spikes no longer hurt.
#include "platform/core/engine.h"

namespace by::game {

class Untouchable_Glow : public Component {
public:
    void on_start() override;
    void on_frame() override;
    static void describe(Describer<Untouchable_Glow>& d);

private:
    void show(bool on);
};

} // namespace by::game
