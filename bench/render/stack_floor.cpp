// What the libraries under the game cost a process before the game holds anything: the same libraries
// loaded (each one called, so none is left out at link time), a window of the size the game first
// opens, its renderer drawing one window-sized texture every frame for a few seconds, and the sound
// device open and mixing. The game's resident memory and heap in a window are read against these.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <malloc.h>
#include <sqlite3.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

namespace {

// VmRSS, RssAnon, RssFile and VmHWM of this process, in MB.
std::map<std::string, double> status_mb() {
    std::map<std::string, double> out;
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        double kb = 0;
        if (key == "VmRSS:" || key == "RssAnon:" || key == "RssFile:" || key == "VmHWM:") {
            in >> kb;
            out[key.substr(0, key.size() - 1)] = kb / 1024;
        }
        in.ignore(1 << 20, '\n');
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    // Linked and called as the game calls them: the decoders, the picture, text and store libraries.
    SwrContext* swr = swr_alloc();
    swr_free(&swr);
    std::printf("libraries: avformat %u, avcodec %u, swscale %u, sqlite %s\n", avformat_version(),
                avcodec_version(), swscale_version(), sqlite3_libversion());
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "stack_floor: no window (%s); run it under xvfb-run\n", SDL_GetError());
        return 1;
    }
    const bool sound = Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0;
    TTF_Init();
    IMG_Init(IMG_INIT_PNG);
    // The game's output, 1080 × 1920, shrunk to fit the display as its first window is.
    int w = 1080, h = 1920;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && (w > usable.w || h > usable.h)) {
        const double k = std::min(static_cast<double>(usable.w) / w, static_cast<double>(usable.h) / h);
        w = std::max(1, static_cast<int>(w * k));
        h = std::max(1, static_cast<int>(h * k));
    }
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "stack_floor: cannot draw into a window (%s)\n", SDL_GetError());
        return 1;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    for (int i = 0; i < frames; ++i) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        SDL_SetRenderDrawColor(renderer, 30, 60, 90, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        SDL_Delay(16);
    }
    auto mb = status_mb();
    const struct mallinfo2 heap = mallinfo2();
    std::printf("window %dx%d, renderer %s, sound device %s, %d frames\n", w, h, info.name,
                sound ? "open" : "not open", frames);
    std::printf("%8s %8s %8s %9s %8s\n", "RSS MB", "anon MB", "file MB", "peak RSS", "heap MB");
    std::printf("%8.1f %8.1f %8.1f %9.1f %8.1f\n", mb["VmRSS"], mb["RssAnon"], mb["RssFile"], mb["VmHWM"],
                static_cast<double>(heap.uordblks + heap.hblkhd) / (1 << 20));
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    if (sound) Mix_CloseAudio();
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
    return 0;
}
