#pragma once
// A finish zone: the first character to enter it wins the puzzle.
#include "platform/core/engine.h"

namespace by::game {

class Finish_Trigger : public Component {
public:
    bool isIncreasedLevel = false;

    void on_trigger_enter(const Contact& contact) override;
    static void describe(Describer<Finish_Trigger>& d);
};

} // namespace by::game
