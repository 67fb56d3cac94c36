/*
 * Shows a strip with a message once per SaveNotice, the first time the open store gives a reason
 * why progress is not saved. advance() watches the store and starts the countdown, and
 * draw_notice() paints while time is left. The two share file-level variables, which the
 * constructor resets so that a new instance starts with no old message.
 */
#include "platform/runtime/save_notice.h"

#include "platform/render/render.h"
#include "platform/render/renderer.h"
#include "platform/store/store.h"

#include <string>

namespace by::runtime {
namespace {

// Long enough to read twice, short enough not to hide the game.
constexpr double shown_seconds = 5.0;

std::string shown_text;
double seconds_left = 0;
bool shown_once = false;

void draw_notice(render::Painter& p) {
    if (seconds_left <= 0) return;
    const float w = static_cast<float>(p.size().w), h = static_cast<float>(p.size().h);
    // At a height of 1000 this covers y 880 to 960; the text box below is the same band flipped,
    // 40 to 120.
    const render::Rect strip{0, h * 0.88f, w, h * 0.96f};
    p.fill(render::Affine{}, strip, Color{0.55f, 0.1f, 0.1f, 0.92f});
    render::TextStyle style;
    style.size = h * 0.026f;
    style.bold = true;
    style.wrap = true;
    style.h_align = render::HAlign::center;
    style.v_align = render::VAlign::middle;
    // Text is laid out with y up, the strip with y down.
    p.draw_text(shown_text, style, render::Affine{1, 0, 0, -1, 0, h},
                render::Rect{w * 0.05f, h - strip.y1, w * 0.95f, h - strip.y0}, Color{1, 1, 1, 1});
}

} // namespace

SaveNotice::SaveNotice(Engine& engine) : engine_(engine) {
    shown_text.clear();
    seconds_left = 0;
    shown_once = false;
    engine_.add_system(this);
    layer_ = render::add_screen_layer(900, draw_notice);
}

SaveNotice::~SaveNotice() {
    render::remove_screen_layer(layer_);
    engine_.remove_system(this);
}

void SaveNotice::advance() {
    // Counted down before the store is asked, so a new notice starts with its full time.
    if (seconds_left > 0) seconds_left -= engine_.time.unscaled_delta;
    if (shown_once || !store::is_open()) return;
    const std::string& reason = store::current().unsaved_reason();
    if (reason.empty()) return;
    shown_once = true;
    shown_text = "Progress cannot be saved: " + reason;
    seconds_left = shown_seconds;
}

} // namespace by::runtime
