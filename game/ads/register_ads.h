#pragma once
namespace by::game {
// The ads manager, the hint, the social start-up, the review hook and the screenshot key.
void register_ads_types();
} // namespace by::game
