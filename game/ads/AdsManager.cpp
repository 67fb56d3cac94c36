#include "ads/AdsManager.h"

#include "core/log.h"
#include "core/resources.h"
#include "sdk/ads.h"

#include <cstdlib>
#include <fstream>

namespace by::game {

const std::string AdsManager::Rewarded_Ads_adUnitId = "5c1f0a93d7e24b86";
const std::string AdsManager::Banner_Ads_adUnitId = "a04e7d2b9c3f1865";
const std::string AdsManager::Interstitial_Ads_adUnitId = "e9b3612f4a0d7c58";
std::string AdsManager::sdk_key;

std::string AdsManager::load_sdk_key() {
    if (const char* env = std::getenv("BORANYELLI_AD_SDK_KEY"); env && *env) return env;
    const auto file = resources::resolve("Settings/ads", {".json"});
    if (!file) {
        log::error("ads: no Settings/ads.json under " + resources::root().string() +
                   "; the ad SDK starts without a key");
        return {};
    }
    std::ifstream in(*file);
    const Json j = Json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("sdk_key") || !j["sdk_key"].is_string()) {
        log::error("ads: " + file->string() +
                   ": expected an object with a string \"sdk_key\"; the ad SDK starts without a key");
        return {};
    }
    return j["sdk_key"].get<std::string>();
}

void AdsManager::on_create() {
    // One manager serves the whole run; the copy that a reload of its scene brings goes away.
    for (auto& root : engine().kept_alive_scene().roots())
        if (root.get() != &object())
            if (auto* other = root->get<AdsManager>(); other && other != this) {
                engine().destroy(&object());
                return;
            }
}

void AdsManager::on_start() {
    if (object().marked_for_destruction()) return;
    // Moved out of the scene at start rather than at creation: a scene's objects are still being
    // created then, and the move would disturb their order.
    engine().keep_alive(&object());
    sdk_key = load_sdk_key();
    sdk::ads::set_sdk_key(sdk_key);
    sdk::ads::set_user_id("Quillmoor");
    Handle<AdsManager> self(this);
    sdk::ads::initialize([self](const sdk::ads::Configuration&) {
        if (self) self->InitializeBannerAds();
    });
}

void AdsManager::InitializeBannerAds() {
    sdk::ads::create_banner(Banner_Ads_adUnitId, sdk::ads::BannerPosition::bottom_center);
    sdk::ads::set_banner_background_color(Banner_Ads_adUnitId, Color{1, 1, 1, 1});
}

void AdsManager::describe(Describer<AdsManager>& d) {
    d.op("InitializeBannerAds", &AdsManager::InitializeBannerAds);
}

} // namespace by::game
