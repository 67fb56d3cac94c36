/*
 * Keeps two independent pieces of process-wide state: the plain settings, changed through small
 * setters, and the SDK settings, parsed from a JSON file on first request. One table drives the
 * parsing, pairing each JSON name with its destination and its check, and the same table is handed
 * out for checking content. A bad entry costs just that entry, since the loop logs it and moves on
 * to the next. reset_settings() clears both pieces together.
 */
#include "game/screens/app_settings.h"

#include "platform/core/log.h"
#include "platform/core/resources.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>

namespace by::app {
namespace {

Settings& mutable_settings() {
    static Settings s;
    return s;
}

// An empty root means nothing has been read yet, which differs from a read that failed: that one
// keeps its root beside empty strings.
struct Cached {
    std::optional<std::filesystem::path> root;
    SdkSettings settings;
};
Cached& cached() {
    static Cached c;
    return c;
}

// Both length bounds are inclusive, so passing the same number twice demands an exact length.
bool all_of(const std::string& text, std::size_t min, std::size_t max, bool (*ok)(char)) {
    return text.size() >= min && text.size() <= max && std::all_of(text.begin(), text.end(), ok);
}
// The ASCII ranges are spelled out, so the result does not depend on the locale as std::isalnum
// would.
bool alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool lower_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}
bool lower_alnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
}

// The member pointer lets one loop fill differently named fields. A new setting needs a field in
// SdkSettings and a row in the table below, with form_text kept in step with the check.
struct Entry {
    const char* name;
    std::string SdkSettings::*member;
    bool (*form)(const std::string&);
    const char* form_text;
};

const Entry entries[] = {
    {"sdk_key", &SdkSettings::sdk_key, is_sdk_key, "86 letters, digits or '_'"},
    {"banner_ad_unit_id", &SdkSettings::banner_unit, is_ad_unit_id, "16 lower-case hexadecimal digits"},
    {"interstitial_ad_unit_id", &SdkSettings::interstitial_unit, is_ad_unit_id,
     "16 lower-case hexadecimal digits"},
    {"rewarded_ad_unit_id", &SdkSettings::rewarded_unit, is_ad_unit_id, "16 lower-case hexadecimal digits"},
    {"user_id", &SdkSettings::user_id, is_user_id, "1 to 64 letters, digits, '_' or '-'"},
    {"hint_event_token", &SdkSettings::hint_token, is_event_token, "6 lower-case letters or digits"},
    {"revive_event_token_1", &SdkSettings::revive_up_token, is_event_token, "6 lower-case letters or digits"},
    {"revive_event_token_2", &SdkSettings::revive_down_token, is_event_token,
     "6 lower-case letters or digits"},
};

// Starts from empty strings and overwrites a field only after its value has passed its check, so a
// caller sees either a well-formed value or an empty one.
SdkSettings read_sdk_settings() {
    SdkSettings out;
    const auto file = resources::resolve("Settings/ads", {".json"});
    nlohmann::json j;
    std::string where;
    bool usable = false;
    if (!file) {
        where = (resources::root() / "Settings/ads.json").string();
        log::error(where + ": not found; adverts and attribution events are off");
    } else {
        where = file->string();
        std::ifstream in(*file);
        // With exceptions turned off, a syntax error comes back as a discarded value instead of a
        // throw. Valid JSON that is not an object, such as an array, is refused as well.
        j = nlohmann::json::parse(in, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            log::error(where +
                       ": expected a JSON object of settings; adverts and attribution events are off");
        } else {
            usable = true;
        }
    }
    for (const Entry& e : entries) {
        std::string value;
        bool from_env = false;
        // The variable is looked up for the key alone, and an empty one counts as unset. It works
        // without a usable file: the key is then still filled while the other seven entries are
        // skipped. A malformed variable does not fall back to the file; the key stays empty.
        if (e.member == &SdkSettings::sdk_key)
            if (const char* env = std::getenv("BORANYELLI_AD_SDK_KEY"); env && *env) {
                value = env;
                from_env = true;
            }
        if (!from_env) {
            if (!usable) continue; // the file's own error said it all
            auto it = j.find(e.name);
            if (it == j.end() || !it->is_string()) {
                log::error(where + ": \"" + e.name + "\" is missing or not a string; expected " +
                           e.form_text);
                continue;
            }
            value = it->get<std::string>();
        }
        if (!e.form(value)) {
            // The value itself stays out of the log: the key is a secret.
            log::error((from_env ? std::string("$BORANYELLI_AD_SDK_KEY") : where + ": \"" + e.name + "\"") +
                       " is not of its form; expected " + e.form_text);
            continue;
        }
        out.*e.member = value;
    }
    return out;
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
    // Dropping the remembered root is what makes the next sdk_settings() call read the file again.
    cached() = Cached{};
}

const SdkSettings& sdk_settings() {
    Cached& c = cached();
    // The root is compared on every call, so switching content folders triggers a new read. A
    // failed read is kept too: a file added later under the same root goes unnoticed until
    // reset_settings(). The returned reference stays valid across a new read, but the strings
    // behind it change.
    if (!c.root || *c.root != resources::root()) {
        c.root = resources::root();
        c.settings = read_sdk_settings();
    }
    return c.settings;
}

std::vector<SettingForm> sdk_setting_forms() {
    std::vector<SettingForm> forms;
    for (const Entry& e : entries)
        forms.push_back({e.name, e.form, e.form_text});
    return forms;
}

bool is_sdk_key(const std::string& text) {
    return all_of(text, 86, 86, [](char c) { return alnum(c) || c == '_'; });
}
// Upper-case digits fail: "0123456789ABCDEF" has the right length of 16 but is refused at 'A'.
bool is_ad_unit_id(const std::string& text) {
    return all_of(text, 16, 16, lower_hex);
}
bool is_event_token(const std::string& text) {
    return all_of(text, 6, 6, lower_alnum);
}
bool is_user_id(const std::string& text) {
    return all_of(text, 1, 64, [](char c) { return alnum(c) || c == '_' || c == '-'; });
}

} // namespace by::app
