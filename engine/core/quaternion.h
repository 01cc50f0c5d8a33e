// Unit quaternions for rotations, with the helpers game code uses to turn things.
#pragma once

#include <cmath>

#include "engine/core/mathf.h"
#include "engine/core/vector.h"

namespace engine {

struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion identity() { return {}; }
  /// Rotation by Euler angles in degrees, applied z, then x, then y.
  static Quaternion Euler(float xDeg, float yDeg, float zDeg);
  static Quaternion Euler(Vector3 deg) { return Euler(deg.x, deg.y, deg.z); }
  static Quaternion AngleAxis(float deg, Vector3 axis);
  /// Rotation whose forward (+z) is `forward` and whose up is as close to `up` as possible.
  /// A zero forward gives the identity.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
  /// Normalised linear interpolation; t clamped to 0..1; takes the short way round.
  static Quaternion Lerp(Quaternion a, Quaternion b, float t) {
    t = mathf::Clamp01(t);
    if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .normalized();
  }
  /// Spherical interpolation; t clamped to 0..1.
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  /// Turns `from` toward `to` by at most maxDeg degrees.
  static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDeg);
  /// RotateTowards(from, LookRotation(forward), maxDeg) for a level `forward` (its y is
  /// ignored), worked out about the vertical axis alone when `from` holds only a yaw, as a body
  /// that turns on the ground does: no matrix, no arc cosine, no sines of the whole turn. Equal
  /// to the general turn within float rounding; a zero forward leaves `from` as it is.
  static Quaternion YawTowards(Quaternion from, Vector3 forward, float maxDeg);
  /// Angle in degrees between two rotations.
  static float Angle(Quaternion a, Quaternion b);
  static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  static Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }

  /// Euler angles in degrees, each in 0..360.
  Vector3 eulerAngles() const;
  Quaternion normalized() const {
    const float sq = x * x + y * y + z * z + w * w;
    // Already unit to the last bit, as most rotations handed on are: dividing by the square
    // root of one would change nothing.
    if (sq == 1.0f) return *this;
    const float m = std::sqrt(sq);
    if (m < 1e-12f) return identity();
    return {x / m, y / m, z / m, w / m};
  }

  // Inline, with normalized() and Lerp(): transforms, renderers and a crowd's turns run these
  // in every frame's hottest loops, where a call would pass the quaternion through memory.
  Quaternion operator*(Quaternion o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  Vector3 operator*(Vector3 v) const {
    const Vector3 u{x, y, z};
    const Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * w + Vector3::Cross(u, t);
  }
  bool operator==(const Quaternion&) const = default;
};

}  // namespace engine
