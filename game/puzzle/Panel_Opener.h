#pragma once
// Opens the result panel of a puzzle: plays the panel's video, shows the panel, stops the puzzle's
// sounds and, after a solved puzzle, offers an interstitial; once that is over (or when none is ready)
// the cloud covers the screen and the building claim starts.
#include "platform/core/engine.h"

#include <string>

namespace by::video {
class VideoPlayer;
}

namespace by::game {

class Panel_Opener : public Component {
public:
    std::string Panel_Name; // "Complete_Panel" or "Fail_Panel"
    Handle<SceneObject> Completed_Panel;
    Handle<SceneObject> Failed_Panel;
    Handle<video::VideoPlayer> PuzzleCompletedVideo;
    Handle<video::VideoPlayer> PuzzleFailedVideo;

    void DoPanelAction();
    Routine Complete_It();
    Routine Fail_It();
    void OnCompleteAfterAds();

    void on_start() override;
    static void describe(Describer<Panel_Opener>& d);

private:
    void set_image_enabled(bool on);
    // The attempt whose complete sequence this opener ran; one per attempt, however many pieces report.
    long long completed_attempt_ = -1;
};

} // namespace by::game
