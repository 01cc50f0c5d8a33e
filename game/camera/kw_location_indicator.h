// Carries a leader's marker over the screen: while the leader is on screen the marker floats
// above it with its arrow pointing down at it; off screen the marker is pinned where the line
// from the screen centre toward the leader leaves a frame inside the screen edge, its arrow
// turned toward the leader. The two parts live on an overlay canvas (screen pixels).
//
// Starts disabled: the badge's set-up names the leader and enables it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/vector.h"

class Kw_LocationIndicator : public engine::Component {
 public:
  engine::Handle<engine::Object> TargetToIndicate;
  /// Fraction of the half screen at which the edge marker sits: 1 is the screen edge. [0, 1]
  float offScreenPositionOffset = 1;
  /// Pixels from the leader's screen point to the labels while on screen.
  engine::Vector3 onScreenPositionOffset{0, 100, 0};
  /// Further pixels from the labels to the arrow while on screen.
  engine::Vector3 onScreenPositionOffsetArrow{0, 100, 0};
  /// The arrow: drawn pointing up at rotation 0.
  engine::Handle<engine::Transform> UiRotational;
  /// The labels: never rotated.
  engine::Handle<engine::Transform> UiStational;
  /// The last on-screen test.
  bool isOnScreen = false;
  /// The marker's size against its full size (a badge shown as a small pointer is smaller);
  /// the layout keeps markers apart by boxes of this size.
  float boxScale = 1;

  /// Where the edge marker sits for a target at screen point `s` on a screen of `width` x
  /// `height`, and the arrow's angle in degrees (0 up, counter-clockwise positive).
  static engine::Vector3 EdgePoint(engine::Vector3 s, float width, float height, float offset, float& degrees);
  /// Whether a screen point lies strictly inside the screen and strictly between the clip planes.
  static bool IsOnScreen(engine::Vector3 s, float width, float height, float nearClip, float farClip);

  /// The screen point the arrow points at: the leader's, turned back when it is behind the camera.
  engine::Vector3 aimPoint() const { return aim_; }
  /// Whether the marker placed its parts in the current frame.
  bool hasPlaced() const;

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  /// The main camera's screen point 4 units above `t`; false (and a log line) with no target
  /// or no camera.
  bool WorldToScreen(const engine::Transform* t, engine::Vector3& screen) const;
  bool OnScreen(engine::Vector3 screen) const;  // against the main camera and the screen
  void UpdateOffScreen(engine::Vector3 screen);

  engine::Handle<engine::Transform> targetTransform;
  engine::Vector3 aim_;
  int placedFrame_ = -1;
};
