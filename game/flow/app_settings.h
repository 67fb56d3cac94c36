#pragma once
// Application and device settings the game asks for at start-up: the frame rate to pace the window at
// and whether the screen may dim. The runtime's window loop reads them.
namespace by::app {

struct Settings {
    int target_frame_rate = -1; // -1: the platform's own pace
    bool screen_never_sleeps = false;
};

const Settings& settings();
void set_target_frame_rate(int frames_per_second);
void set_screen_never_sleeps();
// Back to the defaults (a new run in the same process).
void reset_settings();

} // namespace by::app
