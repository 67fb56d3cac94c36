#pragma once
// The full-screen adverts a video chapter asks for: an interstitial between stages and a rewarded
// advert offered with a revive, through the ads manager's units.
namespace by::game::stage_ads {

bool interstitial_ready();
void show_interstitial();
bool rewarded_ready();
void show_rewarded();

} // namespace by::game::stage_ads
