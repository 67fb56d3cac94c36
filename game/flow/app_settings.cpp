/*
 * Holds one Settings object for the whole process: the setters change one field each, and
 * settings() lends it read-only. A reference taken earlier also sees a reset, which assigns in
 * place.
 */
#include "flow/app_settings.h"

namespace by::app {
namespace {
Settings& mutable_settings() {
    static Settings s;
    return s;
}
} // namespace

const Settings& settings() {
    return mutable_settings();
}
void set_target_frame_rate(int frames_per_second) {
    mutable_settings().target_frame_rate = frames_per_second;
}
void set_screen_never_sleeps() {
    mutable_settings().screen_never_sleeps = true;
}
void set_run_in_background(bool on) {
    mutable_settings().run_in_background = on;
}
void set_windowed() {
    mutable_settings().windowed = true;
}
void reset_settings() {
    mutable_settings() = Settings{};
}

} // namespace by::app
