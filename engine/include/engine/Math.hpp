/*
 * Small float value types for points, colours and rectangles, with the inline arithmetic on them.
 * No function keeps state, so calls may come in any order. The blends build on each other: the
 * Vec3 Lerp runs the float one per axis, which pins t through Clamp01.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

struct Vec2 {
    float x = 0, y = 0;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    // Exact per-field comparison with no tolerance, so results of different arithmetic may compare
    // unequal.
    friend bool operator==(Vec2 a, Vec2 b) = default;
    float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vec3 a, Vec3 b) = default;
    static Vec3 One() { return {1, 1, 1}; }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(Color a, Color b) = default;
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(Rect a, Rect b) = default;
};

namespace Mathf {
inline float Clamp(float v, float lo, float hi) {
    // The upper bound is applied last, so hi wins if lo is greater than hi.
    return std::min(std::max(v, lo), hi);
}
inline float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
    // t may leave 0..1 and extrapolates: from 10 to 20 at 1.5 gives 25, where Lerp stops at 20.
    return a + (b - a) * t;
}
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)};
}
// Straight distance in the game plane; z is drawing depth only.
inline float PlanarDistance(Vec3 a, Vec3 b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}
// Saves the square root; compare it with a squared range, 25 for a reach of 5.
inline float PlanarDistanceSq(Vec3 a, Vec3 b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}
// Whether `p` lies inside the polygon (even-odd rule); a point on an edge may fall either way.
inline bool InsidePolygon(const std::vector<Vec2>& polygon, Vec2 p) {
    bool inside = false;
    // j trails i and starts at the last vertex, so the closing edge is tested too; an empty
    // polygon never enters the loop and gives false.
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Vec2 a = polygon[i], b = polygon[j];
        // Only edges that straddle p.y pass the first test, which also keeps the divisor from
        // being zero. Each crossing to the right of p flips the result: in a square from 0 to 2,
        // point (1, 1) crosses only the side at x = 2, so it is inside.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}
}  // namespace Mathf

}  // namespace engine
