/*
 * Draws random points inside a transform's box and runs delayed callbacks for the match code.
 */
#include "game/match/kw_ace_helper.h"

#include "engine/core/transform.h"

using engine::Vector3;

Vector3 Kw_AceHelper::GetRandomPointInBox(const engine::Transform& box, Vector3 center, Vector3 size) {
  const Vector3 s = box.localScale();
  const Vector3 m = box.localPosition() + Vector3::Scale(s, center);
  // Half extents: a scale of 2 and a size of 3 give 3, so x spans m.x - 3 to m.x + 3.
  const Vector3 h = Vector3::Scale(s, size) * 0.5f;
  const float x = engine::Random::Range(m.x - h.x, m.x + h.x);
  const float y = engine::Random::Range(m.y - h.y, m.y + h.y);
  const float z = engine::Random::Range(m.z - h.z, m.z + h.z);
  return {x, y, z};
}

engine::Routine Kw_AceHelper::waitThenCallback(float delay, std::function<void()> callback) {
  co_await engine::WaitForSeconds{delay};
  if (callback) callback();
}
