#include "ads/register_ads.h"

#include "ads/AdsManager.h"
#include "ads/HintManager.h"
#include "ads/SocialManager.h"
#include "ads/iOSReviewRequest.h"
#include "ads/screenshot.h"

#include "core/registry.h"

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
