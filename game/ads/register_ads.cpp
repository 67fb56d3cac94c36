/*
 * Puts five component types into the shared Registry, each under a key spelled like its class, so
 * a further component needs its own line here.
 */
#include "game/ads/register_ads.h"

#include "game/ads/AdsManager.h"
#include "game/ads/HintManager.h"
#include "game/ads/SocialManager.h"
#include "game/ads/iOSReviewRequest.h"
#include "game/ads/screenshot.h"

#include "platform/core/registry.h"

namespace by::game {

void register_ads_types() {
    auto& r = Registry::get();
    r.add<AdsManager>("AdsManager");
    r.add<HintManager>("HintManager");
    r.add<SocialManager>("SocialManager");
    r.add<iOSReviewRequest>("iOSReviewRequest");
    r.add<screenshot>("screenshot");
}

} // namespace by::game
