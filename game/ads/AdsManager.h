#pragma once
// The wrapper of the ad mediation SDK. This part starts the SDK and creates the banner, which the
// screen switch shows; interstitial and rewarded adverts come with the adverts' own work.
#include "core/engine.h"

#include <string>

namespace by::game {

class AdsManager : public Component {
public:
    static const std::string Rewarded_Ads_adUnitId;
    static const std::string Banner_Ads_adUnitId;
    static const std::string Interstitial_Ads_adUnitId;
    // The ad SDK's key is a setting, never built in: $BORANYELLI_AD_SDK_KEY, else "sdk_key" of the
    // content file Settings/ads.json. Read when the manager starts.
    static std::string sdk_key;
    static std::string load_sdk_key();

    int Rewarded_Ads_adUnitId_retryAttempt = 0;
    int Interstitial_Ads_adUnitId_retryAttempt = 0;

    void InitializeBannerAds();

    void on_create() override;
    void on_start() override;
    static void describe(Describer<AdsManager>& d);
};

} // namespace by::game
