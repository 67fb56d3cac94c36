// The build settings of the outside SDKs (content/Settings/ads.json) through the reader the game starts
// with. Every setting read is of its form and is the file's own; a broken file gives none, one error line
// and no crash; and no line ever shows the SDK key, which is a secret.
#include "fuzz_support.h"

#include "game/screens/app_settings.h"
#include "platform/core/resources.h"
#include "platform/core/trace.h"

#include <cstdlib>
#include <vector>

namespace {
using by::fuzz::broken;
std::vector<std::string> lines;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    unsetenv("BORANYELLI_AD_SDK_KEY");
    std::filesystem::create_directories(by::fuzz::scratch() / "Settings");
    by::resources::set_root(by::fuzz::scratch());
    by::trace::set_writer([](const std::string& line) { lines.push_back(line); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = by::fuzz::scratch() / "Settings" / "ads.json";
    by::fuzz::write_file(file, data, size);
    lines.clear();
    by::app::reset_settings();
    const by::app::SdkSettings& s = by::app::sdk_settings();
    const auto j = nlohmann::json::parse(data, data + size, nullptr, false);
    const struct {
        const char* name;
        const std::string& value;
        bool (*form)(const std::string&);
    } read[] = {
        {"sdk_key", s.sdk_key, by::app::is_sdk_key},
        {"banner_ad_unit_id", s.banner_unit, by::app::is_ad_unit_id},
        {"interstitial_ad_unit_id", s.interstitial_unit, by::app::is_ad_unit_id},
        {"rewarded_ad_unit_id", s.rewarded_unit, by::app::is_ad_unit_id},
        {"user_id", s.user_id, by::app::is_user_id},
        {"hint_event_token", s.hint_token, by::app::is_event_token},
        {"revive_event_token_1", s.revive_up_token, by::app::is_event_token},
        {"revive_event_token_2", s.revive_down_token, by::app::is_event_token},
    };
    for (const auto& r : read) {
        if (r.value.empty()) continue;
        if (!r.form(r.value)) broken(std::string(r.name) + " was read though not of its form");
        if (!j.is_object() || !j.contains(r.name) || !j[r.name].is_string() || j[r.name] != r.value)
            broken(std::string(r.name) + " is not the file's");
    }
    if (j.is_object() && j.contains("sdk_key") && j["sdk_key"].is_string()) {
        const std::string key = j["sdk_key"];
        // Only a key of its form is surely a secret and not a word of some message.
        if (by::app::is_sdk_key(key))
            for (const auto& line : lines)
                if (line.find(key) != std::string::npos) broken("a line shows the SDK key: " + line);
    }
    return 0;
}
