#include "game/ads/HintManager.h"

#include "game/ads/AdsManager.h"
#include "game/screens/app_settings.h"
#include "game/video/ChoiceManager.h"
#include "game/video/Video_Generator.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/sdk/ads.h"
#include "platform/sdk/attribution.h"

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
