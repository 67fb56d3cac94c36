// Pictures through the cache sprites and images draw from; built once for PNG and once for SVG
// (BY_FUZZ_PICTURE_EXT). Any bytes give a picture to draw: the file's own, or the checker with one error
// line. A picture must have a size and a surface of that size, and an SVG must rasterise at other scales.
#include "fuzz_support.h"

#include "platform/core/resources.h"
#include "platform/render/pictures.h"

#include <SDL.h>

namespace {
using by::fuzz::broken;
namespace pictures = by::render::pictures;

void check_surface(const SDL_Surface* s, const char* what) {
    if (!s) broken(std::string(what) + ": no surface");
    if (s->w <= 0 || s->h <= 0 || !s->pixels) broken(std::string(what) + ": an empty surface");
    if (s->format->format != SDL_PIXELFORMAT_ARGB8888) broken(std::string(what) + ": not ARGB");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // SDL keeps its error text in a buffer made on first use and kept for the process; made here, it
    // is not taken for a leak of the first input that fails.
    SDL_SetError("none");
    by::resources::set_root(by::fuzz::scratch());
    by::fuzz::trace_to_nowhere();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    by::fuzz::write_file(by::fuzz::scratch() / ("fuzz" BY_FUZZ_PICTURE_EXT), data, size);
    pictures::clear();
    const by::render::Picture& p = pictures::get("fuzz");
    if (p.width <= 0 || p.height <= 0) broken("a picture without a size");
    SDL_Surface* base = pictures::raster(p, 0);
    check_surface(base, "base");
    // The checker stands in at one world unit, whatever its own size, and for pixels that a picture
    // measured from its header turns out not to have.
    const bool checker = p.placeholder || p.rasters.at(0) == nullptr;
    if (!checker && (base->w != p.width || base->h != p.height))
        broken("the surface is not the picture's size");
    if (p.svg) {
        for (const float f : {0.25f, 3.0f}) {
            SDL_Surface* s = pictures::surface_for(p, p.width * f, p.height * f);
            check_surface(s, "raster");
        }
    }
    return 0;
}
