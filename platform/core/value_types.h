/*
 * Plain values with component-wise arithmetic, passed and returned by copy, plus a saturating
 * counter step and linear blending.
 */
#pragma once
// Small value types shared by every module: vectors in world units, colours in 0..1.
#include <cmath>
#include <cstdint>

namespace by {

// A stored counter moved by `by`, stopping at the ends of its 32 bits instead of wrapping round.
inline std::int32_t add_saturated(std::int32_t value, std::int32_t by) {
    // Summed in 64 bits, where two 32-bit values cannot overflow: 2147483647 + 1 gives 2147483648,
    // which is over the limit and comes back as 2147483647.
    const std::int64_t sum = static_cast<std::int64_t>(value) + by;
    if (sum > INT32_MAX) return INT32_MAX;
    if (sum < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(sum);
}

struct Vec2 {
    float x = 0, y = 0;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    // Exact comparison with no tolerance, so results of different calculations may differ in the
    // last bit.
    friend bool operator==(Vec2 a, Vec2 b) = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vec3 a, Vec3 b) = default;
    Vec2 xy() const { return {x, y}; }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
};

// Defaults to opaque white.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(Color p, Color q) = default;
};

// `t` is not clamped: lerp(2, 4, 0.5) is 3 and lerp(2, 4, 1.5) is 5, past `b`. The vector and
// colour forms inherit this.
inline float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
inline Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return {lerp(a.x, b.x, t), lerp(a.y, b.y, t), lerp(a.z, b.z, t)};
}
inline Color lerp(Color a, Color b, float t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

// Multiply degrees by this before calling sin or cos: 90 becomes about 1.5708.
constexpr float deg_to_rad = 3.14159265358979323846f / 180.0f;

} // namespace by
