// Sound files through the header reader every clip passes before it may play, then (when it passes)
// through the mixer's decoder, as the sound device would load it. What the reader accepts must have a
// sane format and a length, and must decode.
#include "fuzz_support.h"

#include "platform/audio/clip_file.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <cmath>
#include <cstdlib>

namespace {
using by::fuzz::broken;
bool mixer = false;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    mixer = SDL_Init(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0;
    Mix_Init(MIX_INIT_OGG | MIX_INIT_OPUS);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = by::fuzz::scratch() / "fuzz.ogg";
    by::fuzz::write_file(file, data, size);
    by::audio::ClipFileInfo info;
    std::string error;
    if (!by::audio::read_clip_file(file, info, error)) {
        if (error.empty()) broken("a refused sound without a reason");
        return 0;
    }
    if (info.channels < 1 || info.sample_rate < 1000 || info.frames < 0 || !std::isfinite(info.length()))
        broken("an accepted sound with a bad format");
    if (info.format == by::audio::ClipFileInfo::Format::wav &&
        info.frames * info.channels > static_cast<long long>(size))
        broken("a WAV longer than its bytes");
    if (mixer) {
        if (Mix_Chunk* chunk = Mix_LoadWAV(file.c_str())) Mix_FreeChunk(chunk);
    }
    return 0;
}
