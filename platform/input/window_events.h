#pragma once
// The window's events for loops that take them themselves (the advert's overlay).
#include <SDL.h>

namespace by::input {

// Passes on the window losing or regaining the focus, being minimised, or a phone's background events
// as set_background; true when `e` was one of them.
bool take_app_event(const SDL_Event& e);

} // namespace by::input
