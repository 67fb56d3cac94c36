#pragma once
namespace by::game {
// The settings panel's switches and the camera pin.
void register_settings_types();
} // namespace by::game
