#pragma once
// Plane geometry shared by drawing and hit-testing: sizes in pixels, rectangles in a local frame and the
// affine maps that carry a local frame (y up) onto a target (pixels, y down).
#include "platform/core/value_types.h"

namespace by::render {

struct Size {
    int w = 0, h = 0;
    friend bool operator==(Size, Size) = default;
};

// A rectangle in some local frame, y up.
struct Rect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
    Vec2 center() const { return {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f}; }
    bool contains(Vec2 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

// x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vec2 apply_vector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    friend Affine operator*(const Affine& m, const Affine& n); // m after n
    float determinant() const { return a * d - b * c; }
    // The inverse; a degenerate map (zero scale) inverts to a map that sends everything to the origin.
    Affine inverse() const;
    static Affine translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Affine scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine rotate(float degrees);
};

// Where a local rectangle lands on a y-down target: the rectangle as drawn before rotation, its
// clockwise angle about its own centre and whether the map mirrors it.
struct Placement {
    float x = 0, y = 0, w = 0, h = 0;
    float angle = 0;
    bool mirrored = false;
};
Placement place(const Affine& to_target, const Rect& local);

} // namespace by::render
