/*
 * Turns pointer events into clicks and a tint. pressed_ feeds only the tint and isPressed; a click
 * goes through Press, which checks again whether the button may be used, as that can change while
 * the finger is down.
 */
#include "engine/ui/button.h"

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"

namespace engine {

void ButtonClickedEvent::Invoke() {
  const std::size_t n = listeners_.size();
  // Listeners added during the run wait for the next click, and the second test stops the loop if
  // one clears the list.
  for (std::size_t i = 0; i < n && i < listeners_.size(); ++i) {
    // Copied, because a listener that adds another may move the vector's storage.
    auto cb = listeners_[i];
    cb();
  }
}

void Button::Awake() {
  if (!targetGraphic) targetGraphic = gameObject().GetComponent<Graphic>();
}

bool Button::IsInteractable() const {
  if (!interactable) return false;
  for (const Transform* t = &transform(); t; t = t->parent()) {
    const CanvasGroup* g = t->gameObject().GetComponent<CanvasGroup>();
    if (g && g->isActiveAndEnabled()) {
      if (!g->interactable) return false;
      // This group's own flag has already counted; only those above it are skipped.
      if (g->ignoreParentGroups) break;
    }
  }
  return true;
}

Color Button::currentTint() const {
  if (!IsInteractable()) return disabledColor;
  return pressed_ ? pressedColor : normalColor;
}

void Button::Press() {
  if (isActiveAndEnabled() && IsInteractable()) onClick.Invoke();
}

void Button::OnPointerDown(PointerEventData&) {
  if (IsInteractable()) pressed_ = true;
}
void Button::OnPointerUp(PointerEventData&) { pressed_ = false; }
void Button::OnPointerExit(PointerEventData&) { pressed_ = false; }
void Button::OnPointerClick(PointerEventData&) { Press(); }

}  // namespace engine
