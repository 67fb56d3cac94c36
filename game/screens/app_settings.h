#pragma once
// Application and device settings the game asks for at start-up (the frame rate to pace the window at,
// whether the screen may dim), and the build settings of the outside SDKs: the ad SDK's key, the advert
// unit identifiers, the user identifier and the attribution event tokens.
#include <string>
#include <vector>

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
// Back to the defaults (a new run in the same process); the SDK settings are read afresh too.
void reset_settings();

// Read from the content file Settings/ads.json (the SDK key may come from $BORANYELLI_AD_SDK_KEY
// instead). A value that is missing or not of its form reads as empty after one error line that names
// the setting, never its value: an empty unit is never ready and an empty token is never tracked.
struct SdkSettings {
    std::string sdk_key;           // "sdk_key": 86 letters, digits or '_'
    std::string banner_unit;       // "banner_ad_unit_id": 16 lower-case hexadecimal digits
    std::string interstitial_unit; // "interstitial_ad_unit_id"
    std::string rewarded_unit;     // "rewarded_ad_unit_id"
    std::string user_id;           // "user_id": 1 to 64 letters, digits, '_' or '-'
    std::string hint_token;        // "hint_event_token": 6 lower-case letters or digits
    std::string revive_up_token;   // "revive_event_token_1" (a revive with isUp)
    std::string revive_down_token; // "revive_event_token_2"
};
// Read once per content folder and kept.
const SdkSettings& sdk_settings();

// Each setting of Settings/ads.json by name, with its form, for the content check.
struct SettingForm {
    const char* name;
    bool (*form)(const std::string&);
    const char* form_text;
};
std::vector<SettingForm> sdk_setting_forms();

// The forms of the settings.
bool is_sdk_key(const std::string& text);
bool is_ad_unit_id(const std::string& text);
bool is_event_token(const std::string& text);
bool is_user_id(const std::string& text);

} // namespace by::app
