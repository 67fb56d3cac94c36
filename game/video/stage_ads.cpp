/*
 * Pairs a readiness check with a show call for each of two advert units; the show calls do not
 * test readiness, so callers ask first.
 */
#include "game/video/stage_ads.h"

#include "game/screens/ad_units.h"
#include "platform/sdk/ads.h"

namespace by::game::stage_ads {

bool interstitial_ready() {
    return sdk::ads::is_interstitial_ready(AdUnits::Interstitial_Ads_adUnitId);
}
void show_interstitial() {
    sdk::ads::show_interstitial(AdUnits::Interstitial_Ads_adUnitId);
}
bool rewarded_ready() {
    return sdk::ads::is_rewarded_ad_ready(AdUnits::Rewarded_Ads_adUnitId);
}
void show_rewarded() {
    sdk::ads::show_rewarded_ad(AdUnits::Rewarded_Ads_adUnitId);
}

} // namespace by::game::stage_ads
