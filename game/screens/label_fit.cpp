#include "game/screens/label_fit.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_rects.h"

int FittingFontSize(const engine::Text& label, int largest) {
  const engine::RectTransform* rect = label.gameObject().GetComponent<engine::RectTransform>();
  if (!rect || largest <= 0 || label.fontSize <= 0) return largest;
  // The ink box scales with the size: measured as at the largest, then scaled down to the room.
  const float atLargest = static_cast<float>(largest) / static_cast<float>(label.fontSize);
  const float width = engine::TextInkBox(label, {0, 0, 1e6f, 1e6f}, atLargest).width;
  const float room = rect->sizeDelta.x;
  if (width <= room || width <= 0) return largest;
  return std::max(1, static_cast<int>(static_cast<float>(largest) * room / width));
}
