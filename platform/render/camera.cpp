/*
 * Maps world to pixels and back through one affine. half_height() picks the visible half height
 * for either projection, view() turns it into pixels per unit, and both point conversions use that
 * view at the output size.
 */
#include "platform/render/camera.h"

#include "platform/core/registry.h"

#include "platform/render/render.h"

#include <algorithm>
#include <cmath>

namespace by::render {
namespace {
constexpr float plane_fallback_distance = 10;
}

float Camera::aspect() const {
    const Size s = output_size();
    return s.h > 0 ? static_cast<float>(s.w) / static_cast<float>(s.h) : 1.0f;
}

float Camera::half_height() const {
    // The larger half height wins. With a fit_width of 10 on 1080×1920 the aspect is 0.5625 and
    // the width needs 5 / 0.5625 = 8.89, which beats an orthographic_size of 5.
    if (orthographic) return std::max(orthographic_size, fit_width * 0.5f / std::max(1e-6f, aspect()));
    float distance = std::fabs(object().position().z);
    if (distance < 1e-4f) distance = plane_fallback_distance;
    return distance * std::tan(std::clamp(field_of_view, 0.01f, 179.0f) * 0.5f * deg_to_rad);
}

Affine Camera::view(Size target) const {
    // The floor keeps the scale finite when the half height is zero. Half height 5 on a target
    // 1920 high gives 192 pixels a unit; y is negated because pixels grow downwards.
    const float hh = std::max(1e-6f, std::fabs(half_height()));
    const float ppu = static_cast<float>(target.h) / (2 * hh);
    const Vec3 p = object().position();
    return {ppu, 0, 0, -ppu, target.w * 0.5f - p.x * ppu, target.h * 0.5f + p.y * ppu};
}

Vec3 Camera::screen_to_world(Vec2 px) const {
    // A finger dragged off the screen goes on counting, but not to absurd (or non-finite) positions.
    const Size out = output_size();
    const auto near = [](float v, int side) {
        const float reach = 100.0f * static_cast<float>(side);
        // The negated test is also true for NaN, which std::min alone would not reliably catch.
        if (!(v > -reach)) return -reach;
        return std::min(v, reach);
    };
    const Vec2 w = view(out).inverse().apply({near(px.x, out.w), near(px.y, out.h)});
    return {w.x, w.y, 0};
}

Vec2 Camera::world_to_screen(Vec3 world) const {
    return view(output_size()).apply(world.xy());
}

bool Camera::draws_layer(const std::string& layer) const {
    return layers.empty() || std::find(layers.begin(), layers.end(), layer) != layers.end();
}

void Camera::describe_state(nlohmann::ordered_json& out) const {
    out["size"] = orthographic_size;
}

void Camera::describe(Describer<Camera>& d) {
    d.field("orthographic", &Camera::orthographic)
        .field("orthographic_size", &Camera::orthographic_size)
        .field("field_of_view", &Camera::field_of_view)
        .field("depth", &Camera::depth)
        .field("background", &Camera::background)
        .field("clear", &Camera::clear)
        .field("layers", &Camera::layers)
        .field("fit_width", &Camera::fit_width);
}

} // namespace by::render
