#pragma once
// The picture cache: every picture named by resource path is found and measured once (PNG or SVG,
// through SDL2_image) and its pixels made when first drawn, kept as CPU surfaces that each Painter
// uploads its textures from. An SVG is rasterised again at a power-of-two scale when drawn much larger
// or smaller than its own size, so it stays sharp (the window's painter, sizing its textures closer to
// what it draws, by half octaves); its size comes from its header when that states it
// in plain pixels, so a picture only ever drawn at another scale is never rasterised at its own; a PNG's
// from its header chunk, so measuring a PNG (a sprite's size, a layout; all a headless run does between
// shots) never decodes it.
// A painter that keeps its textures (the window's) releases the pixels once uploaded; they are made
// again from the file when asked for.
// A screen about to show asks for its rasters ahead (prefetch; a PNG's own pixels too): a few threads
// make them, and each is taken when first drawn (or uploaded by the window's painter as soon as it is
// done), waiting for it if it is being made and made there if no thread has begun it; one never taken
// is freed after a while.
// A missing or unreadable picture becomes a magenta and black checker with one error line naming it.
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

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
    std::string svg_text;
    // Pixels made so far, by scale step, half an octave each (0: its own size; only SVGs have others);
    // null for one that could not be made: the own size stands in, and the checker for the own size.
    std::map<int, SDL_Surface*> rasters;
};

namespace pictures {

// How long a raster made ahead waits to be drawn: ten seconds at 60 Hz, a slow player's look at a map.
constexpr long long ahead_keep_frames = 600;

// The picture at `path` ("Pictures/boran", or with its ".png"/".svg" extension); never null.
const Picture& get(const std::string& path);
// The raster `picture` is drawn from when it covers `w` × `h` target pixels: a step of half an octave,
// even (a power of two) unless `half_octaves` allows the steps between.
int scale_step(const Picture& picture, float w, float h, bool half_octaves = false);
// The pixels of that raster, made when missing; never null.
SDL_Surface* raster(const Picture& picture, int step);
// raster(picture, scale_step(picture, w, h)).
SDL_Surface* surface_for(const Picture& picture, float w, float h);
// Starts making that raster off this thread, unless it is made or being made (a PNG: its own size); the
// picture must come from get() and no other thread may call into the cache. raster() takes it, and a
// failure is reported as one made on demand would be.
void prefetch(const Picture& picture, int step);
// Whether a raster asked for ahead has not been taken yet.
bool prefetching(const Picture& picture, int step);
// Whether raster() would hand that raster over without making it or waiting for it.
bool ready(const Picture& picture, int step);
// Rasters made ahead and done, not yet taken.
std::vector<std::pair<const Picture*, int>> made_ahead();
// Counts a drawn frame: rasters made ahead and not taken within `keep_frames` frames of being asked
// for are freed, so a screen that never showed holds no pixels.
void next_frame(long long keep_frames = ahead_keep_frames);
// Frees the pixels of one raster (their texture holds them); raster() makes them again.
void release(const Picture& picture, int step);
// The bytes of pixels held by the cache.
std::size_t pixel_bytes();
// Forgets every picture (tests that swap content folders); Painters drop their textures with it.
void clear();
// Bumped by clear(): a Painter compares it to know when its textures went stale.
unsigned generation();

} // namespace pictures
} // namespace by::render
