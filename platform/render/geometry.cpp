/*
 * Affine arithmetic for drawing: composing, inverting and rotating maps, and splitting a map into
 * an upright box, an angle and a mirror flag.
 */
#include "platform/render/geometry.h"

#include <cmath>

namespace by::render {

// The right operand applies first: view * world takes a local point to the world, then to pixels.
Affine operator*(const Affine& m, const Affine& n) {
    return {m.a * n.a + m.c * n.b, m.b * n.a + m.d * n.b,          m.a * n.c + m.c * n.d,
            m.b * n.c + m.d * n.d, m.a * n.tx + m.c * n.ty + m.tx, m.b * n.tx + m.d * n.ty + m.ty};
}

Affine Affine::inverse() const {
    const float det = determinant();
    // A map that flattens the plane has no inverse; the zero map returned sends every point to the
    // origin.
    if (std::fabs(det) < 1e-12f) return {0, 0, 0, 0, 0, 0};
    const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Affine Affine::rotate(float degrees) {
    const float r = degrees * deg_to_rad;
    const float c = std::cos(r), s = std::sin(r);
    return {c, s, -s, c, 0, 0};
}

// The box is unrotated and shares its centre with the mapped rectangle, so the angle turns about
// that centre.
Placement place(const Affine& m, const Rect& local) {
    const Vec2 centre = m.apply(local.center());
    const Vec2 ex = m.apply_vector({1, 0});
    const Vec2 ey = m.apply_vector({0, 1});
    Placement p;
    p.w = local.width() * ex.length();
    p.h = local.height() * ey.length();
    p.x = centre.x - p.w * 0.5f;
    p.y = centre.y - p.h * 0.5f;
    p.angle = std::atan2(ex.y, ex.x) / deg_to_rad;
    // On a y-down target an unmirrored frame sends local +y against the clockwise normal of local +x.
    p.mirrored = (ey.x * -ex.y + ey.y * ex.x) > 0;
    return p;
}

} // namespace by::render
