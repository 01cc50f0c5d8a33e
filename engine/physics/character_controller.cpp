#include "engine/physics/character_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/physics/physics_world.h"

namespace engine {

float CharacterController::FlatRadius() const {
  const Vector3 s = transform().lossyScale();
  return std::max(0.01f, radius * std::max(std::fabs(s.x), std::fabs(s.z)));
}

bool CharacterController::WouldBeBlocked(Vector3 displacement) const {
  PhysicsWorld* w = world();
  if (!w) return false;
  Vector3 p = transform().position();
  p.x += displacement.x;
  p.z += displacement.z;
  bool pushed = false;
  w->ResolveStaticOverlap(*this, p, FlatRadius(), pushed);
  return pushed;
}

std::uint32_t CharacterController::Move(Vector3 displacement) {
  flags_ = None;
  Transform& t = transform();
  const Vector3 start = t.position();
  Vector3 p = start;
  PhysicsWorld* w = world();
  const float r = FlatRadius();
  const float dx = displacement.x, dz = displacement.z;
  const float length = std::sqrt(dx * dx + dz * dz);
  if (w) {
    // Steps of at most half the radius: the centre can never cross a wall in one step, so
    // pushing out along the nearest surface is always pushing back to the side it came from.
    const int steps = std::clamp(static_cast<int>(std::ceil(length / (0.5f * r))), 1, 512);
    bool pushed = false;
    p = w->ResolveStaticOverlap(*this, p, r, pushed);  // in case something was built on us
    if (pushed) flags_ |= Sides;
    for (int i = 0; i < steps; ++i) {
      p.x += dx / static_cast<float>(steps);
      p.z += dz / static_cast<float>(steps);
      p = w->ResolveStaticOverlap(*this, p, r, pushed);
      if (pushed) flags_ |= Sides;
    }
  } else {
    p.x += dx;
    p.z += dz;
  }
  p.y += displacement.y;
  t.SetPosition(p);
  const float dt = Time::deltaTime();
  velocity_ = dt > 0 ? (p - start) / dt : Vector3{};
  return flags_;
}

}  // namespace engine
