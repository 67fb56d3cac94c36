// Colliders into Box2D fixtures: each shape is carried from its object's frame into its body's.
#include "platform/physics/shapes.h"

#include "platform/core/log.h"

#include <algorithm>
#include <cmath>

namespace by::physics {
namespace {

// Box2D's slop in our units.
constexpr float slop = b2_linearSlop / box_units;

// Twice the signed area of triangle abc, positive when it turns counter-clockwise: (0,0), (1,0),
// (0,1) gives 1, and swapping the last two gives -1.
float cross(Vec2 a, Vec2 b, Vec2 c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Shoelace sum over the edges, with the modulo closing the last one. A unit square gives 1
// counter-clockwise and -1 clockwise; make_shapes reads the winding from that sign.
float signed_area(const std::vector<Vec2>& p) {
    float a = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Vec2 u = p[i], v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return a * 0.5f;
}

// Needs counter-clockwise input, since a right turn is what fails it. Three points in a line give
// 0 and pass.
bool is_convex(const std::vector<Vec2>& ccw) {
    for (std::size_t i = 0; i < ccw.size(); ++i)
        if (cross(ccw[i], ccw[(i + 1) % ccw.size()], ccw[(i + 2) % ccw.size()]) < 0) return false;
    return true;
}

// Needs abc counter-clockwise. A point on an edge counts as inside, so triangulate() does not clip
// an ear that another vertex touches.
bool inside_triangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

// Ear clipping of a simple counter-clockwise polygon.
std::vector<std::array<Vec2, 3>> triangulate(std::vector<Vec2> p) {
    std::vector<std::array<Vec2, 3>> out;
    // Upper bound on the rounds. Each round removes one vertex or breaks out, so the loop ends
    // well before it.
    std::size_t guard = p.size() * p.size();
    while (p.size() > 3 && guard-- > 0) {
        bool clipped = false;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const std::size_t ia = (i + p.size() - 1) % p.size(), ic = (i + 1) % p.size();
            const Vec2 a = p[ia], b = p[i], c = p[ic];
            // A reflex or straight corner is not an ear.
            if (cross(a, b, c) <= 0) continue;
            bool empty = true;
            for (std::size_t j = 0; j < p.size() && empty; ++j)
                if (j != ia && j != i && j != ic && inside_triangle(p[j], a, b, c)) empty = false;
            if (!empty) continue;
            // The ear goes out and its tip b leaves the outline, so n points end as n - 2
            // triangles: a pentagon is clipped twice and its last three points make the third.
            out.push_back({a, b, c});
            p.erase(p.begin() + static_cast<long>(i));
            clipped = true;
            break;
        }
        if (!clipped) break; // not a simple polygon: keep what was clipped
    }
    if (p.size() == 3) out.push_back({p[0], p[1], p[2]});
    return out;
}

// Drops points closer than Box2D accepts to the one before.
std::vector<Vec2> distinct(const std::vector<Vec2>& in, bool closed) {
    std::vector<Vec2> out;
    // Squared limit of two slops, compared with squared distances to save the root. Each point is
    // measured against the last one kept, not the last one read, so a run of tiny steps still
    // advances once it adds up.
    const float min2 = 4 * slop * slop;
    for (Vec2 p : in)
        if (out.empty() ||
            (p - out.back()).x * (p - out.back()).x + (p - out.back()).y * (p - out.back()).y > min2)
            out.push_back(p);
    // In a closed outline the last point is also a neighbour of the first, which the loop above
    // does not compare.
    if (closed && out.size() > 2) {
        const Vec2 d = out.front() - out.back();
        if (d.x * d.x + d.y * d.y <= min2) out.pop_back();
    }
    return out;
}

// Carries points from the collider's object through the world into the body's frame. The object
// pointer is borrowed, so a Frame must not outlive the collider's object.
struct Frame {
    const SceneObject* object;
    Vec2 body_pos;
    float body_cos, body_sin;
    // A point of the collider's object frame in the body's frame.
    Vec2 operator()(Vec2 p) const {
        const Vec3 w = object->to_world({p.x, p.y, 0});
        const float dx = w.x - body_pos.x, dy = w.y - body_pos.y;
        // Rotates by the inverse of the body's angle. With the body at (2,0) turned 90 degrees,
        // world point (2,1) has offset (0,1) and lands at (1,0).
        return {body_cos * dx + body_sin * dy, -body_sin * dx + body_cos * dy};
    }
};

// Uses the position and angle stored in the owner, which are those last given to or read from
// Box2D, rather than asking the body's object again.
Frame frame_of(const Collider& c, const Owner& o) {
    const float r = o.rot * deg_to_rad;
    return {&c.object(), o.pos, std::cos(r), std::sin(r)};
}

b2Vec2 b2v(Vec2 v) {
    return to_box(v);
}

} // namespace

// Collects what make_shapes() depends on, plus the trigger flag. Friction, bounce and filter bits
// stay out because update_all() changes them on existing fixtures without a rebuild.
ShapeKey shape_key(const Collider& c, const SceneObject* owner_object) {
    ShapeKey k;
    const SceneObject& o = c.object();
    const Vec3 s = o.world_scale();
    k.values[0] = s.x;
    k.values[1] = s.y;
    k.values[2] = c.offset.x;
    k.values[3] = c.offset.y;
    k.values[4] = c.is_trigger ? 1.0f : 0.0f;
    if (&o != owner_object && owner_object) {
        // Where the collider sits on its body: a child moved under its body rebuilds its shape.
        const Vec3 p = o.position(), q = owner_object->position();
        k.values[5] = p.x - q.x;
        k.values[6] = p.y - q.y;
        k.values[7] = o.rotation() - owner_object->rotation();
    }
    if (auto* b = dynamic_cast<const BoxCollider*>(&c)) {
        k.kind = 1;
        k.values[8] = b->size.x;
        k.values[9] = b->size.y;
    } else if (auto* ci = dynamic_cast<const CircleCollider*>(&c)) {
        k.kind = 2;
        k.values[8] = ci->radius;
    } else if (auto* p = dynamic_cast<const PolygonCollider*>(&c)) {
        k.kind = 3;
        k.points = p->points;
    } else if (auto* e = dynamic_cast<const EdgeCollider*>(&c)) {
        k.kind = 4;
        k.values[8] = e->loop ? 1.0f : 0.0f;
        k.points = e->points;
    }
    return k;
}

// Mirrors shape_key() slot by slot, so a field added to one must be added to the other; otherwise
// a change goes unnoticed or the shape is rebuilt at each check.
bool same_shape(const Collider& c, const SceneObject* owner_object, const ShapeKey& k) {
    const SceneObject& o = c.object();
    const Vec3 s = o.world_scale();
    // Compared as the key's own == compares (a NaN never equals itself, so it rebuilds as before).
    if (!(s.x == k.values[0] && s.y == k.values[1] && c.offset.x == k.values[2] &&
          c.offset.y == k.values[3] && (c.is_trigger ? 1.0f : 0.0f) == k.values[4]))
        return false;
    if (&o != owner_object && owner_object) {
        const Vec3 p = o.position(), q = owner_object->position();
        if (!(p.x - q.x == k.values[5] && p.y - q.y == k.values[6] &&
              o.rotation() - owner_object->rotation() == k.values[7]))
            return false;
    } else if (!(k.values[5] == 0 && k.values[6] == 0 && k.values[7] == 0)) {
        // The collider sits on its own object now, but the key holds an offset from a body
        // elsewhere.
        return false;
    }
    // A collider's kind never changes, so the key's tells which it is.
    switch (k.kind) {
    case 1: {
        const auto& b = static_cast<const BoxCollider&>(c);
        return b.size.x == k.values[8] && b.size.y == k.values[9];
    }
    case 2:
        // Circles leave slot 9 unwritten, so it is compared with zero as a full key comparison
        // would.
        return static_cast<const CircleCollider&>(c).radius == k.values[8] && k.values[9] == 0;
    case 3:
        return static_cast<const PolygonCollider&>(c).points == k.points;
    case 4: {
        const auto& e = static_cast<const EdgeCollider&>(c);
        return (e.loop ? 1.0f : 0.0f) == k.values[8] && e.points == k.points;
    }
    // A kind without its own case pays for building a whole key.
    default:
        return shape_key(c, owner_object) == k;
    }
}

// Box and polygon colliders share the polygon path, circles give one shape, and edges give one
// shape per segment. Results are in Box2D units, while the checks on the way are made in the
// program's own units.
std::vector<std::unique_ptr<b2Shape>> make_shapes(const Collider& c, const Owner& owner) {
    std::vector<std::unique_ptr<b2Shape>> out;
    const Frame to_body = frame_of(c, owner);
    const auto polygon = [&](const std::vector<Vec2>& local) {
        std::vector<Vec2> pts;
        // The offset is added before the transform, so it turns and scales with the object.
        for (Vec2 p : local)
            pts.push_back(to_body(p + c.offset));
        // Near-duplicates go first, because the point count, the convexity test and the vertex
        // limit below must see the outline that Box2D will get.
        pts = distinct(pts, true);
        if (pts.size() < 3 || std::fabs(signed_area(pts)) < slop * slop) return;
        // An outline listed clockwise, or mirrored by a negative scale on one axis, is turned
        // round, since is_convex() and triangulate() expect counter-clockwise points.
        if (signed_area(pts) < 0) std::reverse(pts.begin(), pts.end());
        // The caller must keep n within b2_maxPolygonVertices, the size of the local array: one
        // call checks it and the other passes 3.
        auto add = [&](const Vec2* v, int n) {
            b2Vec2 verts[b2_maxPolygonVertices];
            for (int i = 0; i < n; ++i)
                verts[i] = b2v(v[i]);
            auto shape = std::make_unique<b2PolygonShape>();
            shape->Set(verts, n);
            out.push_back(std::move(shape));
        };
        if (pts.size() <= static_cast<std::size_t>(b2_maxPolygonVertices) && is_convex(pts)) {
            add(pts.data(), static_cast<int>(pts.size()));
            return;
        }
        // Too many points or a concave outline becomes several triangles. cross() is twice the
        // area, so the limit of 2 * slop * slop matches the area limit used above; slivers are
        // dropped.
        for (auto& t : triangulate(pts))
            if (std::fabs(cross(t[0], t[1], t[2])) > 2 * slop * slop) add(t.data(), 3);
    };

    if (auto* b = dynamic_cast<const BoxCollider*>(&c)) {
        const float hx = b->size.x * 0.5f, hy = b->size.y * 0.5f;
        polygon({{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}});
    } else if (auto* ci = dynamic_cast<const CircleCollider*>(&c)) {
        const Vec3 s = c.object().world_scale();
        // A circle cannot become an ellipse, so the larger axis scale wins: radius 2 under scale
        // (1, -3) gives 6.
        const float r = ci->radius * std::max(std::fabs(s.x), std::fabs(s.y));
        if (r <= 0) return out;
        auto shape = std::make_unique<b2CircleShape>();
        shape->m_p = b2v(to_body(c.offset));
        shape->m_radius = r * box_units;
        out.push_back(std::move(shape));
    } else if (auto* p = dynamic_cast<const PolygonCollider*>(&c)) {
        polygon(p->points);
    } else if (auto* e = dynamic_cast<const EdgeCollider*>(&c)) {
        std::vector<Vec2> pts;
        for (Vec2 q : e->points)
            pts.push_back(to_body(q + c.offset));
        pts = distinct(pts, e->loop);
        // Repeating the first point closes the loop: four points become five and give four
        // segments. Two points are left alone, as closing them would lay a second segment over the
        // first.
        if (e->loop && pts.size() > 2) pts.push_back(pts.front());
        // Separate two-sided segments: ground holds from either side, as an author drawing it expects.
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            auto shape = std::make_unique<b2EdgeShape>();
            shape->SetTwoSided(b2v(pts[i]), b2v(pts[i + 1]));
            out.push_back(std::move(shape));
        }
    }
    return out;
}

} // namespace by::physics
