#pragma once
// The advert units of the build (Settings/ads.json), readable by the pieces and chapters that show adverts
// without reaching the ad manager above them.
#include <string>

namespace by::game {

struct AdUnits {
    // Empty when the setting is missing or malformed, and then that unit is never ready. Read before the
    // game scene's first creation needs them.
    static std::string Rewarded_Ads_adUnitId;
    static std::string Banner_Ads_adUnitId;
    static std::string Interstitial_Ads_adUnitId;
    static void read_unit_ids();
};

} // namespace by::game
