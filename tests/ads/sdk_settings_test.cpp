// The SDK settings: read from the settings file, each checked for its form; a bad one is named in one
// error line (its value never is) and leaves its unit never ready or its event untracked.
#include "ads_test_util.h"

#include "game/ads/AdsManager.h"
#include "game/screens/app_settings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>

namespace by::test {
namespace {

// Parses the text anew on each call, so a test may spoil the result without touching what the next
// call gives.
nlohmann::json real() {
    return nlohmann::json::parse(real_settings());
}

TEST(SdkSettings, TheRealSettingsAreAllOfTheirForm) {
    AdWorld w;
    unsetenv("BORANYELLI_AD_SDK_KEY");
    const app::SdkSettings& s = app::sdk_settings();
    EXPECT_TRUE(app::is_sdk_key(s.sdk_key));
    for (const std::string* unit : {&s.banner_unit, &s.interstitial_unit, &s.rewarded_unit})
        EXPECT_TRUE(app::is_ad_unit_id(*unit));
    for (const std::string* token : {&s.hint_token, &s.revive_up_token, &s.revive_down_token})
        EXPECT_TRUE(app::is_event_token(*token));
    EXPECT_EQ(s.user_id, "Quillmoor");
    EXPECT_TRUE(log_lines(w).empty());
}

TEST(SdkSettings, TheForms) {
    const std::string key86(86, 'a');
    struct Case {
        bool (*form)(const std::string&);
        std::string text;
        bool ok;
    };
    // A key has exactly 86 characters: 85 and 87 are refused. The second row makes 3 + 83 = 86
    // from "Z9_" and the q's, so capitals, digits and the underscore pass; 85 + "-" is also 86, so
    // that row fails for its character, not its length. Units are 16 lower-case hex digits, which
    // rules out the "g".
    const Case cases[] = {
        {app::is_sdk_key, key86, true},
        {app::is_sdk_key, std::string(83, 'q').insert(0, "Z9_"), true},
        {app::is_sdk_key, std::string(85, 'a'), false},
        {app::is_sdk_key, std::string(87, 'a'), false},
        {app::is_sdk_key, std::string(85, 'a').append("-"), false},
        {app::is_ad_unit_id, "0123456789abcdef", true},
        {app::is_ad_unit_id, "0123456789ABCDEF", false},
        {app::is_ad_unit_id, "0123456789abcdeg", false},
        {app::is_ad_unit_id, "0123456789abcde", false},
        {app::is_event_token, "ab12cd", true},
        {app::is_event_token, "AB12CD", false},
        {app::is_event_token, "ab12c", false},
        {app::is_event_token, "ab_2cd", false},
        {app::is_user_id, "Quillmoor", true},
        {app::is_user_id, "", false},
        {app::is_user_id, "a b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.form(c.text), c.ok) << c.text;
}

// Each setting spoiled on its own: one error line naming it, without the value; the others stand.
TEST(SdkSettings, ABadOrMissingSettingIsNamedOnceAndReadsEmpty) {
    // A valid key in the environment wins over the file's, which would hide the spoiled sdk_key,
    // so the variable has to go first.
    unsetenv("BORANYELLI_AD_SDK_KEY");
    // The same text spoils the value and is then searched for in the log line, where finding it
    // would mean that the value was printed.
    const char* secretish = "LEAK! "; // of no form
    const nlohmann::json settings = real();
    for (auto& [name, value] : settings.items()) {
        for (bool missing : {false, true}) {
            nlohmann::json j = real();
            if (missing)
                j.erase(name);
            else
                j[name] = std::string(secretish) + value.get<std::string>();
            // Declared before the world so that it is destroyed after it: the folder has to stay
            // while the world uses it.
            ContentWithSettings content(j.dump());
            AdWorld w(content.root());
            const app::SdkSettings& s = app::sdk_settings();
            const auto lines = log_lines(w);
            ASSERT_EQ(lines.size(), 1u) << name;
            EXPECT_NE(lines[0].find("\"" + name + "\""), std::string::npos) << lines[0];
            EXPECT_EQ(lines[0].find(secretish), std::string::npos) << lines[0];
            // All eight settings are counted, so one empty field shows that the other seven were
            // still read; which one is empty is told only by the log line.
            const std::string* fields[] = {&s.sdk_key,         &s.banner_unit,      &s.interstitial_unit,
                                           &s.rewarded_unit,   &s.user_id,          &s.hint_token,
                                           &s.revive_up_token, &s.revive_down_token};
            int empty = 0;
            for (auto* f : fields)
                empty += f->empty();
            EXPECT_EQ(empty, 1) << name;
        }
    }
}

TEST(SdkSettings, AMissingOrBrokenFileTurnsEverythingOffWithOneLine) {
    // The first text does not parse; the second is valid JSON but an array, not an object. Each
    // must give one line for the whole file, not one for every setting.
    for (const char* text : {"{ not json", "[1, 2]"}) {
        ContentWithSettings content(text);
        AdWorld w(content.root());
        EXPECT_TRUE(app::sdk_settings().sdk_key.empty());
        EXPECT_TRUE(app::sdk_settings().rewarded_unit.empty());
        EXPECT_EQ(log_lines(w).size(), 1u) << text;
    }
}

TEST(SdkSettings, TheEnvironmentMayNameTheKeyButOnlyOfItsForm) {
    // Still 86 letters and digits, so the form accepts it.
    std::string other(86, '7');
    other[0] = 'K';
    setenv("BORANYELLI_AD_SDK_KEY", other.c_str(), 1);
    {
        AdWorld w;
        EXPECT_EQ(app::sdk_settings().sdk_key, other);
        EXPECT_TRUE(log_lines(w).empty());
    }
    setenv("BORANYELLI_AD_SDK_KEY", "short-key", 1);
    {
        // The file still holds a good key here, yet it is not fallen back on: a malformed one from
        // the environment leaves the key empty.
        AdWorld w;
        EXPECT_TRUE(app::sdk_settings().sdk_key.empty());
        ASSERT_EQ(log_lines(w).size(), 1u);
        EXPECT_EQ(log_lines(w)[0].find("short-key"), std::string::npos);
    }
    // The environment belongs to the process and outlives the worlds, so later tests would read
    // this key too.
    unsetenv("BORANYELLI_AD_SDK_KEY");
}

// In the game: a bad interstitial unit is never asked for, the rewarded one still loads; a bad key keeps
// the SDK from starting at all. Nothing of a setting's value reaches the trace.
TEST(SdkSettings, TheGameLeavesABadUnitUnreadyAndNeverTracesASetting) {
    unsetenv("BORANYELLI_AD_SDK_KEY");
    {
        nlohmann::json j = real();
        // Sixteen hex digits as required, but in capitals, so only the letter case makes it bad.
        j["interstitial_ad_unit_id"] = "E9B3612F4A0D7C58";
        ContentWithSettings content(j.dump());
        AdWorld w(content.root());
        w.open_game();
        EXPECT_TRUE(w.has("ad", {{"op", "loaded"}, {"format", "rewarded"}}));
        // The op "load" is the request and "loaded" its answer, so this shows that the unit was
        // not even asked for.
        EXPECT_FALSE(w.has("ad", {{"op", "load"}, {"format", "interstitial"}}));
        EXPECT_FALSE(sdk::ads::is_interstitial_ready(game::AdsManager::Interstitial_Ads_adUnitId));
        EXPECT_TRUE(w.has("ad", {{"op", "banner"}}));
    }
    {
        nlohmann::json j = real();
        j["sdk_key"] = "nope";
        ContentWithSettings content(j.dump());
        AdWorld w(content.root());
        w.open_game();
        EXPECT_FALSE(w.has("ad", {{"op", "init"}}));
        EXPECT_FALSE(sdk::ads::is_rewarded_ad_ready(game::AdsManager::Rewarded_Ads_adUnitId));
    }
    AdWorld w;
    w.open_game();
    std::string all;
    for (auto& e : w.all_events())
        all += e.dump();
    const nlohmann::json settings = real();
    for (auto& [name, value] : settings.items()) {
        if (name != "user_id") {
            EXPECT_EQ(all.find(value.get<std::string>()), std::string::npos) << name;
        }
    }
}

} // namespace
} // namespace by::test
