#pragma once
// The drawing backend, chosen at start-up, and the frame step that drives it.
//
//   window:   an SDL2 window titled "Boran & Yelli", portrait, resizable; the screen (output size) is
//             letterboxed into it and presented every frame. Input comes from pump_window in input/.
//   software: every frame is drawn into an RGBA picture of the output size (no display needed).
//   none:     frames draw nothing (headless runs); write_png still draws the frame asked for.
//
// Shots and screen captures always draw afresh with the software renderer, so they never depend on a
// display and show the state at the moment they are asked for.
#include "platform/render/geometry.h"
#include "platform/render/painter.h"

#include "platform/core/engine.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace by::render {

enum class BackendKind { none, software, window };

struct RendererOptions {
    BackendKind backend = BackendKind::none;
    Size output{1080, 1920}; // the screen in pixels (--size)
    Size window{};           // the window's first size; empty: the output size shrunk to fit the display
    std::string title = "Boran & Yelli";
};

// A backend that cannot start (no display, no renderer): the message says why.
struct BackendError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Where the screen sits in a drawable of `drawable` pixels: scaled to fit, centred (letterboxed).
struct Letterbox {
    float x = 0, y = 0; // the screen's top left corner in the drawable
    float scale = 1;    // drawable pixels per screen pixel
};
Letterbox letterbox(Size output, Size drawable);

class Renderer : public System {
public:
    explicit Renderer(const RendererOptions& options);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Frame step 8.
    void draw() override;

    BackendKind backend() const { return options_.backend; }
    Size output() const { return options_.output; }
    // Window backend: window points to screen pixels (outside the letterboxed screen gives values beyond
    // 0..output); other backends return the point unchanged.
    Vec2 window_to_screen(Vec2 window_point) const;
    Vec2 screen_to_window(Vec2 screen_point) const;
    SDL_Window* window() const { return window_; }
    // Software backend: the last frame drawn (ARGB8888, output size); null for the others.
    const SDL_Surface* frame() const { return surface_; }
    // The painter that draws the frames, or null (none).
    Painter* painter() const { return painter_.get(); }

private:
    // The letterbox in the window's drawable and the window points per drawable pixel.
    std::pair<Letterbox, float> window_letterbox() const;

    RendererOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    std::unique_ptr<Painter> painter_;
};

// The renderer of this run (the last one made), or null.
Renderer* current_renderer();

// Window backend: starts making, off the main thread, the pictures of the sprites that show once `root`
// is switched on (`root` and what under it is not switched off itself) at the sizes they would be drawn
// at now, by the cameras under `root` or the live ones, and those of every prefetcher added, so a
// screen about to be switched to shows without a pause. Other backends draw only on demand and do
// nothing here.
void prefetch(const SceneObject& root);
// What draws pictures other than sprites (the user interface) makes its part of `prefetch(root)` ahead
// for the window's painter; a null root asks for everything that shows now.
using Prefetcher = std::function<void(const SceneObject* root, Painter& painter)>;
void add_prefetcher(Prefetcher prefetcher);
// The same for everything that shows now, for `painter`: the window's painter calls it at the first
// picture a frame lacks, so the frame's other missing pictures are made at the same time on other
// threads rather than one after another on this one.
void prefetch_shown(Painter& painter);

// Draws the current frame with the software renderer at the output size × `scale` and writes it to
// `file` as PNG. False, after an error line naming the file, when it cannot be written. The caller
// emits the trace event it wants (`shot`).
bool write_png(const std::filesystem::path& file, int scale = 1);
// The current frame drawn at `size` pixels into a new ARGB8888 surface the caller frees (SDL_FreeSurface).
SDL_Surface* draw_to_surface(Size size);

} // namespace by::render
