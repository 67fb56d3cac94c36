#pragma once
// The object whose arrival decides the puzzle: the first zone it enters wins ("CompleteTrigger") or
// loses ("FailTrigger") it, through Boran.
#include "platform/core/engine.h"

namespace by::game {

class Boran_Pin;

class RockHandler : public Component {
public:
    Handle<game::Boran_Pin> Boran_Pin;
    bool DoOnce = false;

    void on_trigger_enter(const Contact& contact) override;
    void describe_state(nlohmann::ordered_json& out) const override;
    static void describe(Describer<RockHandler>& d);
};

} // namespace by::game
