#pragma once
// The haptics plugin as the game sees it, simulated: each vibration the player would feel is a trace
// event `haptic` {kind: heavy, success, failure}. Whether to vibrate at all is the game's decision.
namespace by::sdk::haptics {

void heavy_impact();
void success();
void failure();

} // namespace by::sdk::haptics
