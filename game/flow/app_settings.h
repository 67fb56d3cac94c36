#pragma once
// Application and device settings the game asks for at start-up: the frame rate to pace the window at
// and whether the screen may dim. The runtime's window loop reads them.
namespace by::app {

struct Settings {
    int target_frame_rate = -1; // -1: the platform's own pace
    bool screen_never_sleeps = false;
    bool run_in_background = false; // keep running while another window has the focus
    bool windowed = false;          // leave full-screen mode
};

const Settings& settings();
void set_target_frame_rate(int frames_per_second);
void set_screen_never_sleeps();
void set_run_in_background(bool on);
void set_windowed();
// Back to the defaults (a new run in the same process).
void reset_settings();

} // namespace by::app
