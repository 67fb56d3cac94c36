#pragma once
// The picture cache: every picture named by resource path is read once (PNG or SVG, through SDL2_image)
// and kept as CPU surfaces; each Painter uploads its own textures from them. An SVG is rasterised again
// at a power-of-two scale when drawn much larger or smaller than its own size, so it stays sharp.
// A missing or unreadable picture becomes a magenta and black checker with one error line naming it.
#include <filesystem>
#include <map>
#include <string>

struct SDL_Surface;

namespace by::render {

// Sprites measure pictures at this many pixels per world unit.
constexpr float pixels_per_unit = 100.0f;

struct Picture {
    std::string path;           // the resource path it was asked by
    std::filesystem::path file; // empty for a placeholder
    int width = 0, height = 0;  // its own size in pixels
    bool placeholder = false;
    bool svg = false;
    SDL_Surface* base = nullptr;         // at its own size
    std::map<int, SDL_Surface*> rasters; // SVG only: by power-of-two scale exponent
    std::string svg_text;
};

namespace pictures {

// The picture at `path` ("Pictures/boran", or with its ".png"/".svg" extension); never null.
const Picture& get(const std::string& path);
// The surface to draw `picture` from when it covers `w` × `h` target pixels.
SDL_Surface* surface_for(const Picture& picture, float w, float h);
// Forgets every picture (tests that swap content folders); Painters drop their textures with it.
void clear();
// Bumped by clear(): a Painter compares it to know when its textures went stale.
unsigned generation();

} // namespace pictures
} // namespace by::render
