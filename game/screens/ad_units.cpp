/*
 * Copies the three advert unit identifiers from the cached SDK settings into static strings, which
 * stay empty until read_unit_ids() has run.
 */
#include "game/screens/ad_units.h"

#include "game/screens/app_settings.h"

namespace by::game {

std::string AdUnits::Rewarded_Ads_adUnitId;
std::string AdUnits::Banner_Ads_adUnitId;
std::string AdUnits::Interstitial_Ads_adUnitId;

void AdUnits::read_unit_ids() {
    const app::SdkSettings& s = app::sdk_settings();
    Rewarded_Ads_adUnitId = s.rewarded_unit;
    Banner_Ads_adUnitId = s.banner_unit;
    Interstitial_Ads_adUnitId = s.interstitial_unit;
}

} // namespace by::game
