// The templates of the game scene: a person, a computer leader, and the player's leader.
#pragma once

#include "engine/core/object.h"
#include "engine/render/material.h"

/// Sizes of the figures, shared by the templates and by what measures them. The touch circles
/// of people and computer leaders and the scanner's size are settings (the difficulty's numbers).
struct FigureSizes {
  static constexpr float kPersonRadius = 0.4f;
  /// The player's leader's body.
  static constexpr float kLeaderTouchRadius = 0.8f;
  static constexpr float kHeight = 1.8f;
  /// How far inside a computer leader's touch reach a goal counts as reached: the step
  /// between a reach test and the next contact test may carry the two apart by this much.
  static constexpr float kReachMargin = 0.25f;
};

/// How near a computer leader counts a goal as reached, for touch circles of `leaderTouch` and
/// `personTouch`: the rule's distance, or less where the leader would not touch a person there.
float LeaderReachDistance(float leaderTouch, float personTouch);

/// A person: tag "Followers", a navigation agent, a trigger on a kinematic body, an animator,
/// the joining burst and a figure.
engine::Object& PersonTemplate();
/// A computer leader: navigation agent, trigger and body, a scanner child on the scanner layer,
/// a crown child named "Crown", an animator and its figure, which also marks it on screen.
engine::Object& LeaderTemplate();
/// The player's leader: tag "Player", a character controller, movement, animator, a crown.
engine::Object& PlayerTemplate();
