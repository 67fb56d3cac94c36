#pragma once
// A Painter draws into one SDL_Renderer, a window's or a software one over a surface, so every backend
// shares one drawing path. It keeps the textures it uploaded (pictures, text runs, pixel buffers).
#include "platform/render/geometry.h"

#include "platform/core/value_types.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace by::render {

struct Picture;

// A part of a picture in 0..1, u to the right and v downwards, as the picture file is stored.
struct UvRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

enum class HAlign { left, center, right };
enum class VAlign { top, middle, bottom };

struct TextStyle {
    float size = 36; // glyph height in local units
    bool bold = false;
    bool wrap = false; // wrap at the box's width; otherwise lines break only at '\n'
    HAlign h_align = HAlign::left;
    VAlign v_align = VAlign::top;
};

// The pixel size `text` takes when drawn `px` high, wrapped at `wrap_px` (0: only at '\n'), as draw_text
// lays it out; {0, 0} for empty text or a font that cannot be opened.
Size measure_text(const std::string& text, bool bold, int px, int wrap_px);

class Painter {
public:
    // Draws into `renderer`, which it does not own, over a target of `size` pixels. A painter that
    // `keeps_textures` (the window's, drawing frame after frame) releases a picture's pixels from the
    // picture cache once its texture holds them, and sizes them by half octaves to what it draws.
    Painter(SDL_Renderer* renderer, Size size, bool keeps_textures = false);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    Size size() const { return size_; }
    // Textures held for pictures drawn lately.
    std::size_t picture_textures() const { return pictures_.size(); }
    std::size_t stream_textures() const { return streams_.size(); }
    bool has_texture(const Picture& picture, int step) const {
        return pictures_.count({&picture, step}) != 0;
    }
    // A screen about to show draws `picture` at `step`: a texture held for it is kept as a raster made
    // ahead is, until that screen draws it (or for as long). False when none is held.
    bool keep_for_next_screen(const Picture& picture, int step);
    // Whether it sizes rasters by half octaves (and keeps textures): the window's.
    bool keeps_textures() const { return keeps_textures_; }
    void set_size(Size s) { size_ = s; }
    SDL_Renderer* sdl() const { return renderer_; }

    // Starts a frame: drops text runs unused for a while, textures of a forgotten picture cache and
    // stream textures not drawn in the last frame.
    void begin_frame();
    void clear(Color c);

    // `part` of `picture` over the local rectangle `local` carried onto the target by `to_target`.
    void draw_picture(const Picture& picture, const Affine& to_target, const Rect& local, Color tint,
                      bool flip_x = false, bool flip_y = false, UvRect part = {});
    // The picture over a pie of `local` from 12 o'clock, clockwise (or not) through `amount` × 360°.
    void draw_picture_radial(const Picture* picture, const Affine& to_target, const Rect& local, Color tint,
                             float amount, bool clockwise);
    void fill(const Affine& to_target, const Rect& local, Color c);
    // Text in DejaVu inside `box` (local units); nothing is drawn for empty text.
    void draw_text(const std::string& text, const TextStyle& style, const Affine& to_target, const Rect& box,
                   Color c);
    // A caller's RGBA buffer (rows top first, 4 bytes a pixel) over `dst` target pixels. `key` names a
    // texture reused from call to call, so a stream of frames costs one upload each; a non-zero `serial`
    // equal to the last one drawn under `key` skips the upload.
    void draw_rgba(const void* key, const std::uint8_t* rgba, int w, int h, const Rect& dst, float alpha,
                   std::uint64_t serial = 0);
    // The same for a planar YUV 4:2:0 picture: Y, U and V planes (U and V at half size, rounded up)
    // with their row pitches. The conversion to colour happens in the drawing backend.
    void draw_yuv420(const void* key, const std::uint8_t* const planes[3], const int pitches[3], int w, int h,
                     const Rect& dst, float alpha, std::uint64_t serial = 0);

private:
    struct TextEntry {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        long long used = 0;
    };
    struct Stream {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        bool yuv = false;
        std::uint64_t serial = 0;
        long long used = 0;
    };
    // The stream texture for `key` in the shape asked for, or nullptr; `upload` says whether its pixels
    // must be replaced.
    SDL_Texture* stream_texture(const void* key, int w, int h, bool yuv, std::uint64_t serial, bool& upload);
    void draw_stream(SDL_Texture* t, const Rect& dst, float alpha);
    struct PictureTexture {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        long long used = 0; // the frame it was last drawn in, or uploaded in when made ahead
        bool ahead = false; // made ahead and not drawn yet
    };
    // The texture of one raster of `picture`, uploaded when missing.
    const PictureTexture& texture_of(const Picture& picture, int step);
    // Uploads that raster from the picture cache.
    const PictureTexture& upload(const Picture& picture, int step);
    // Uploads the rasters made ahead that are done, freeing their pixels, so each is held once.
    void upload_made_ahead();
    // Another raster's texture of `picture` to draw while that one is made ahead, or null.
    const PictureTexture* stand_in(const Picture& picture, int step);
    void copy(SDL_Texture* t, int tw, int th, const Affine& to_target, const Rect& local, UvRect part,
              Color tint, bool flip_x, bool flip_y);
    void drop_textures();
    void drop_idle_pictures();

    SDL_Renderer* renderer_;
    Size size_;
    unsigned picture_generation_ = 0;
    long long frame_ = 0;
    long long ahead_frame_ = 0; // the last frame that asked for its missing pictures ahead
    bool keeps_textures_;
    // By picture and raster: a raster's pixels may be freed and made again at another address.
    std::map<std::pair<const Picture*, int>, PictureTexture> pictures_;
    std::unordered_map<std::string, TextEntry> texts_;
    std::map<const void*, Stream> streams_;
};

} // namespace by::render
