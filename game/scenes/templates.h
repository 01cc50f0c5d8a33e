// The templates of the game scene: a person, a computer leader, and the player's leader.
#pragma once

#include "engine/core/object.h"
#include "engine/render/material.h"

/// Sizes of the figures, shared by the templates and by what measures them.
struct FigureSizes {
  static constexpr float kPersonRadius = 0.4f;
  /// A person's contact circle: a little wider than its body, so a brush counts as a touch.
  static constexpr float kPersonTouchRadius = 0.55f;
  static constexpr float kLeaderTouchRadius = 0.8f;
  /// The scanner's resting radius; scans inflate it to scanArea (5) times this.
  static constexpr float kScannerRadius = 2.0f;
  static constexpr float kHeight = 1.8f;
};

/// A person: tag "Followers", a navigation agent, a trigger on a kinematic body, an animator,
/// the joining burst and a figure.
engine::Object& PersonTemplate();
/// A computer leader: navigation agent, trigger and body, a scanner child on the scanner layer,
/// a crown child named "Crown", an animator and its figure, which also marks it on screen.
engine::Object& LeaderTemplate();
/// The player's leader: tag "Player", a character controller, movement, animator, a crown.
engine::Object& PlayerTemplate();
