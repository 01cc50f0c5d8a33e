/*
 * Converts between a rectangle's local space, where the pivot is the origin, and screen pixels,
 * using the size the last layout stored.
 */
#include "engine/ui/rect_transform.h"

#include "engine/core/transform.h"
#include "engine/render/camera.h"

namespace engine {

void RectTransform::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  anchoredPosition = {};
  sizeDelta = {};
}

void RectTransform::GetWorldCorners(Vector3 (&c)[4]) const {
  // Edges relative to the pivot: a width of 100 with pivot.x 0.25 spans -25 to 75.
  const float x0 = -pivot.x * size_.x, x1 = (1 - pivot.x) * size_.x;
  const float y0 = -pivot.y * size_.y, y1 = (1 - pivot.y) * size_.y;
  const Transform& t = transform();
  c[0] = t.TransformPoint({x0, y0, 0});
  c[1] = t.TransformPoint({x0, y1, 0});
  c[2] = t.TransformPoint({x1, y1, 0});
  c[3] = t.TransformPoint({x1, y0, 0});
}

bool RectTransform::ContainsScreenPoint(Vector2 p) const {
  const Vector3 local = transform().InverseTransformPoint({p.x, p.y, transform().position().z});
  const float x0 = -pivot.x * size_.x, y0 = -pivot.y * size_.y;
  // Half-open: the left and bottom edges count, the right and top do not, so a shared edge belongs
  // to one neighbour.
  return local.x >= x0 && local.x < x0 + size_.x && local.y >= y0 && local.y < y0 + size_.y;
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, Vector3 world) {
  if (!camera) return {world.x, world.y};
  const Vector3 s = camera->WorldToScreenPoint(world);
  return {s.x, s.y};
}

}  // namespace engine
