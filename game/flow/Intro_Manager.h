#pragma once
// The intro scene: the intro video plays by itself; at its end (or on skip) the game scene follows and
// the intro is marked as seen.
#include "platform/core/engine.h"

namespace by::video {
class VideoPlayer;
}

namespace by::game {

class Intro_Manager : public Component {
public:
    Handle<video::VideoPlayer> videoPlayer;

    void CheckOver(video::VideoPlayer& vp);
    void Next_Scene();

    void on_start() override;
    static void describe(Describer<Intro_Manager>& d);
};

} // namespace by::game
