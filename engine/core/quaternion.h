// Unit quaternions for rotations, with the helpers game code uses to turn things.
#pragma once

#include <algorithm>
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

// Inline: a crowd's navigation turns every agent with it each frame, and a call would pass the
// quaternion through memory in two halves and read it back whole, which stalls.
inline Quaternion Quaternion::YawTowards(Quaternion from, Vector3 forward, float maxDeg) {
  const float len = std::sqrt(forward.x * forward.x + forward.z * forward.z);
  if (len < 1e-6f) return from;
  if (from.x != 0 || from.z != 0) return RotateTowards(from, LookRotation({forward.x, 0, forward.z}), maxDeg);
  // A yaw b is (0, sin b/2, 0, cos b/2), b measured from +z toward +x; the half angle comes
  // from the direction's cosine and sine without an arc tangent.
  const float c = forward.z / len, s = forward.x / len;
  float w, y;
  if (c > -0.9f) {
    w = std::sqrt((1 + c) * 0.5f);
    y = s / (2 * w);
  } else {
    y = std::copysign(std::sqrt((1 - c) * 0.5f), s);
    w = s / (2 * y);
  }
  const Quaternion to{0, y, 0, w};
  // The turn from `from` to `to` (short way round), as a yaw of its own: (rw, ry).
  // A body's yaw is unit to the last bit more often than not, and dividing by one changes nothing.
  const float m2 = from.y * from.y + from.w * from.w;
  float fy = from.y, fw = from.w;
  if (m2 != 1.0f) {
    const float m = std::sqrt(m2);
    if (m < 1e-12f) return to;
    fy = from.y / m;
    fw = from.w / m;
  }
  float rw = fw * w + fy * y, ry = fw * y - fy * w;
  if (rw < 0) {
    rw = -rw;
    ry = -ry;
  }
  // Within reach (or too small a turn to measure): the target itself, as RotateTowards gives.
  const float half = std::max(0.0f, maxDeg) * mathf::kDeg2Rad * 0.5f;
  if (half >= mathf::kPi * 0.5f) return to;
  // A crowd turns by the same step every frame (its turn rate times a fixed frame), so the
  // step's cosine and sine are kept for the next call.
  struct Step {
    float half = -1, cos = 1, sin = 0;
  };
  thread_local Step step;
  if (step.half != half) step = {half, std::cos(half), std::sin(half)};
  if (rw >= step.cos || ry == 0) return to;
  const float ch = step.cos, sh = std::copysign(step.sin, ry);
  return {0, fy * ch + fw * sh, 0, fw * ch - fy * sh};
}

}  // namespace engine
