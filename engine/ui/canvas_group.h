// Fades and locks a whole panel: the alpha multiplies every element under the object, and a
// group that is not interactable (or does not block touches) turns its buttons off.
#pragma once

#include "engine/core/component.h"

namespace engine {

class CanvasGroup : public Component {
 public:
  // Found by its mark: the layout looks it up on every element each frame.
  static constexpr unsigned char kKindMark = 4;
  using KindMarked = CanvasGroup;
  CanvasGroup() { AddKindMark(kKindMark); }

  /// 0 .. 1, multiplied with the groups above.
  float alpha = 1.0f;
  /// Buttons under the group click only while every group above is interactable.
  bool interactable = true;
  /// False lets touches pass through the whole group to what lies under it.
  bool blocksRaycasts = true;
  /// Stop the groups above from affecting this subtree.
  bool ignoreParentGroups = false;
};

}  // namespace engine
