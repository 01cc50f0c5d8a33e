// A perspective camera. Its pose comes from its object's Transform (it looks along local +z);
// the game moves it but never needs to know about projection matrices.
#pragma once

#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/ray.h"
#include "engine/render/frustum.h"
#include "engine/render/matrix4x4.h"

namespace engine {

class Camera : public Component {
 public:
  /// Vertical field of view in degrees.
  float fieldOfView = 60.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  Color backgroundColor{0.53f, 0.74f, 0.90f, 1.0f};
  /// When no camera is tagged "MainCamera", the enabled one with the lowest depth is main.
  int depth = 0;
  /// Moves only the view that is drawn, in world units (a shake): visibility, projection and the
  /// UI keep the camera's own pose, so nothing the game decides from what it sees changes.
  Vector3 drawOffset;

  /// The enabled camera on an active object tagged "MainCamera"; failing that, the enabled
  /// camera with the lowest depth (the first created among equals); null when there is none.
  static Camera* main();

  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  /// x, y in pixels from the bottom-left corner of the screen; z the depth in front of the
  /// camera in world units (negative behind it, where x and y come out mirrored).
  Vector3 WorldToScreenPoint(Vector3 world) const;
  /// x, y in 0..1 across the screen; z as in WorldToScreenPoint.
  Vector3 WorldToViewportPoint(Vector3 world) const;
  /// The ray from the near plane through the pixel (x, y); z is ignored.
  Ray ScreenPointToRay(Vector3 screen) const;
  /// The world point at depth z in front of the pixel (x, y).
  Vector3 ScreenToWorldPoint(Vector3 screen) const;

  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 projectionMatrix() const;
  Matrix4x4 worldToClipMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }
  Frustum frustum() const { return Frustum(worldToClipMatrix()); }
  /// worldToClipMatrix from the pose moved by drawOffset: what the renderer draws through.
  Matrix4x4 drawWorldToClipMatrix() const;

  Camera();
  ~Camera() override;
};

}  // namespace engine
