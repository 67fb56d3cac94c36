// Plays one clip in a window with its sound, as the game's players do: by_video's decoding backend on
// the game clock, the sound through by_audio's device. For looking at and listening to generated clips.
//
//   by_clip_viewer CONTENT_DIR RESOURCE_PATH [--speed S] [--loop] [--shot FILE.bmp AT_SECONDS]
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/video/video.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Turns the arguments into settings, starts SDL video and the audio and video backends, then
// drives one player by measured real time until quit, Escape or the end of an unlooped clip. Each
// pass advances the player, uploads its current frame if that is new, draws it and presents it.
// Bad arguments return 2, a missing window system or clip returns 1.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: %s CONTENT_DIR RESOURCE_PATH [--speed S] [--loop] [--shot FILE.bmp AT]\n",
                     argv[0]);
        return 2;
    }
    double speed = 1;
    bool loop = false;
    std::string shot;
    double shot_at = -1;
    // Options start after the two positional arguments. An option short of its values falls
    // through to the unknown-argument branch: with "--shot a.bmp" alone, argc is 5 and i is 3, so
    // 3 + 2 < 5 fails and the tool exits with 2.
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--speed" && i + 1 < argc)
            speed = std::atof(argv[++i]);
        else if (a == "--loop")
            loop = true;
        else if (a == "--shot" && i + 2 < argc) {
            shot = argv[++i];
            shot_at = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr, "unknown argument '%s'\n", a.c_str());
            return 2;
        }
    }
    by::resources::set_root(argv[1]);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        by::log::error(std::string("no window: ") + SDL_GetError());
        return 1;
    }
    by::audio::start(by::audio::Backend::device);
    by::video::start(by::video::Backend::decoding);
    auto clip = by::video::load_clip(argv[2]);
    if (!clip) return 1;
    // The halved size is shared by the window, the YUV texture and the saved picture, so a change
    // here reaches all three.
    const int w = clip->info().width / 2, h = clip->info().height / 2;
    SDL_Window* window = SDL_CreateWindow(argv[2], SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING,
                                             clip->info().width, clip->info().height);
    by::video::Player player;
    player.set_clip(clip);
    player.set_looping(loop);
    player.set_playback_speed(speed);
    player.play();
    std::uint64_t shown = 0;
    SDL_Texture* yuv = nullptr;
    SDL_Texture* shown_texture = texture;
    Uint64 last = SDL_GetPerformanceCounter();
    bool running = true;
    while (running) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE))
                running = false;
        const Uint64 now = SDL_GetPerformanceCounter();
        // The cast comes before the division, which would otherwise drop the fraction: 16000 ticks
        // at 1000000 per second give 0.016 s.
        const double dt = double(now - last) / SDL_GetPerformanceFrequency();
        last = now;
        // Clearing the flag does not cut the pass short; the current frame is still drawn, and a
        // due shot still saved, before the loop ends.
        if (player.advance(dt) > 0 && !loop) running = false;
        // An unchanged serial skips the upload, and the texture filled earlier is drawn again.
        if (const by::video::Frame* f = player.current_frame(); f && f->serial != shown) {
            if (f->format == by::video::PixelFormat::yuv420) {
                // Decoded clips come as YUV planes; the renderer converts them.
                if (!yuv)
                    yuv =
                        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_IYUV, SDL_TEXTUREACCESS_STREAMING, w, h);
                SDL_UpdateYUVTexture(yuv, nullptr, f->planes[0], f->pitches[0], f->planes[1], f->pitches[1],
                                     f->planes[2], f->pitches[2]);
                shown_texture = yuv;
            } else {
                SDL_UpdateTexture(texture, nullptr, f->planes[0], f->pitches[0]);
                shown_texture = texture;
            }
            shown = f->serial;
        }
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, shown_texture, nullptr, nullptr);
        // Compared with the player's time, not time since launch. The pixels must be read before
        // presenting, after which SDL leaves the back buffer undefined.
        if (!shot.empty() && player.time() >= shot_at) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
            SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch);
            SDL_SaveBMP(s, shot.c_str());
            SDL_FreeSurface(s);
            // An empty name marks the shot as taken, so later passes don't overwrite it.
            shot.clear();
        }
        SDL_RenderPresent(renderer);
        // Holds the loop to at most about 125 passes a second.
        SDL_Delay(8);
    }
    const auto stats = player.stats();
    std::printf("%s: %.3f s, %lld frames shown, %lld dropped\n", argv[2], clip->length(), stats.presented,
                stats.dropped);
    // Textures go before the renderer, because destroying it frees those it still owns.
    SDL_DestroyTexture(texture);
    if (yuv) SDL_DestroyTexture(yuv);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    by::audio::shut_down();
    SDL_Quit();
    return 0;
}
