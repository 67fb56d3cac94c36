#include "ads/HintManager.h"

#include "ads/AdsManager.h"
#include "screens/app_settings.h"
#include "video/ChoiceManager.h"
#include "video/Video_Generator.h"

#include "core/log.h"
#include "core/registry.h"
#include "sdk/ads.h"
#include "sdk/attribution.h"

namespace by::game {

void HintManager::ShowAds() {
    // A token missing from the settings was named there once; nothing is tracked without one.
    if (const std::string& token = app::sdk_settings().hint_token; !token.empty())
        sdk::attribution::track_event(token);
    if (sdk::ads::is_rewarded_ad_ready(AdsManager::Rewarded_Ads_adUnitId))
        sdk::ads::show_rewarded_ad(AdsManager::Rewarded_Ads_adUnitId);
}

void HintManager::SetCorrectChoiceForHint() {
    if (Video_Generator* sequencer = engine().find_component<Video_Generator>())
        sequencer->Set_Correct();
    else
        log::debug("hint: no video sequencer to answer");
    // Answer A is always right: the hint presses it, with everything a press does.
    if (ChoiceManager* panel = engine().find_component<ChoiceManager>())
        panel->SelectA();
    else
        log::debug("hint: no answer panel to press");
    object().set_active(false);
}

void HintManager::describe(Describer<HintManager>& d) {
    d.op("ShowAds", &HintManager::ShowAds)
        .op("SetCorrectChoiceForHint", &HintManager::SetCorrectChoiceForHint);
}

} // namespace by::game
