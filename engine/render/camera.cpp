/*
 * Keeps a list of the living cameras, from which one is chosen as main, and converts between
 * world, viewport and screen positions using a camera's Transform and lens. A point goes into view
 * space through the inverse pose and is then divided by its depth; ScreenToWorldPoint runs the
 * same steps backwards, and ScreenPointToRay builds on that. The lens maths is written out in
 * these conversions as well as in the projection matrix, so a change to one must reach the other.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/mathf.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/platform/screen.h"

namespace engine {
namespace {

std::vector<Camera*>& Cameras() {
  static std::vector<Camera*> cameras;
  return cameras;
}

// Moves a depth of almost 0 away from it but keeps its sign, so the divisions stay finite: 0
// becomes 0.000001.
float SafeDepth(float z) {
  constexpr float kTiny = 1e-6f;
  if (std::fabs(z) >= kTiny) return z;
  return z < 0 ? -kTiny : kTiny;
}

}  // namespace

Camera::Camera() { Cameras().push_back(this); }
Camera::~Camera() { std::erase(Cameras(), this); }

Camera* Camera::main() {
  Camera* fallback = nullptr;
  for (Camera* c : Cameras()) {
    if (!c->isActiveAndEnabled()) continue;
    if (c->gameObject().tag.find("MainCamera") != std::string::npos) return c;
    // The strict comparison lets the earlier camera win a tie, as the list is in creation order.
    if (!fallback || c->depth < fallback->depth) fallback = c;
  }
  return fallback;
}

int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }
float Camera::aspect() const { return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()); }

Matrix4x4 Camera::worldToCameraMatrix() const {
  const Transform& t = transform();
  // The object's scale is left out, so a scaled object does not stretch the view.
  return Matrix4x4::TRS(t.position(), t.rotation(), Vector3::one()).RigidInverse();
}

Matrix4x4 Camera::drawWorldToClipMatrix() const {
  const Transform& t = transform();
  return projectionMatrix() * Matrix4x4::TRS(t.position() + drawOffset, t.rotation(), Vector3::one()).RigidInverse();
}

Matrix4x4 Camera::projectionMatrix() const {
  return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  const Vector3 v = worldToCameraMatrix().MultiplyPoint3x4(world);
  const float z = SafeDepth(v.z);
  const float f = 1.0f / std::tan(fieldOfView * 0.5f * mathf::kDeg2Rad);
  const float nx = v.x * f / (aspect() * z);
  const float ny = v.y * f / z;
  // The depth returned is the unclamped one.
  return {(nx + 1.0f) * 0.5f, (ny + 1.0f) * 0.5f, v.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  const Vector3 vp = WorldToViewportPoint(world);
  return {vp.x * static_cast<float>(pixelWidth()), vp.y * static_cast<float>(pixelHeight()), vp.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  const float f = 1.0f / std::tan(fieldOfView * 0.5f * mathf::kDeg2Rad);
  const float nx = screen.x / static_cast<float>(pixelWidth()) * 2.0f - 1.0f;
  const float ny = screen.y / static_cast<float>(pixelHeight()) * 2.0f - 1.0f;
  const Vector3 view{nx * aspect() / f * screen.z, ny / f * screen.z, screen.z};
  const Transform& t = transform();
  return t.position() + t.rotation() * view;
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
  const Vector3 nearPoint = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
  // One unit deeper, so the direction is never zero and does not depend on the far plane.
  const Vector3 farPoint = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane + 1.0f});
  return Ray(nearPoint, farPoint - nearPoint);
}

}  // namespace engine
