/*
 * Sets up SDL drawing either into a memory surface or into a resizable window, and draws frames
 * through a Painter. In a window the output is scaled to fit and centred, and the same letterbox
 * converts points between window and screen, so input and drawing agree. Pictures written to disk
 * take a separate path: a temporary software renderer draws the current world once at the size
 * asked for, leaving the live renderer alone.
 */
#include "platform/render/renderer.h"

#include "platform/render/pictures.h"
#include "platform/render/render.h"

#include "platform/core/log.h"

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <cmath>

namespace by::render {
namespace {
Renderer* current = nullptr;

SDL_Surface* new_frame_surface(Size size) {
    return SDL_CreateRGBSurfaceWithFormat(0, size.w, size.h, 32, SDL_PIXELFORMAT_ARGB8888);
}

// The window's first size: the output, shrunk to fit the display with its aspect kept.
Size first_window_size(const RendererOptions& o) {
    // A window size given in full wins, even over the display's bounds. Otherwise a 1080 × 1920
    // output on a usable 1920 × 960 gets k = min(1.78, 0.5) and opens at 540 × 960.
    if (o.window.w > 0 && o.window.h > 0) return o.window;
    Size s = o.output;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0 &&
        (s.w > usable.w || s.h > usable.h)) {
        const double k = std::min(static_cast<double>(usable.w) / s.w, static_cast<double>(usable.h) / s.h);
        s = {std::max(1, static_cast<int>(s.w * k)), std::max(1, static_cast<int>(s.h * k))};
    }
    return s;
}
} // namespace

Renderer* current_renderer() {
    return current;
}

// Becomes the current renderer only once everything has succeeded. A backend that is neither
// software nor window leaves the painter null, and draw() then does nothing.
Renderer::Renderer(const RendererOptions& options) : options_(options) {
    if (options_.output.w <= 0 || options_.output.h <= 0)
        throw BackendError("the output size must be positive, got " + std::to_string(options_.output.w) +
                           "x" + std::to_string(options_.output.h));
    set_output_size(options_.output);
    if (options_.backend == BackendKind::software) {
        surface_ = new_frame_surface(options_.output);
        sdl_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
        if (!sdl_) throw BackendError(std::string("cannot start the software renderer: ") + SDL_GetError());
        painter_ = std::make_unique<Painter>(sdl_, options_.output);
    } else if (options_.backend == BackendKind::window) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            throw BackendError(std::string("cannot open a window: ") + SDL_GetError());
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0"); // touches arrive once, as touches
        const Size w = first_window_size(options_);
        window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   w.w, w.h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) {
            // The text is copied before the clean-up calls, which may change SDL's error. The
            // clean-up is done here because a throwing constructor never reaches the destructor.
            const std::string why = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            throw BackendError("cannot open a window: " + why);
        }
        SDL_SetWindowMinimumSize(window_, 90, 160);
        sdl_ = SDL_CreateRenderer(window_, -1, 0);
        if (!sdl_) {
            const std::string why = SDL_GetError();
            SDL_DestroyWindow(window_);
            window_ = nullptr;
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            throw BackendError("cannot draw into the window: " + why);
        }
        painter_ = std::make_unique<Painter>(sdl_, options_.output, true);
    }
    current = this;
}

// Takes things down in reverse: the painter uses the SDL renderer, which in turn draws into the
// surface or window. A newer Renderer that has become current stays so.
Renderer::~Renderer() {
    painter_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (surface_) SDL_FreeSurface(surface_);
    if (window_) {
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    if (current == this) current = nullptr;
}

// For a 1080 × 1920 output in a 1920 × 1080 drawable the scale is min(1.78, 0.5625) = 0.5625, the
// picture is 607.5 wide, and x = floor(656.25) = 656 with y = 0. An empty size on either side
// gives the default box.
Letterbox letterbox(Size output, Size drawable) {
    Letterbox box;
    if (output.w <= 0 || output.h <= 0 || drawable.w <= 0 || drawable.h <= 0) return box;
    box.scale =
        std::min(static_cast<float>(drawable.w) / output.w, static_cast<float>(drawable.h) / output.h);
    box.x = std::floor((drawable.w - output.w * box.scale) * 0.5f);
    box.y = std::floor((drawable.h - output.h * box.scale) * 0.5f);
    return box;
}

std::pair<Letterbox, float> Renderer::window_letterbox() const {
    if (!window_ || !sdl_) return {Letterbox{}, 1.0f};
    int dw = 0, dh = 0, ww = 0, wh = 0;
    SDL_GetRendererOutputSize(sdl_, &dw, &dh);
    SDL_GetWindowSize(window_, &ww, &wh);
    // On a high-density display the window is measured in points and the drawable in pixels: 540
    // points over 1080 pixels gives 0.5.
    return {letterbox(options_.output, {dw, dh}), ww > 0 && dw > 0 ? static_cast<float>(ww) / dw : 1.0f};
}

Vec2 Renderer::window_to_screen(Vec2 p) const {
    if (!window_) return p;
    const auto [b, points_per_pixel] = window_letterbox();
    // Points become drawable pixels first, since the letterbox is in pixels; screen_to_window()
    // undoes these steps in the opposite order. Points in the bars come out outside the output's
    // range.
    const Vec2 px{p.x / points_per_pixel, p.y / points_per_pixel};
    return {(px.x - b.x) / b.scale, (px.y - b.y) / b.scale};
}

Vec2 Renderer::screen_to_window(Vec2 p) const {
    if (!window_) return p;
    const auto [b, points_per_pixel] = window_letterbox();
    return {(p.x * b.scale + b.x) * points_per_pixel, (p.y * b.scale + b.y) * points_per_pixel};
}

void Renderer::draw() {
    if (!painter_) return;
    if (window_) {
        const Letterbox b = window_letterbox().first;
        SDL_RenderSetViewport(sdl_, nullptr);
        // Black fills the whole window, so the bars beside the viewport hold nothing from earlier
        // frames.
        SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
        SDL_RenderClear(sdl_);
        const Size target{std::max(1, static_cast<int>(std::lround(options_.output.w * b.scale))),
                          std::max(1, static_cast<int>(std::lround(options_.output.h * b.scale)))};
        const SDL_Rect viewport{static_cast<int>(b.x), static_cast<int>(b.y), target.w, target.h};
        SDL_RenderSetViewport(sdl_, &viewport);
        // The painter works at the letterboxed size, so pictures are chosen for the pixels really
        // covered.
        painter_->set_size(target);
        draw_frame(*painter_);
        SDL_RenderPresent(sdl_);
        // Only window frames age the rasters made ahead.
        pictures::next_frame();
    } else {
        draw_frame(*painter_);
        // SDL may batch drawing, and with no present here the flush is what gets it into the
        // surface.
        SDL_RenderFlush(sdl_);
    }
}

// The caller owns the surface and must free it; null means SDL could not make it or its renderer.
SDL_Surface* draw_to_surface(Size size) {
    SDL_Surface* s = new_frame_surface(size);
    if (!s) return nullptr;
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    if (!r) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    {
        // The inner scope destroys the painter before the renderer it draws with.
        Painter painter(r, size);
        draw_frame(painter);
        SDL_RenderFlush(r);
    }
    SDL_DestroyRenderer(r);
    return s;
}

bool write_png(const std::filesystem::path& file, int scale) {
    scale = std::max(1, scale);
    const Size out = output_size();
    SDL_Surface* s = draw_to_surface({out.w * scale, out.h * scale});
    if (!s) {
        log::error("cannot draw the picture for " + file.string() + ": " + SDL_GetError());
        return false;
    }
    std::error_code ec;
    // The error code is not checked: a folder that could not be made shows up as a failed save
    // below.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    const bool ok = IMG_SavePNG(s, file.string().c_str()) == 0;
    if (!ok) log::error("cannot write the picture " + file.string() + ": " + SDL_GetError());
    SDL_FreeSurface(s);
    return ok;
}

} // namespace by::render
