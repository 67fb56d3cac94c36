#pragma once
// The mover mask of a pipe puzzle: comes on when every piece is placed, and its own animation ends the
// puzzle with the splash, a win for Boran.
#include "platform/core/engine.h"

namespace by::game {

class Boran_Pin;

class MoverMaskController : public Component {
public:
    Handle<game::Boran_Pin> Boran_Pin;
    Handle<SceneObject> splashParticle;
    bool isFinished = false;

    void SplashActivate();

    void describe_state(nlohmann::ordered_json& out) const override;
    static void describe(Describer<MoverMaskController>& d);
};

} // namespace by::game
