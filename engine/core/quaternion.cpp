/*
 * Builds, blends and takes apart rotations held as unit quaternions. Angles come in and go out in
 * degrees, while the trigonometry works on radians and often on half the turn. RotateTowards
 * combines Angle and Slerp, and Slerp hands nearly equal rotations to Lerp. A quaternion and its
 * negation are the same rotation, so the blending and measuring code has to allow for either sign.
 */
#include "engine/core/quaternion.h"

#include <algorithm>
#include <cmath>

#include "engine/core/mathf.h"

namespace engine {

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
  // Same convention as the usual left-handed engines: roll about z, then pitch about x,
  // then yaw about y, so q = qy * qx * qz.
  const Quaternion qx = AngleAxis(xDeg, {1, 0, 0});
  const Quaternion qy = AngleAxis(yDeg, {0, 1, 0});
  const Quaternion qz = AngleAxis(zDeg, {0, 0, 1});
  return qy * qx * qz;
}

Quaternion Quaternion::AngleAxis(float deg, Vector3 axis) {
  const Vector3 n = axis.normalized();
  if (n.sqrMagnitude() < 1e-12f) return identity();
  // A quaternion stores half the turn: 90 degrees about y gives sin 45 and cos 45, so (0, 0.707,
  // 0, 0.707).
  const float half = deg * mathf::kDeg2Rad * 0.5f;
  const float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.normalized();
  if (f.sqrMagnitude() < 1e-12f) return identity();
  Vector3 r = Vector3::Cross(up, f);
  if (r.sqrMagnitude() < 1e-12f) {
    // forward is parallel to up: pick any right axis perpendicular to forward.
    r = Vector3::Cross(std::fabs(f.x) < 0.9f ? Vector3{1, 0, 0} : Vector3{0, 0, 1}, f);
  }
  // The cross product is shorter than one unless up is perpendicular to forward. Once r is unit
  // length, u needs no normalising.
  r = r.normalized();
  const Vector3 u = Vector3::Cross(f, r);
  // Columns of the rotation matrix are r, u, f.
  const float m00 = r.x, m01 = u.x, m02 = f.x;
  const float m10 = r.y, m11 = u.y, m12 = f.y;
  const float m20 = r.z, m21 = u.z, m22 = f.z;
  const float trace = m00 + m11 + m22;
  Quaternion q;
  // Each branch takes the root for a component that is large enough to divide by, with s four
  // times that component. Facing -z with up +y has trace -1 and takes the m11 branch: s = 4, y =
  // 1, w = 0.
  if (trace > 0) {
    const float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  t = mathf::Clamp01(t);
  float d = Dot(a, b);
  // Negating b keeps its rotation but makes the blend take the short way round.
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Near d = 1 the sine below approaches zero and the division loses precision; a straight blend
  // is as good there.
  if (d > 0.9995f) return Lerp(a, b, t);
  const float theta = std::acos(std::clamp(d, -1.0f, 1.0f));
  const float s = std::sin(theta);
  const float wa = std::sin((1 - t) * theta) / s;
  const float wb = std::sin(t * theta) / s;
  return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  // The absolute value treats q and -q as equal, and the cap keeps rounding from pushing acos out
  // of its domain.
  const float d = std::min(std::fabs(Dot(a.normalized(), b.normalized())), 1.0f);
  // The dot is the cosine of half the angle, hence the doubling. Turns under about 0.16 degrees
  // come out as exactly zero.
  return d > 0.999999f ? 0.0f : std::acos(d) * 2.0f * mathf::kRad2Deg;
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDeg) {
  const float angle = Angle(from, to);
  if (angle < 1e-4f) return to;
  // The share of the turn allowed now: 90 degrees apart with maxDeg 30 gives t = 1/3. The check
  // above prevents a division by zero.
  return Slerp(from, to, std::min(1.0f, maxDeg / angle));
}

Vector3 Quaternion::eulerAngles() const {
  // Inverse of Euler(): q = qy * qx * qz.
  const Quaternion q = normalized();
  const float sinX = 2.0f * (q.w * q.x - q.y * q.z);
  float ex, ey, ez;
  // Beyond about 89.2 degrees of pitch, yaw and roll turn about nearly the same axis. Pitch snaps
  // to 90 and yaw takes the whole turn: Euler(90, 30, 10) reads back as (90, 20, 0).
  if (std::fabs(sinX) > 0.9999f) {
    ex = std::copysign(90.0f, sinX);
    ey = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1 - 2 * (q.y * q.y + q.z * q.z)) * mathf::kRad2Deg;
    ez = 0;
  } else {
    ex = std::asin(sinX) * mathf::kRad2Deg;
    ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1 - 2 * (q.x * q.x + q.y * q.y)) * mathf::kRad2Deg;
    ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1 - 2 * (q.x * q.x + q.z * q.z)) * mathf::kRad2Deg;
  }
  auto wrap = [](float a) { return a < 0 ? a + 360.0f : a; };
  return {wrap(ex), wrap(ey), wrap(ez)};
}

}  // namespace engine
