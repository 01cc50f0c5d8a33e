// A 4x4 float matrix, column-major as OpenGL takes it: m[col * 4 + row]. For camera,
// projection and instance transforms.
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
  static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
  /// Maps view space (x right, y up, z forward) to clip space with w = depth in front.
  /// fovY in degrees; depth maps near to -1 and far to +1.
  static Matrix4x4 Perspective(float fovY, float aspect, float zNear, float zFar);
  /// Pixels (bottom-left origin) to clip space, for screen-space drawing.
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);

  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }

  Matrix4x4 operator*(const Matrix4x4& o) const;
  Vector4 operator*(Vector4 v) const;
  /// The point through the full matrix, divided by w.
  Vector3 MultiplyPoint(Vector3 p) const;
  /// The point through the upper 3x4 part (no projection).
  Vector3 MultiplyPoint3x4(Vector3 p) const;
  Vector3 MultiplyVector(Vector3 v) const;
  /// Inverse of a rotation-plus-translation matrix (no scale, no projection).
  Matrix4x4 RigidInverse() const;
};

}  // namespace engine
