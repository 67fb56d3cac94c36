#include "game/audio/ButtonClick.h"

#include "platform/audio/audio.h"
#include "platform/ui/ui.h"

namespace by::game {
namespace {

constexpr const char* click_clip = "Sounds/click";
// Heard over the menu music without standing out from it.
constexpr float click_volume = 0.6f;

audio::Source& click_source() {
    // Never destroyed: a click may come from any scene, and sources must outlive every scene.
    static auto* source = new audio::Source();
    return *source;
}

} // namespace

void install_button_click() {
    ui::set_click_listener([](const ui::Button&) {
        static const audio::ClipPtr clip = audio::load_clip(click_clip);
        if (clip) click_source().play_one_shot(clip, click_volume);
    });
}

} // namespace by::game
