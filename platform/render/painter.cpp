#include "platform/render/painter.h"

#include "platform/render/fonts.h"
#include "platform/render/pictures.h"
#include "platform/render/renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace by::render {
namespace {

Uint8 channel(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
SDL_Color sdl_color(Color c) {
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

// Whether a placed rectangle can touch the target at all, whatever its angle.
bool visible(const Placement& p, Size target) {
    const float cx = p.x + p.w * 0.5f, cy = p.y + p.h * 0.5f;
    const float r = 0.5f * std::sqrt(p.w * p.w + p.h * p.h);
    return cx + r >= 0 && cy + r >= 0 && cx - r <= target.w && cy - r <= target.h && p.w > 0.01f &&
           p.h > 0.01f;
}

constexpr long long text_keep_frames = 120;
// A picture's texture outlives its screen by this many frames; a screen shown again uploads it anew
// from the picture cache, which costs far less than keeping every screen's textures at once.
constexpr long long picture_keep_frames = 300;
// Within that, the textures of screens left for a second or more are kept only up to this many bytes,
// the least recently drawn going first: a screen gone back to soon finds its own, and the one left
// for a chapter does not hold its backdrops and map (several MB each) while the clips start.
constexpr long long idle_frames = 60;
constexpr std::size_t idle_bytes = 8u << 20;
// A stream texture is a whole video picture (several MB at 720×1280, twice over for the renderer's
// copy) under a key of its player's: one its player no longer draws (ended, covered or gone) is
// dropped, so finished clips leave nothing behind and a key reused by a new player starts afresh.
constexpr long long stream_keep_frames = 1;
// Rasters made ahead are uploaded as they are done, up to this many bytes of pixels a frame (an upload
// into the software GL library costs about 1 ms a megabyte), so each CPU copy goes within a frame or two.
constexpr std::size_t ahead_upload_bytes = 8u << 20;

bool draws_natively(SDL_Renderer* renderer, Uint32 format) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
    return std::find(info.texture_formats, info.texture_formats + info.num_texture_formats, format) !=
           info.texture_formats + info.num_texture_formats;
}

std::size_t texture_bytes(int w, int h) {
    return 4u * static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
}

} // namespace

Painter::Painter(SDL_Renderer* renderer, Size size, bool keeps_textures)
    : renderer_(renderer), size_(size), keeps_textures_(keeps_textures) {
    picture_generation_ = pictures::generation();
}

Painter::~Painter() {
    drop_textures();
}

void Painter::drop_textures() {
    for (auto& [s, e] : pictures_)
        SDL_DestroyTexture(e.texture);
    pictures_.clear();
    for (auto& [k, e] : texts_)
        SDL_DestroyTexture(e.texture);
    texts_.clear();
    for (auto& [k, s] : streams_)
        SDL_DestroyTexture(s.texture);
    streams_.clear();
}

void Painter::begin_frame() {
    ++frame_;
    if (picture_generation_ != pictures::generation()) {
        for (auto& [s, e] : pictures_)
            SDL_DestroyTexture(e.texture);
        pictures_.clear();
        picture_generation_ = pictures::generation();
    }
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        const long long keep = it->second.ahead ? pictures::ahead_keep_frames : picture_keep_frames;
        if (frame_ - it->second.used > keep) {
            SDL_DestroyTexture(it->second.texture);
            it = pictures_.erase(it);
        } else {
            ++it;
        }
    }
    drop_idle_pictures();
    if (keeps_textures_) upload_made_ahead();
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (frame_ - it->second.used > text_keep_frames) {
            SDL_DestroyTexture(it->second.texture);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = streams_.begin(); it != streams_.end();) {
        if (frame_ - it->second.used > stream_keep_frames) {
            SDL_DestroyTexture(it->second.texture);
            it = streams_.erase(it);
        } else {
            ++it;
        }
    }
}

bool Painter::keep_for_next_screen(const Picture& picture, int step) {
    const auto it = pictures_.find({&picture, step});
    if (it == pictures_.end()) return false;
    it->second.ahead = true;
    it->second.used = frame_;
    return true;
}

void Painter::drop_idle_pictures() {
    std::vector<decltype(pictures_)::iterator> idle;
    std::size_t bytes = 0;
    // Those made ahead are for a screen about to show, not one left.
    for (auto it = pictures_.begin(); it != pictures_.end(); ++it)
        if (!it->second.ahead && frame_ - it->second.used > idle_frames) {
            idle.push_back(it);
            bytes += texture_bytes(it->second.w, it->second.h);
        }
    if (bytes <= idle_bytes) return;
    std::sort(idle.begin(), idle.end(), [](auto a, auto b) { return a->second.used < b->second.used; });
    for (auto it : idle) {
        if (bytes <= idle_bytes) break;
        bytes -= texture_bytes(it->second.w, it->second.h);
        SDL_DestroyTexture(it->second.texture);
        pictures_.erase(it);
    }
}

void Painter::upload_made_ahead() {
    std::size_t bytes = 0;
    for (const auto& [picture, step] : pictures::made_ahead()) {
        if (bytes >= ahead_upload_bytes) break;
        if (pictures_.count({picture, step})) continue;
        const PictureTexture& t = upload(*picture, step);
        pictures_[{picture, step}].ahead = true;
        bytes += texture_bytes(t.w, t.h);
    }
}

void Painter::clear(Color c) {
    const SDL_Color k = sdl_color(c);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, k.r, k.g, k.b, 255);
    SDL_Rect all{0, 0, size_.w, size_.h};
    SDL_RenderFillRect(renderer_, &all);
}

const Painter::PictureTexture& Painter::texture_of(const Picture& picture, int step) {
    const auto key = std::pair{&picture, step};
    if (auto it = pictures_.find(key); it != pictures_.end()) {
        it->second.used = frame_;
        it->second.ahead = false;
        return it->second;
    }
    if (const PictureTexture* other = stand_in(picture, step)) return *other;
    if (keeps_textures_ && ahead_frame_ != frame_ && !pictures::ready(picture, step)) {
        ahead_frame_ = frame_; // once a frame: its other missing pictures are made while this one is
        prefetch_shown(*this);
    }
    return upload(picture, step);
}

const Painter::PictureTexture& Painter::upload(const Picture& picture, int step) {
    const auto key = std::pair{&picture, step};
    SDL_Surface* s = pictures::raster(picture, step);
    PictureTexture e{SDL_CreateTextureFromSurface(renderer_, s), s->w, s->h, frame_};
    if (e.texture) {
        SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
        if (keeps_textures_) pictures::release(picture, step);
    }
    return pictures_[key] = e;
}

// A picture seen at a new size in the window (a cloud as it grows) is drawn from the texture it has at
// the nearest other size while the new raster is made on a thread, so no frame waits for it.
const Painter::PictureTexture* Painter::stand_in(const Picture& picture, int step) {
    if (!keeps_textures_ || pictures::ready(picture, step)) return nullptr;
    PictureTexture* nearest = nullptr;
    int distance = 0;
    for (auto it = pictures_.lower_bound({&picture, INT_MIN});
         it != pictures_.end() && it->first.first == &picture; ++it) {
        const int d = std::abs(it->first.second - step);
        if (it->second.texture && (!nearest || d < distance || (d == distance && it->first.second > step))) {
            nearest = &it->second;
            distance = d;
        }
    }
    if (!nearest) return nullptr;
    pictures::prefetch(picture, step);
    if (!pictures::prefetching(picture, step)) return nullptr;
    nearest->used = frame_;
    return nearest;
}

void Painter::copy(SDL_Texture* t, int tw, int th, const Affine& m, const Rect& local, UvRect part,
                   Color tint, bool flip_x, bool flip_y) {
    if (!t || tint.a <= 0) return;
    const Placement p = place(m, local);
    if (!visible(p, size_)) return;
    SDL_Rect src{static_cast<int>(std::lround(part.u0 * tw)), static_cast<int>(std::lround(part.v0 * th)), 0,
                 0};
    src.w = static_cast<int>(std::lround(part.u1 * tw)) - src.x;
    src.h = static_cast<int>(std::lround(part.v1 * th)) - src.y;
    if (src.w <= 0 || src.h <= 0) return;
    const SDL_Color k = sdl_color(tint);
    SDL_SetTextureColorMod(t, k.r, k.g, k.b);
    SDL_SetTextureAlphaMod(t, k.a);
    const float angle = std::fmod(p.angle + 360.0f, 360.0f);
    if (angle < 0.01f || angle > 359.99f) {
        int flip = SDL_FLIP_NONE;
        if (flip_x) flip |= SDL_FLIP_HORIZONTAL;
        if (flip_y != p.mirrored) flip |= SDL_FLIP_VERTICAL;
        const SDL_FRect dst{p.x, p.y, p.w, p.h};
        if (flip == SDL_FLIP_NONE)
            SDL_RenderCopyF(renderer_, t, &src, &dst);
        else
            SDL_RenderCopyExF(renderer_, t, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        return;
    }
    // Turned: two textured triangles. The software renderer rotates a copy through temporary surfaces,
    // several times slower, and the corners carried by the map need no angle or mirror of their own.
    float u0 = static_cast<float>(src.x) / tw, u1 = static_cast<float>(src.x + src.w) / tw;
    float v0 = static_cast<float>(src.y) / th, v1 = static_cast<float>(src.y + src.h) / th;
    if (flip_x) std::swap(u0, u1);
    if (flip_y) std::swap(v0, v1);
    const Vec2 q[4] = {m.apply({local.x0, local.y1}), m.apply({local.x1, local.y1}),
                       m.apply({local.x1, local.y0}), m.apply({local.x0, local.y0})};
    const SDL_Vertex v[4] = {{{q[0].x, q[0].y}, k, {u0, v0}},
                             {{q[1].x, q[1].y}, k, {u1, v0}},
                             {{q[2].x, q[2].y}, k, {u1, v1}},
                             {{q[3].x, q[3].y}, k, {u0, v1}}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
    SDL_RenderGeometry(renderer_, t, v, 4, idx, 6);
}

void Painter::draw_picture(const Picture& picture, const Affine& m, const Rect& local, Color tint,
                           bool flip_x, bool flip_y, UvRect part) {
    const Placement whole = place(m, local);
    // Nothing shows at no size (a panel scaled up from 0), and making its pixels would stall the frame.
    if (!(whole.w > 0.01f && whole.h > 0.01f)) return;
    const float pw = whole.w / std::max(1e-6f, part.u1 - part.u0);
    const float ph = whole.h / std::max(1e-6f, part.v1 - part.v0);
    const PictureTexture& t = texture_of(picture, pictures::scale_step(picture, pw, ph, keeps_textures_));
    copy(t.texture, t.w, t.h, m, local, part, tint, flip_x, flip_y);
}

void Painter::draw_picture_radial(const Picture* picture, const Affine& m, const Rect& local, Color tint,
                                  float amount, bool clockwise) {
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount <= 0 || tint.a <= 0) return;
    SDL_Texture* t = nullptr;
    if (picture) {
        const Placement whole = place(m, local);
        if (!(whole.w > 0.01f && whole.h > 0.01f)) return;
        t = texture_of(*picture, pictures::scale_step(*picture, whole.w, whole.h, keeps_textures_)).texture;
        if (!t) return;
    }
    // A fan from the centre: its rim runs along the rectangle's edge, with a vertex at every corner passed,
    // so each triangle lies inside the rectangle.
    const Vec2 c = local.center();
    const float hw = local.width() * 0.5f, hh = local.height() * 0.5f;
    auto rim = [&](float turn) { // turn 0 = 12 o'clock, growing clockwise
        const float a = turn * 2.0f * 3.14159265f;
        const float dx = std::sin(a), dy = std::cos(a);
        const float k = std::min(std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e30f,
                                 std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e30f);
        return Vec2{c.x + dx * k, c.y + dy * k};
    };
    std::vector<float> turns{0};
    const float corner = std::atan2(hw, hh) / (2.0f * 3.14159265f);
    for (float k : {corner, 0.5f - corner, 0.5f + corner, 1.0f - corner})
        if (k < amount) turns.push_back(k);
    turns.push_back(amount);
    const SDL_Color k = sdl_color(tint);
    auto vertex = [&](Vec2 lp) {
        const Vec2 sp = m.apply(lp);
        const float u = (lp.x - local.x0) / local.width(), v = (local.y1 - lp.y) / local.height();
        return SDL_Vertex{{sp.x, sp.y}, k, {u, v}};
    };
    std::vector<SDL_Vertex> verts;
    for (std::size_t i = 0; i + 1 < turns.size(); ++i) {
        Vec2 a = rim(turns[i]), b = rim(turns[i + 1]);
        if (!clockwise) { // mirror the fan about the vertical axis
            a.x = 2 * c.x - a.x;
            b.x = 2 * c.x - b.x;
        }
        verts.push_back(vertex(c));
        verts.push_back(vertex(a));
        verts.push_back(vertex(b));
    }
    if (t) {
        SDL_SetTextureColorMod(t, 255, 255, 255);
        SDL_SetTextureAlphaMod(t, 255);
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer_, t, verts.data(), static_cast<int>(verts.size()), nullptr, 0);
}

void Painter::fill(const Affine& m, const Rect& local, Color c) {
    if (c.a <= 0) return;
    const Placement p = place(m, local);
    if (!visible(p, size_)) return;
    const SDL_Color k = sdl_color(c);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    const float angle = std::fmod(p.angle + 360.0f, 360.0f);
    if (angle < 0.01f || angle > 359.99f) {
        SDL_SetRenderDrawColor(renderer_, k.r, k.g, k.b, k.a);
        const SDL_FRect r{p.x, p.y, p.w, p.h};
        SDL_RenderFillRectF(renderer_, &r);
        return;
    }
    const Vec2 corners[4] = {m.apply({local.x0, local.y0}), m.apply({local.x1, local.y0}),
                             m.apply({local.x1, local.y1}), m.apply({local.x0, local.y1})};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = {{corners[i].x, corners[i].y}, k, {0, 0}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, nullptr, v, 4, idx, 6);
}

Size measure_text(const std::string& text, bool bold, int px, int wrap_px) {
    if (text.empty()) return {0, 0};
    TTF_Font* font = fonts::get(bold, std::max(1, px));
    if (!font) return {0, 0};
    // The font is shared with draw_text, which aligns its lines: centred or right-aligned, the rendered
    // surface spans the whole wrap width, not the text.
    TTF_SetFontWrappedAlign(font, TTF_WRAPPED_ALIGN_LEFT);
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                    static_cast<Uint32>(wrap_px));
    if (!s) return {0, 0};
    const Size out{s->w, s->h};
    SDL_FreeSurface(s);
    return out;
}

void Painter::draw_text(const std::string& text, const TextStyle& style, const Affine& m, const Rect& box,
                        Color c) {
    if (text.empty() || c.a <= 0) return;
    const float sx = m.apply_vector({1, 0}).length(), sy = m.apply_vector({0, 1}).length();
    if (sx <= 0 || sy <= 0) return;
    const int px = std::max(1, static_cast<int>(std::lround(style.size * sy)));
    const int wrap = style.wrap ? std::max(1, static_cast<int>(std::lround(box.width() * sx))) : 0;
    const int align = style.h_align == HAlign::center  ? TTF_WRAPPED_ALIGN_CENTER
                      : style.h_align == HAlign::right ? TTF_WRAPPED_ALIGN_RIGHT
                                                       : TTF_WRAPPED_ALIGN_LEFT;
    std::string key = text;
    key += '\x1f';
    key += std::to_string(px) + ' ' + std::to_string(wrap) + ' ' + std::to_string(align) +
           (style.bold ? "b" : "r");
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        TextEntry e;
        if (TTF_Font* font = fonts::get(style.bold, px)) {
            TTF_SetFontWrappedAlign(font, align);
            if (SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(
                    font, text.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(wrap))) {
                e.texture = SDL_CreateTextureFromSurface(renderer_, s);
                e.w = s->w;
                e.h = s->h;
                SDL_FreeSurface(s);
                if (e.texture) {
                    SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
                    SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
                }
            }
        }
        it = texts_.emplace(key, e).first;
    }
    TextEntry& e = it->second;
    e.used = frame_;
    if (!e.texture) return;
    const float lw = e.w / sx, lh = e.h / sy;
    float x0 = box.x0;
    if (style.h_align == HAlign::center)
        x0 = box.center().x - lw * 0.5f;
    else if (style.h_align == HAlign::right)
        x0 = box.x1 - lw;
    float y1 = box.y1;
    if (style.v_align == VAlign::middle)
        y1 = box.center().y + lh * 0.5f;
    else if (style.v_align == VAlign::bottom)
        y1 = box.y0 + lh;
    copy(e.texture, e.w, e.h, m, Rect{x0, y1 - lh, x0 + lw, y1}, {}, c, false, false);
}

SDL_Texture* Painter::stream_texture(const void* key, int w, int h, bool yuv, std::uint64_t serial,
                                     bool& upload) {
    Stream& s = streams_[key];
    s.used = frame_;
    upload = true;
    if (!s.texture || s.w != w || s.h != h || s.yuv != yuv) {
        if (s.texture) SDL_DestroyTexture(s.texture);
        const Uint32 format = yuv ? SDL_PIXELFORMAT_IYUV : SDL_PIXELFORMAT_RGBA32;
        // A streaming texture keeps a CPU copy of its pixels for locking (a whole video picture), which
        // updates never use; one the backend cannot draw natively is converted through it, so stays.
        const int access = keeps_textures_ && draws_natively(renderer_, format) ? SDL_TEXTUREACCESS_STATIC
                                                                                : SDL_TEXTUREACCESS_STREAMING;
        s.texture = SDL_CreateTexture(renderer_, format, access, w, h);
        s.w = w;
        s.h = h;
        s.yuv = yuv;
        s.serial = 0;
        if (!s.texture) return nullptr;
        SDL_SetTextureBlendMode(s.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(s.texture, SDL_ScaleModeLinear);
    } else if (serial != 0 && serial == s.serial) {
        upload = false;
    }
    s.serial = serial;
    return s.texture;
}

void Painter::draw_stream(SDL_Texture* t, const Rect& dst, float alpha) {
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, channel(alpha));
    const SDL_FRect r{dst.x0, dst.y0, dst.width(), dst.height()};
    SDL_RenderCopyF(renderer_, t, nullptr, &r);
}

void Painter::draw_rgba(const void* key, const std::uint8_t* rgba, int w, int h, const Rect& dst, float alpha,
                        std::uint64_t serial) {
    if (!rgba || w <= 0 || h <= 0 || alpha <= 0) return;
    bool upload = false;
    SDL_Texture* t = stream_texture(key, w, h, false, serial, upload);
    if (!t) return;
    if (upload) SDL_UpdateTexture(t, nullptr, rgba, w * 4);
    draw_stream(t, dst, alpha);
}

void Painter::draw_yuv420(const void* key, const std::uint8_t* const planes[3], const int pitches[3], int w,
                          int h, const Rect& dst, float alpha, std::uint64_t serial) {
    if (!planes[0] || !planes[1] || !planes[2] || w <= 0 || h <= 0 || alpha <= 0) return;
    bool upload = false;
    SDL_Texture* t = stream_texture(key, w, h, true, serial, upload);
    if (!t) return;
    if (upload)
        SDL_UpdateYUVTexture(t, nullptr, planes[0], pitches[0], planes[1], pitches[1], planes[2], pitches[2]);
    draw_stream(t, dst, alpha);
}

} // namespace by::render
