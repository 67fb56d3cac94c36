// The liquid's look: each spawner's particles summed into one smooth field and cut at a level, so that
// nearby particles merge into one surface. The field is built at a resolution set by the particles' size on
// screen and drawn scaled up: a few cells across a particle's blob keeps the edge smooth and the cost low.
#include "platform/physics/liquid_draw.h"

#include "platform/physics/liquid.h"

#include "platform/render/sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

namespace by::physics {
namespace {

constexpr float level = 0.5f; // where the surface lies in the field
constexpr float softness = 0.15f;

struct Canvas {
    int w = 0, h = 0;
    std::vector<float> field;
    std::vector<std::uint8_t> rgba;
};

std::map<const LiquidSpawner*, Canvas>& canvases() {
    static std::map<const LiquidSpawner*, Canvas> c;
    return c;
}

std::uint8_t channel(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

void draw_spawner(const LiquidSpawner& s, const render::Camera& cam, render::Painter& painter) {
    const render::Size size = painter.size();
    const render::Affine view = cam.view(size);
    const float px_per_unit = std::hypot(view.a, view.b);
    const float radius_px = s.particle_radius * s.blob_scale * px_per_unit;
    if (radius_px <= 0) return;
    const int cell = std::clamp(static_cast<int>(radius_px / 4), 1, 4); // screen pixels per field cell
    Canvas& cv = canvases()[&s];
    const int w = (size.w + cell - 1) / cell, h = (size.h + cell - 1) / cell;
    if (cv.w != w || cv.h != h) {
        cv.w = w;
        cv.h = h;
        cv.field.assign(static_cast<std::size_t>(w) * h, 0);
        cv.rgba.assign(static_cast<std::size_t>(w) * h * 4, 0);
    }
    std::fill(cv.field.begin(), cv.field.end(), 0.0f);
    const float rc = radius_px / cell, rc2 = rc * rc;
    int drawn = 0, x_lo = w, x_hi = -1, y_lo = h, y_hi = -1;
    for (const auto& hp : s.particles()) {
        const SceneObject* o = hp.get();
        if (!o || !o->active_in_scene()) continue;
        const LiquidParticle* p = o->get<LiquidParticle>();
        if (!p || !p->is_active || !p->enabled()) continue;
        if (++drawn > s.max_particles) break;
        const Vec2 at = view.apply(o->position().xy());
        const float cx = at.x / cell, cy = at.y / cell;
        const int x0 = std::max(0, static_cast<int>(cx - rc)),
                  x1 = std::min(w - 1, static_cast<int>(cx + rc));
        const int y0 = std::max(0, static_cast<int>(cy - rc)),
                  y1 = std::min(h - 1, static_cast<int>(cy + rc));
        for (int y = y0; y <= y1; ++y) {
            const float dy = y + 0.5f - cy;
            float* row = &cv.field[static_cast<std::size_t>(y) * w];
            for (int x = x0; x <= x1; ++x) {
                const float dx = x + 0.5f - cx, d2 = dx * dx + dy * dy;
                if (d2 >= rc2) continue;
                const float k = 1 - d2 / rc2;
                row[x] += k * k;
            }
        }
        x_lo = std::min(x_lo, x0);
        x_hi = std::max(x_hi, x1);
        y_lo = std::min(y_lo, y0);
        y_hi = std::max(y_hi, y1);
    }
    if (x_hi < 0) return;
    const Color c = s.color;
    // A lighter core reads as depth; the rim keeps the content's colour.
    const Color core{c.r + (1 - c.r) * 0.25f, c.g + (1 - c.g) * 0.25f, c.b + (1 - c.b) * 0.25f, c.a};
    std::fill(cv.rgba.begin(), cv.rgba.end(), 0);
    for (int y = y_lo; y <= y_hi; ++y)
        for (int x = x_lo; x <= x_hi; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            const float f = cv.field[i];
            if (f <= level - softness) continue;
            const float a = std::clamp((f - (level - softness)) / (2 * softness), 0.0f, 1.0f);
            const float depth = std::clamp((f - level) / 1.5f, 0.0f, 1.0f);
            std::uint8_t* px = &cv.rgba[i * 4];
            px[0] = channel(lerp(c.r, core.r, depth));
            px[1] = channel(lerp(c.g, core.g, depth));
            px[2] = channel(lerp(c.b, core.b, depth));
            px[3] = channel(a * c.a);
        }
    painter.draw_rgba(&s, cv.rgba.data(), w, h,
                      {0, 0, static_cast<float>(w * cell), static_cast<float>(h * cell)}, 1.0f);
}

} // namespace

void draw_liquid(const render::Camera& cam, render::Painter& painter) {
    for (const auto& h : live_spawners())
        if (const LiquidSpawner* s = h.get(); s && cam.draws_layer(render::layer_of(s->object())))
            draw_spawner(*s, cam, painter);
}

void forget_liquid_canvas(const LiquidSpawner& s) {
    canvases().erase(&s);
}

} // namespace by::physics
