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
  r = r.normalized();
  const Vector3 u = Vector3::Cross(f, r);
  // Columns of the rotation matrix are r, u, f.
  const float m00 = r.x, m01 = u.x, m02 = f.x;
  const float m10 = r.y, m11 = u.y, m12 = f.y;
  const float m20 = r.z, m21 = u.z, m22 = f.z;
  const float trace = m00 + m11 + m22;
  Quaternion q;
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
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  if (d > 0.9995f) return Lerp(a, b, t);
  const float theta = std::acos(std::clamp(d, -1.0f, 1.0f));
  const float s = std::sin(theta);
  const float wa = std::sin((1 - t) * theta) / s;
  const float wb = std::sin(t * theta) / s;
  return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  const float d = std::min(std::fabs(Dot(a.normalized(), b.normalized())), 1.0f);
  return d > 0.999999f ? 0.0f : std::acos(d) * 2.0f * mathf::kRad2Deg;
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDeg) {
  const float angle = Angle(from, to);
  if (angle < 1e-4f) return to;
  return Slerp(from, to, std::min(1.0f, maxDeg / angle));
}

Quaternion Quaternion::YawTowards(Quaternion from, Vector3 forward, float maxDeg) {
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

Vector3 Quaternion::eulerAngles() const {
  // Inverse of Euler(): q = qy * qx * qz.
  const Quaternion q = normalized();
  const float sinX = 2.0f * (q.w * q.x - q.y * q.z);
  float ex, ey, ez;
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
