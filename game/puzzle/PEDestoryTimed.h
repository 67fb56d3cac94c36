#pragma once
// An effect's own end: its object goes once the effect has played.
#include "platform/core/engine.h"

namespace by::game {

class PEDestoryTimed : public Component {
public:
    float Life_Time = 1; // seconds from the effect's start

    void on_start() override;
    void End();
    static void describe(Describer<PEDestoryTimed>& d);
};

} // namespace by::game
