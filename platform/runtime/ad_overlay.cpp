/*
 * Shows the simulated SDK's advert and turns taps on it into SDK calls. The constructor puts the
 * SDK's system into the engine's frames and adds a screen layer that paints whatever advert is up.
 * While one covers the game, pump_window takes the window's events and passes each release to tap,
 * which closes the advert or counts a click. Drawing and tapping both take the close control's
 * rectangle from close_control, so what is seen is what is pressed.
 */
#include "platform/runtime/ad_overlay.h"

#include "platform/input/input.h"
#include "platform/input/window_events.h"
#include "platform/render/render.h"
#include "platform/render/renderer.h"

#include <SDL.h>
#include <cmath>
#include <string>

namespace by::runtime {
namespace {

// Rectangles below are in screen pixels, y down. Text is laid out in a frame with y up, so it is drawn
// through a flip.
void fill(render::Painter& p, const render::Rect& r, Color c) {
    p.fill(render::Affine{}, r, c);
}
void text(render::Painter& p, const std::string& s, const render::Rect& r, float size, bool bold, Color c) {
    const float h = static_cast<float>(p.size().h);
    render::TextStyle style;
    style.size = size;
    style.bold = bold;
    style.wrap = true;
    style.h_align = render::HAlign::center;
    style.v_align = render::VAlign::middle;
    // The rectangle is turned over to match the flip, its top and bottom changing places. With h
    // 1000, y 100..200 down becomes 800..900 up, which the flip draws at 100..200 again.
    p.draw_text(s, style, render::Affine{1, 0, 0, -1, 0, h}, render::Rect{r.x0, h - r.y1, r.x1, h - r.y0}, c);
}

void draw(render::Painter& p) {
    const auto ad = sdk::ads::on_screen();
    // The layer stays registered for the overlay's whole life, so with no advert up it must draw
    // nothing.
    if (!ad) return;
    const float w = static_cast<float>(p.size().w), h = static_cast<float>(p.size().h);
    const bool rewarded = ad->format == sdk::ads::Format::rewarded;
    const Color ink{1, 1, 1, 1};
    fill(p, {0, 0, w, h}, Color{0.07f, 0.08f, 0.15f, 1});
    const render::Rect card{w * 0.1f, h * 0.3f, w * 0.9f, h * 0.66f};
    fill(p, card, rewarded ? Color{0.96f, 0.62f, 0.15f, 1} : Color{0.2f, 0.55f, 0.85f, 1});
    text(p, rewarded ? "Rewarded advert" : "Advert",
         {card.x0, card.y0 + h * 0.03f, card.x1, card.y0 + h * 0.12f}, h * 0.045f, true, ink);
    text(p, rewarded ? "Watch to the end for your reward" : "The game goes on after this message",
         {card.x0 + w * 0.05f, card.y0 + h * 0.14f, card.x1 - w * 0.05f, card.y0 + h * 0.24f}, h * 0.028f,
         false, ink);
    // Rounds up, so 2.1 seconds shows 3 and 0 shows only when the time is gone. The tiny
    // subtraction keeps rounding noise just above 3 from showing 4.
    const int left = static_cast<int>(std::ceil(ad->seconds_left - 1e-9));
    text(p, (rewarded ? "Reward in " : "Closes in ") + std::to_string(left),
         {card.x0, card.y1 - h * 0.1f, card.x1, card.y1 - h * 0.02f}, h * 0.032f, true, ink);
    const render::Rect x = AdOverlay::close_control(p.size());
    fill(p, x, Color{1, 1, 1, 0.9f});
    text(p, "\xC3\x97", x, (x.y1 - x.y0) * 0.8f, true, Color{0.07f, 0.08f, 0.15f, 1});
}

} // namespace

AdOverlay::AdOverlay(Engine& engine) : engine_(engine), system_(engine) {
    // Ahead of input, so a load's answer and the countdown come at the start of the frame.
    engine_.add_system(&system_);
    // A higher number than the content watch's 900 and the debug line's 800, so the advert covers
    // both.
    layer_ = render::add_screen_layer(1000, draw);
    // A device cancels touches when an advert takes the screen: nothing stays held under it.
    cover_subscription_ = sdk::ads::cover_changed().subscribe([](bool covered) {
        if (covered) input::reset();
    });
}

AdOverlay::~AdOverlay() {
    sdk::ads::cover_changed().unsubscribe(cover_subscription_);
    render::remove_screen_layer(layer_);
    // The engine holds a pointer to a member of this object, so it must let go before the member
    // is destroyed.
    engine_.remove_system(&system_);
}

bool AdOverlay::covering() {
    return sdk::ads::on_screen().has_value();
}

render::Rect AdOverlay::close_control(render::Size screen) {
    const float w = static_cast<float>(screen.w), side = w * 0.11f, margin = w * 0.04f;
    // Both sides come from the width, which keeps the control square. A screen 1000 wide gives x
    // 850..960 and y 40..150.
    return {w - margin - side, margin, w - margin, margin + side};
}

void AdOverlay::tap(Vec2 p, render::Size screen) {
    if (!covering()) return;
    const render::Rect x = close_control(screen);
    if (p.x >= x.x0 && p.x <= x.x1 && p.y >= x.y0 && p.y <= x.y1)
        sdk::ads::act("close");
    else
        sdk::ads::click();
}

bool AdOverlay::pump_window(render::Renderer& r) {
    SDL_Window* window = r.window();
    if (!window) return false;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    bool quit = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (input::take_app_event(e)) continue;
        // The loop goes on after a quit, so the queue is still emptied.
        if (e.type == SDL_QUIT) quit = true;
        // SDL also makes mouse events out of touches. Without the id test one touch would tap
        // twice, here and as a finger event.
        if (e.type == SDL_MOUSEBUTTONUP && e.button.which != SDL_TOUCH_MOUSEID &&
            e.button.button == SDL_BUTTON_LEFT)
            tap(r.window_to_screen({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}),
                r.output());
        // SDL gives finger positions as 0..1 of the window, so they are scaled to window points
        // first: 0.5 in a window 400 wide is 200.
        if (e.type == SDL_FINGERUP) tap(r.window_to_screen({e.tfinger.x * ww, e.tfinger.y * wh}), r.output());
    }
    return quit;
}

} // namespace by::runtime
