/*
 * Turns a sprite's settings into its place in the world. The drawn size and pivot give a rectangle
 * in the object's frame, the object's transform carries that to the world, and the box around the
 * four carried corners is the bounds. Everything is worked out afresh on each call, so a moved
 * object needs no update step.
 */
#include "platform/render/sprite.h"

#include "platform/core/registry.h"

#include "platform/render/pictures.h"

#include <algorithm>

namespace by::render {

bool Bounds::contains(Vec2 p) const {
    const Vec2 lo = min(), hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y;
}

Affine world_affine(const SceneObject& o) {
    // Carries the origin and two unit points and takes differences, which leaves the axes without
    // the position. An object at (3, 2) scaled by 2 and not rotated gives {2, 0, 0, 2, 3, 2}.
    const Vec3 origin = o.to_world({0, 0, 0});
    const Vec3 ex = o.to_world({1, 0, 0}) - origin;
    const Vec3 ey = o.to_world({0, 1, 0}) - origin;
    return {ex.x, ex.y, ey.x, ey.y, origin.x, origin.y};
}

std::string layer_of(const SceneObject& o) {
    if (auto* s = o.get<Sprite>()) return s->layer;
    return "Default";
}

Vec2 Sprite::drawn_size() const {
    // One nonzero side is enough to override the picture, so (2, 0) is used as it stands, with no
    // height.
    if (size.x != 0 || size.y != 0) return size;
    if (picture.empty()) return {};
    const Picture& p = pictures::get(picture);
    return {p.width / pixels_per_unit, p.height / pixels_per_unit};
}

Rect Sprite::local_rect() const {
    const Vec2 s = drawn_size();
    // A size of 2 by 4 with pivot (0.5, 0) spans x -1..1 and y 0..4.
    return {-pivot.x * s.x, -pivot.y * s.y, (1 - pivot.x) * s.x, (1 - pivot.y) * s.y};
}

Affine Sprite::world_transform() const {
    const Affine m = world_affine(object());
    return turn == 0 ? m : m * Affine::rotate(turn);
}

Bounds Sprite::world_bounds() const {
    const Rect r = local_rect();
    const Affine m = world_transform();
    // Under rotation any corner can be the outermost, so all four are carried.
    const Vec2 corners[4] = {m.apply({r.x0, r.y0}), m.apply({r.x1, r.y0}), m.apply({r.x1, r.y1}),
                             m.apply({r.x0, r.y1})};
    Vec2 lo = corners[0], hi = corners[0];
    for (const Vec2& c : corners) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
    }
    return {(lo + hi) * 0.5f, hi - lo};
}

void Sprite::describe_state(nlohmann::ordered_json& out) const {
    out["color"] = {color.r, color.g, color.b, color.a};
}

void Sprite::describe(Describer<Sprite>& d) {
    d.field("picture", &Sprite::picture)
        .field("color", &Sprite::color)
        .field("material_color", &Sprite::material_color)
        .field("flip_x", &Sprite::flip_x)
        .field("flip_y", &Sprite::flip_y)
        .field("order", &Sprite::order)
        .field("size", &Sprite::size)
        .field("pivot", &Sprite::pivot)
        .field("layer", &Sprite::layer)
        .field("over_overlays", &Sprite::over_overlays)
        .op("set_picture", &Sprite::set_picture);
}

} // namespace by::render
