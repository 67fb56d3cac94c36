/*
 * Compares drawn frames with stored PNG pictures and allows a small share of differing pixels.
 * `matches_golden` loads the stored picture, has `compare` count the differences and `within`
 * judge them, and on a mismatch saves the frame for a look. Both sides are brought to ARGB8888
 * first, so that channels line up whatever format a picture came in.
 */
#include "golden.h"

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace by::test {

// Returns null when the file cannot be read or converted; otherwise the caller frees the surface.
SDL_Surface* load_png(const std::filesystem::path& file) {
    SDL_Surface* s = IMG_Load(file.string().c_str());
    if (!s) return nullptr;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    return c;
}

Diff compare(SDL_Surface* a, SDL_Surface* b, int threshold) {
    Diff d;
    if (!a || !b) {
        d.same_size = false;
        // One of one pixel differs, so a missing picture gives a fraction of 1 and not a division
        // by zero.
        d.total = d.differing = 1;
        return d;
    }
    SDL_Surface* ca = SDL_ConvertSurfaceFormat(a, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_Surface* cb = SDL_ConvertSurfaceFormat(b, SDL_PIXELFORMAT_ARGB8888, 0);
    // Covers the larger width and the larger height: 100x50 against 80x60 counts 6000 pixels, all
    // of them differing.
    d.total = static_cast<long>(std::max(ca->w, cb->w)) * std::max(ca->h, cb->h);
    if (ca->w != cb->w || ca->h != cb->h) {
        d.same_size = false;
        d.differing = d.total;
    } else {
        for (int y = 0; y < ca->h; ++y) {
            const auto* ra =
                reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(ca->pixels) + y * ca->pitch);
            const auto* rb =
                reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(cb->pixels) + y * cb->pitch);
            for (int x = 0; x < ca->w; ++x) {
                int worst = 0;
                for (int shift = 0; shift < 24; shift += 8) // colour channels only: frames are opaque
                    worst = std::max(worst, std::abs(static_cast<int>((ra[x] >> shift) & 0xFF) -
                                                     static_cast<int>((rb[x] >> shift) & 0xFF)));
                // A pixel counts once, by its worst channel: differences of 10, 49 and 0 exceed a
                // threshold of 48, while 48 in all three do not.
                if (worst > threshold) ++d.differing;
            }
        }
    }
    SDL_FreeSurface(ca);
    SDL_FreeSurface(cb);
    return d;
}

// The size check stands apart so that even a `max_fraction` of 1 cannot pass pictures of different
// sizes. With the default 0.0005, a 270x480 frame of 129600 pixels may have 64 that differ.
bool within(const Diff& d, const Tolerance& t) {
    return d.same_size && d.fraction() <= t.max_fraction;
}

bool matches_golden(SDL_Surface* actual, const std::string& name, std::string& message, Tolerance t) {
    const std::filesystem::path golden =
        std::filesystem::path(BY_FIXTURES) / "render" / "golden" / (name + ".png");
    // Only the exact value 1 writes the golden, and the test then passes without any comparison.
    if (const char* up = std::getenv("BY_UPDATE_GOLDEN"); up && std::strcmp(up, "1") == 0) {
        std::filesystem::create_directories(golden.parent_path());
        if (IMG_SavePNG(actual, golden.string().c_str()) != 0) {
            message = "cannot write " + golden.string() + ": " + SDL_GetError();
            return false;
        }
        return true;
    }
    SDL_Surface* expected = load_png(golden);
    if (!expected) {
        message = "no golden picture " + golden.string() + " (run with BY_UPDATE_GOLDEN=1 to make it)";
        return false;
    }
    const Diff d = compare(actual, expected, t.channel_threshold);
    SDL_FreeSurface(expected);
    if (within(d, t)) return true;
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset and leads to /tmp.
    const std::filesystem::path dir =
        std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / "by-golden-failures";
    std::filesystem::create_directories(dir);
    const std::filesystem::path kept = dir / (name + ".png");
    // A later failure under the same name replaces this picture.
    IMG_SavePNG(actual, kept.string().c_str());
    std::ostringstream out;
    out << name << ": " << d.differing << " of " << d.total << " pixels differ (" << d.fraction() * 100
        << " %, at most " << t.max_fraction * 100 << " % allowed" << (d.same_size ? "" : ", sizes differ")
        << "); this frame: " << kept.string();
    message = out.str();
    return false;
}

} // namespace by::test
