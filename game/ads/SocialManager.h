#pragma once
// Starts the social SDK once a run and reports the app's activation to it; while the SDK hides the game
// (a sign-in sheet over it) the game is frozen.
#include "platform/core/engine.h"

namespace by::game {

class SocialManager : public Component {
public:
    void on_create() override;
    void on_start() override;
    void on_destroy() override;
    static void describe(Describer<SocialManager>&) {}

private:
    void InitCallback();
    void OnHideGame(bool isGameShown);
    bool starter_ = false; // this copy started the SDK
};

} // namespace by::game
