#include "ads/HintManager.h"

#include "ads/AdsManager.h"

#include "sdk/ads.h"

namespace by::game {

void HintManager::ShowAds() {
    if (sdk::ads::is_rewarded_ad_ready(AdsManager::Rewarded_Ads_adUnitId))
        sdk::ads::show_rewarded_ad(AdsManager::Rewarded_Ads_adUnitId);
}

void HintManager::SetCorrectChoiceForHint() {
    object().set_active(false);
}

void HintManager::describe(Describer<HintManager>& d) {
    d.op("ShowAds", &HintManager::ShowAds)
        .op("SetCorrectChoiceForHint", &HintManager::SetCorrectChoiceForHint);
}

} // namespace by::game
