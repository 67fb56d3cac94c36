#pragma once
// The video of a result panel, played on the camera of the screen it belongs to and followed by a
// looping video once it ends.
#include "platform/core/engine.h"

namespace by::video {
class VideoPlayer;
}

namespace by::game {

class PanelVideoHandler : public Component {
public:
    enum class PanelType : std::int32_t { Puzzle = 0, Video = 1 };

    Handle<video::VideoPlayer> nextLoopVideo;
    PanelType panelType = PanelType::Puzzle;

    void ActivateCameraForPanel();
    void PlayNewLoopVideo(video::VideoPlayer& source);

    void on_enable() override { ActivateCameraForPanel(); }
    static void describe(Describer<PanelVideoHandler>& d);

private:
    Handle<video::VideoPlayer> videoPlayer;
};

} // namespace by::game
