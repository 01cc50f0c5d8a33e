/*
 * Projects a point above the leader onto the screen once a frame and places the badge's parts
 * there, or on an inset border when that point is out of view. LateUpdate drives it: WorldToScreen
 * gives the point, OnScreen judges it, and UpdateOffScreen uses EdgePoint for the border position
 * and the arrow's angle. Each placing also records the frame and the aim point, which hasPlaced
 * and other readers rely on.
 */
#include "game/camera/kw_location_indicator.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/quaternion.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/platform/screen.h"

using engine::Vector3;

namespace {
// The marker aims at the leader's head, not its feet.
constexpr Vector3 kAboveLeader{0, 4, 0};
}  // namespace

void Kw_LocationIndicator::Start() {
  if (TargetToIndicate) targetTransform = TargetToIndicate->transform();
}

bool Kw_LocationIndicator::WorldToScreen(const engine::Transform* t, Vector3& screen) const {
  if (!t) {
    engine::Log::Info("Attached to " + gameObject().name);
    return false;
  }
  const engine::Camera* camera = engine::Camera::main();
  if (!camera) return false;
  screen = camera->WorldToScreenPoint(t->position() + kAboveLeader);
  return true;
}

bool Kw_LocationIndicator::IsOnScreen(Vector3 s, float width, float height, float nearClip, float farClip) {
  // Strict on every side: a leader on the border counts as off screen.
  return s.x > 0 && s.x < width && s.y > 0 && s.y < height && s.z > nearClip && s.z < farClip;
}

bool Kw_LocationIndicator::OnScreen(Vector3 s) const {
  const engine::Camera* camera = engine::Camera::main();
  if (!camera) return false;
  return IsOnScreen(s, static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height()),
                    camera->nearClipPlane, camera->farClipPlane);
}

void Kw_LocationIndicator::LateUpdate() {
  Vector3 s;
  // Without a target or a main camera nothing moves: isOnScreen and aim_ keep their last values,
  // and hasPlaced is false for this frame.
  if (!WorldToScreen(targetTransform.Get(), s)) return;
  isOnScreen = OnScreen(s);
  placedFrame_ = engine::Time::frameCount();
  aim_ = s;
  if (!isOnScreen) {
    UpdateOffScreen(s);
    return;
  }
  const Vector3 p = s + onScreenPositionOffset;
  if (UiRotational) {
    // In EdgePoint's angles 0 is up, so 180 turns the arrow downward.
    UiRotational->SetLocalEulerAngles({0, 0, 180});
    UiRotational->SetPosition(p + onScreenPositionOffsetArrow);
  }
  if (UiStational) UiStational->SetPosition(p);
}

Vector3 Kw_LocationIndicator::EdgePoint(Vector3 s, float width, float height, float offset, float& degrees) {
  const Vector3 c{width / 2, height / 2, 0};
  Vector3 q = s - c;
  // Behind the camera the projection comes out mirrored; turn it back.
  if (q.z < 0) q = -q;
  // Taking off a quarter turn makes 0 point up and -90 degrees point right; cs then carries the
  // upward share and m is -q.y / q.x.
  const float angle = std::atan2(q.y, q.x) - 1.5707964f;
  const float cs = std::cos(angle);
  const float sn = std::sin(angle);
  const float m = cs / sn;
  // The border is `offset` times the half-screen. On 1000 x 2000 with offset 0.9, bx is 450 and by
  // is 900. A point at (1500, 1500) lies (1000, 500) from the centre, so m is -0.5 and the top
  // side gives x = 1800; that is past 450, so e becomes (450, 225) and the result is (950, 1225).
  const float bx = offset * c.x, by = offset * c.y;
  // The top or bottom side first, then clamped to the left or right side.
  Vector3 e = cs > 0 ? Vector3{-by / m, by, 0} : Vector3{by / m, -by, 0};
  if (e.x > bx) e = {bx, -m * bx, 0};
  else if (e.x < -bx) e = {-bx, m * bx, 0};
  degrees = angle * 57.29578f;
  return {e.x + c.x, e.y + c.y, 0};
}

// True only once LateUpdate has placed the marker in the current frame, so a caller running
// earlier in the frame gets false.
bool Kw_LocationIndicator::hasPlaced() const { return placedFrame_ == engine::Time::frameCount(); }

void Kw_LocationIndicator::UpdateOffScreen(Vector3 s) {
  float degrees = 0;
  const Vector3 e = EdgePoint(s, static_cast<float>(engine::Screen::width()),
                              static_cast<float>(engine::Screen::height()), offScreenPositionOffset, degrees);
  // Behind the camera the leader lies opposite its mirrored projection.
  const Vector3 c{engine::Screen::width() * 0.5f, engine::Screen::height() * 0.5f, 0};
  // Mirrored through the centre: on a screen 1000 wide, x = 300 becomes 700. As c.z is 0, the
  // depth turns positive too.
  aim_ = s.z < 0 ? c - (s - c) : s;
  if (UiStational) UiStational->SetPosition(e);
  if (UiRotational) {
    UiRotational->SetPosition(e);
    UiRotational->SetRotation(engine::Quaternion::Euler(0, 0, degrees));
  }
}
