/*
 * Builds the projection and does the matrix arithmetic that is too long to inline, with vectors as
 * columns, so in a * b the right-hand matrix acts first.
 */
#include "engine/render/matrix4x4.h"

#include <cmath>

#include "engine/core/mathf.h"

namespace engine {

Matrix4x4 Matrix4x4::Perspective(float fovY, float aspect, float n, float f) {
  const float t = 1.0f / std::tan(fovY * 0.5f * mathf::kDeg2Rad);
  Matrix4x4 r;
  // A new matrix is the identity; its leftover 1 at (3, 3) would add to w, which must equal view
  // depth.
  for (float& v : r.m) v = 0;
  r.at(0, 0) = t / aspect;
  r.at(1, 1) = t;
  // With n = 1, f = 3 these are 2 and -3: depth 1 gives -1 / 1 = -1, depth 3 gives 3 / 3 = 1.
  r.at(2, 2) = (f + n) / (f - n);
  r.at(2, 3) = -2.0f * f * n / (f - n);
  r.at(3, 2) = 1.0f;
  return r;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  Matrix4x4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
      r.at(row, c) = s;
    }
  return r;
}

Vector4 Matrix4x4::operator*(Vector4 v) const {
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w, m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
          m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w, m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
}

Matrix4x4 Matrix4x4::RigidInverse() const {
  Matrix4x4 r;
  for (int row = 0; row < 3; ++row)
    for (int c = 0; c < 3; ++c) r.at(row, c) = at(c, row);
  const Vector3 t{m[12], m[13], m[14]};
  const Vector3 it = r.MultiplyVector(t);
  r.m[12] = -it.x;
  r.m[13] = -it.y;
  r.m[14] = -it.z;
  return r;
}

}  // namespace engine
