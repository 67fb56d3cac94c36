#pragma once
// The social SDK, simulated: initialisation (which completes within the call, or fails when the run
// asks it to), the app-activation report, and the SDK hiding and showing the game (a sign-in sheet over
// it). Trace: `social` {op: init|init_failed|activate|hide|show}.
#include <functional>

namespace by::sdk::social {

bool is_initialized();
// `on_init` runs once the initialisation has ended, successfully or not; `on_hide_game` runs with
// false when the SDK hides the game and true when it shows it again.
void init(std::function<void()> on_init, std::function<void(bool isGameShown)> on_hide_game);
void activate_app();

// ---- The simulation -----------------------------------------------------------------------------------
void set_init_fails(bool fails);
// The SDK covers the game (shown false) or uncovers it (true), calling the hide-game callback.
void hide_game(bool shown);
int activations();
void reset();

} // namespace by::sdk::social
