#pragma once
// The full-screen adverts a video chapter asks for: an interstitial between stages and a rewarded
// advert offered with a revive. The simulated ad SDK has no full-screen units yet, so none is ever
// ready and each request is skipped, as when the network has no fill.
namespace by::game::stage_ads {

bool interstitial_ready();
void show_interstitial();
bool rewarded_ready();
void show_rewarded();

} // namespace by::game::stage_ads
