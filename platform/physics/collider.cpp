/*
 * Answers whether a world point lies in a shape and where the shape's centre is, from the
 * components' own fields and without asking Box2D. Boxes and polygons bring the point into the
 * object's frame first, while circles are tested in world space. Enabling or disabling a collider
 * reports a changed structure to the world; destroying it goes through a separate call.
 */
#include "platform/physics/collider.h"

#include "platform/core/registry.h"

#include "platform/physics/world.h"

#include <algorithm>
#include <cmath>

namespace by::physics {

Vec2 Collider::to_local(Vec2 world_point) const {
    const Vec3 l = object().to_local({world_point.x, world_point.y, object().position().z});
    // The offset is in unscaled object units, so it comes off after the transform: for an
    // unrotated object at (10, 0) with scale 2 and offset (1, 0), world (12, 0) becomes (1, 0),
    // then (0, 0).
    return Vec2{l.x, l.y} - offset;
}

Vec2 Collider::world_center() const {
    const Vec2 c = local_center();
    return object().to_world({c.x, c.y, 0}).xy();
}

void Collider::on_enable() {
    if (World* w = current_world()) w->structure_changed(object());
}
void Collider::on_disable() {
    if (World* w = current_world()) w->structure_changed(object());
}
void Collider::on_destroy() {
    if (World* w = current_world()) w->collider_destroyed(*this);
}

void Collider::describe_state(nlohmann::ordered_json& out) const {
    out["trigger"] = is_trigger;
}

bool BoxCollider::contains(Vec2 p) const {
    const Vec2 l = to_local(p);
    return std::fabs(l.x) <= size.x * 0.5f && std::fabs(l.y) <= size.y * 0.5f;
}

void BoxCollider::describe(Describer<BoxCollider>& d) {
    describe_common(d);
    d.field("size", &BoxCollider::size);
}

bool CircleCollider::contains(Vec2 p) const {
    // The radius scales with the larger of the object's scales, as the simulated circle does.
    const Vec3 s = object().world_scale();
    // Absolute values keep a mirrored object's circle the right size: radius 0.5 at scale (2, -3)
    // gives k = 3 and a squared limit of 2.25.
    const float k = std::max(std::fabs(s.x), std::fabs(s.y));
    const Vec3 c3 = object().to_world({offset.x, offset.y, 0});
    const float dx = p.x - c3.x, dy = p.y - c3.y;
    return dx * dx + dy * dy <= radius * radius * k * k;
}

void CircleCollider::describe(Describer<CircleCollider>& d) {
    describe_common(d);
    d.field("radius", &CircleCollider::radius);
}

bool PolygonCollider::contains(Vec2 p) const {
    const Vec2 l = to_local(p);
    bool in = false;
    // Even-odd rule: each edge crossed on the way towards +x flips the answer. With no points the
    // loop does not run and the result is false.
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const Vec2 a = points[i], b = points[j];
        // The first test passes only when the ends differ in y, so the division is never by zero.
        // In a square from (0, 0) to (2, 2), point (1, 1) crosses only the side at x = 2 and is
        // inside.
        if ((a.y > l.y) != (b.y > l.y) && l.x < (b.x - a.x) * (l.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

Vec2 PolygonCollider::local_center() const {
    if (points.empty()) return offset;
    Vec2 sum;
    for (Vec2 q : points)
        sum = sum + q;
    // The mean of the corners, not the centre of area: closely spaced points pull it towards them.
    return offset + sum * (1.0f / static_cast<float>(points.size()));
}

void PolygonCollider::describe(Describer<PolygonCollider>& d) {
    describe_common(d);
    d.field("points", &PolygonCollider::points);
}

Vec2 EdgeCollider::local_center() const {
    if (points.empty()) return offset;
    Vec2 sum;
    for (Vec2 q : points)
        sum = sum + q;
    return offset + sum * (1.0f / static_cast<float>(points.size()));
}

void EdgeCollider::describe(Describer<EdgeCollider>& d) {
    describe_common(d);
    d.field("points", &EdgeCollider::points).field("loop", &EdgeCollider::loop);
}

} // namespace by::physics
