// How long starting a sound takes on the main thread while a music loop is being decoded behind it: the
// game starts a menu's music and, in the same moments, the sounds of what the player does (a level-up,
// a tap). Runs on the sound device (SDL's file-writing driver to /dev/null unless SDL_AUDIODRIVER says
// otherwise) and prints, per loop, the longest of 150 starts made while it decodes, and the same with
// nothing decoding.
#include "platform/audio/audio.h"
#include "platform/core/resources.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {
using namespace by;

double longest_start_ms(const audio::ClipPtr& effect, int starts) {
    audio::Source fx;
    double worst = 0;
    for (int i = 0; i < starts; ++i) {
        const auto t = std::chrono::steady_clock::now();
        fx.play_one_shot(effect);
        fx.stop();
        worst = std::max(
            worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count());
        audio::Source::advance_all(0.001);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return worst;
}

} // namespace

int main() {
    setenv("SDL_AUDIODRIVER", "disk", 0);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 0);
    resources::set_root(BY_GAME_CONTENT);
    if (audio::start(audio::Backend::device) != audio::Backend::device) {
        std::fprintf(stderr, "bench_audio_start: no sound device\n");
        return 1;
    }
    const audio::ClipPtr effect = audio::load_clip("Sounds/click");
    if (!effect) return 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the effects decode as they load
    std::printf("nothing decoding: longest start %.2f ms\n", longest_start_ms(effect, 150));
    for (const char* name :
         {"Sounds/Chapter_Menu_Panel_Background_Sound", "Sounds/Building_Map_Background_Music",
          "Sounds/Main_Menu_Scene_Background_Sound"}) {
        audio::Source music;
        music.set_clip(audio::load_clip(name));
        music.set_loop(true);
        music.play();
        std::printf("%s decoding: longest start %.2f ms\n", name, longest_start_ms(effect, 150));
        music.stop();
    }
    audio::shut_down();
    return 0;
}
