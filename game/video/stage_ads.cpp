#include "video/stage_ads.h"

namespace by::game::stage_ads {

bool interstitial_ready() {
    return false;
}
void show_interstitial() {}
bool rewarded_ready() {
    return false;
}
void show_rewarded() {}

} // namespace by::game::stage_ads
