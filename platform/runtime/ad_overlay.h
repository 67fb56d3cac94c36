#pragma once
// The simulated ad SDK's full-screen advert as the player meets it: drawn over the whole game (window
// and shots) with a countdown and a close control, taking every tap while it is up. The game's own input
// is refused meanwhile, as on a device where the advert takes the screen.
#include "platform/core/engine.h"
#include "platform/render/geometry.h"
#include "platform/sdk/ads.h"

namespace by::render {
class Renderer;
}

namespace by::runtime {

class AdOverlay {
public:
    // Runs the simulated SDK in `engine`'s frames (before input) and draws its advert.
    explicit AdOverlay(Engine& engine);
    ~AdOverlay();
    AdOverlay(const AdOverlay&) = delete;
    AdOverlay& operator=(const AdOverlay&) = delete;

    static bool covering();
    // A tap at screen pixel `p` while the advert is up: the close control closes it (a rewarded one
    // without its reward), anywhere else is a tap on the advert.
    static void tap(Vec2 p, render::Size screen);
    // The close control's rectangle in screen pixels (y down) on a screen of `screen` pixels.
    static render::Rect close_control(render::Size screen);
    // Window mode while the advert is up: takes the window's events; true when the window asked to quit.
    static bool pump_window(render::Renderer& renderer);

private:
    Engine& engine_;
    sdk::ads::AdSystem system_;
    int layer_ = 0;
    int cover_subscription_ = 0;
};

} // namespace by::runtime
