/*
 * Supplies plain value types and inline arithmetic for vectors, colours and 2D transforms.
 * Operations return new values and leave their inputs alone, nothing is clamped, and equality is
 * exact float comparison. Affine2 values are combined by multiplication, with the right-hand one
 * applied first.
 */
#pragma once
// Small value types for positions, sizes and colours on the canvas.

#include <cmath>

namespace engine {

struct Vec2 {
  float x = 0, y = 0;
  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  // Multiplies component by component, as a scale does; it is not a dot product.
  friend Vec2 operator*(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
  friend bool operator==(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend Vec3 operator*(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  friend bool operator==(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
  Vec2 xy() const { return {x, y}; }
};

// t is not clamped: Lerp(10, 20, 1.5) gives 25.
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline Vec2 Lerp(Vec2 a, Vec2 b, float t) { return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t)}; }
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)}; }
inline float Distance(Vec3 a, Vec3 b) {
  Vec3 d = a - b;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// Straight (not premultiplied) RGBA, each 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  static Color White() { return {1, 1, 1, 1}; }
  static Color Black() { return {0, 0, 0, 1}; }
  static Color Clear() { return {0, 0, 0, 0}; }
  static Color Red() { return {1, 0, 0, 1}; }
  static Color Green() { return {0, 1, 0, 1}; }
  static Color Blue() { return {0, 0, 1, 1}; }
  static Color Yellow() { return {1, 0.92f, 0.016f, 1}; }
  static Color Gray() { return {0.5f, 0.5f, 0.5f, 1}; }
  // 51 becomes 0.2 and 255 becomes 1; values outside 0..255 pass through unclamped.
  static Color Rgb8(int r, int g, int b, int a = 255) { return {r / 255.f, g / 255.f, b / 255.f, a / 255.f}; }
  Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  friend Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
  friend bool operator==(Color x, Color y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }
};

// Mixes colour and alpha separately, so halfway from White() to Clear() is (0.5, 0.5, 0.5, 0.5), a
// grey; end at WithAlpha(0) to fade without darkening.
inline Color Lerp(Color a, Color b, float t) {
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static Affine2 Translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  static Affine2 Scale(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
  // With 90 degrees, (1, 0) goes to (0, 1), up to rounding.
  static Affine2 RotateDegrees(float degrees) {
    float r = degrees * 3.14159265358979f / 180.f;
    float cs = std::cos(r), sn = std::sin(r);
    return {cs, sn, -sn, cs, 0, 0};
  }
  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // Leaves out tx and ty, for directions and offsets that must not shift.
  Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  Affine2 Inverse() const {
    float det = a * d - b * c;
    // A transform that flattens the plane has no inverse; the identity is returned instead.
    if (det == 0) return {};
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The offset is the old one run through the inverted matrix and negated: scale 2 with tx 10
    // gives scale 0.5 with tx -5, taking 14 back to 2.
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }
  // (this * o)(p) == this(o(p))
  friend Affine2 operator*(const Affine2& m, const Affine2& o) {
    // Order matters: Translate({10, 0}) * Scale({2, 2}) takes (1, 1) to (12, 2), while the reverse
    // order gives (22, 2).
    return {m.a * o.a + m.c * o.b, m.b * o.a + m.d * o.b, m.a * o.c + m.c * o.d,
            m.b * o.c + m.d * o.d, m.a * o.tx + m.c * o.ty + m.tx, m.b * o.tx + m.d * o.ty + m.ty};
  }
};

}  // namespace engine
