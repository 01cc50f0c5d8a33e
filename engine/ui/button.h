// A clickable element: down and up on it (without dragging away) runs its click listeners.
// It tints its target graphic while pressed or disabled; a button that is not interactable,
// or sits in a group that is not, still blocks touches but never clicks. A default button is
// also pressed by the Return key while it is shown and not covered, as a dialog's default
// button is.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/pointer_event_data.h"

namespace engine {

class Graphic;

class ButtonClickedEvent {
 public:
  void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  void RemoveAllListeners() { listeners_.clear(); }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }
  void Invoke();

 private:
  std::vector<std::function<void()>> listeners_;
};

class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler,
               public IPointerEnterHandler,
               public IPointerExitHandler {
 public:
  bool interactable = true;
  /// Return presses it while it is shown and nothing covers its middle (one shown at a time;
  /// the first created wins).
  bool isDefault = false;
  ButtonClickedEvent onClick;
  Color normalColor = Color::white();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  /// The graphic tinted; the Graphic on the same object when not set.
  Handle<Graphic> targetGraphic;

  /// interactable, and every canvas group above allows interaction.
  bool IsInteractable() const;
  /// The tint for the target graphic now.
  Color currentTint() const;
  /// Runs the click listeners as a tap would.
  void Press();

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerClick(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData&) override {}
  void OnPointerExit(PointerEventData& e) override;

 protected:
  void Awake() override;
  void OnDisable() override { pressed_ = false; }

 private:
  bool pressed_ = false;
};

}  // namespace engine
