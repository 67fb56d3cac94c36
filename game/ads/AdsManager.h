#pragma once
// The wrapper of the ad mediation SDK: starts it, creates the banner (the screen switch shows it), keeps
// one interstitial and one rewarded advert loaded with a growing retry delay, freezes the game while a
// full-screen advert is on screen and, when it goes, lets the flow that waited for it go on: a closed
// interstitial continues a solved puzzle or resumes the chapter's clip, a rewarded advert pays the hint.
#include "game/screens/ad_units.h"
#include "platform/core/engine.h"
#include "platform/sdk/ads.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace by::game {

class AdsManager : public Component, public AdUnits {
public:
    int Rewarded_Ads_adUnitId_retryAttempt = 0;
    int Interstitial_Ads_adUnitId_retryAttempt = 0;

    void InitializeRewardedAds();
    void InitializeInterstitialAds();
    void InitializeBannerAds();

    // Seconds before the next load after `attempt` consecutive failures: 2, 4, 8, 16, 32, 64, 64 ...
    static double retry_delay(int attempt);

    void on_create() override;
    void on_start() override;
    void on_destroy() override;
    void describe_state(nlohmann::ordered_json& out) const override;
    static void describe(Describer<AdsManager>& d);

private:
    using AdInfo = sdk::ads::AdInfo;
    using ErrorInfo = sdk::ads::ErrorInfo;

    void LoadRewardedAd();
    void LoadInterstitial();

    void OnRewardedAdLoadedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdLoadFailedEvent(const std::string& adUnitId, const ErrorInfo& errorInfo);
    void OnRewardedAdDisplayedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdClickedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdRevenuePaidEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdHiddenEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, const ErrorInfo& errorInfo,
                                          const AdInfo& adInfo);
    void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const sdk::ads::Reward& reward,
                                         const AdInfo& adInfo);
    void OnInterstitialLoadedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnInterstitialLoadFailedEvent(const std::string& adUnitId, const ErrorInfo& errorInfo);
    void OnInterstitialDisplayedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnInterstitialClickedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnInterstitialHiddenEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnInterstitialAdFailedToDisplayEvent(const std::string& adUnitId, const ErrorInfo& errorInfo,
                                              const AdInfo& adInfo);

    // What the manager knows of one showing, so that each advert ends once and pays at most once.
    struct Showing {
        bool displayed = false;
        bool failed = false;
        bool ended = false;
        bool rewarded = false;
    };
    Showing& showing(const AdInfo& info);
    // True the first time an advert ends (hidden or failed to display); lifts the advert's freeze.
    bool end(const AdInfo& info, bool failed);
    void displayed(const AdInfo& info);
    void resume_after_interstitial();
    void schedule_retry(int& attempt, const char* operation);

    std::map<long long, Showing> showings_;
    std::set<long long> on_screen_;
    int initialized_subscription_ = 0;
    bool rewarded_subscribed_ = false;
    bool interstitial_subscribed_ = false;
    std::vector<std::function<void()>> unsubscribers_;
};

} // namespace by::game
