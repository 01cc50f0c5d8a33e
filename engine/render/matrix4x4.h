// A 4x4 float matrix, column-major as OpenGL takes it: m[col * 4 + row]. For camera,
// projection and instance transforms. What a renderer's placement uses each frame is inline.
#pragma once

#include "engine/core/quaternion.h"
#include "engine/core/vector.h"

namespace engine {

struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;
};

struct Matrix4x4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static Matrix4x4 identity() { return {}; }
  /// Translation, then rotation, then scale, as a Transform places its object.
  static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale) {
    const Vector3 x = rotation * Vector3{1, 0, 0};
    const Vector3 y = rotation * Vector3{0, 1, 0};
    const Vector3 z = rotation * Vector3{0, 0, 1};
    Matrix4x4 r;
    r.m[0] = x.x * scale.x;
    r.m[1] = x.y * scale.x;
    r.m[2] = x.z * scale.x;
    r.m[3] = 0;
    r.m[4] = y.x * scale.y;
    r.m[5] = y.y * scale.y;
    r.m[6] = y.z * scale.y;
    r.m[7] = 0;
    r.m[8] = z.x * scale.z;
    r.m[9] = z.y * scale.z;
    r.m[10] = z.z * scale.z;
    r.m[11] = 0;
    r.m[12] = position.x;
    r.m[13] = position.y;
    r.m[14] = position.z;
    r.m[15] = 1;
    return r;
  }
  /// Maps view space (x right, y up, z forward) to clip space with w = depth in front.
  /// fovY in degrees; depth maps near to -1 and far to +1.
  static Matrix4x4 Perspective(float fovY, float aspect, float zNear, float zFar);

  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }

  Matrix4x4 operator*(const Matrix4x4& o) const;
  Vector4 operator*(Vector4 v) const;
  /// The point through the upper 3x4 part (no projection).
  Vector3 MultiplyPoint3x4(Vector3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
  }
  Vector3 MultiplyVector(Vector3 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
  }
  /// Inverse of a rotation-plus-translation matrix (no scale, no projection).
  Matrix4x4 RigidInverse() const;
};

}  // namespace engine
