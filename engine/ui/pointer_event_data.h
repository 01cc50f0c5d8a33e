// What a UI event handler learns about the finger (or mouse) that caused it, and the
// handler interfaces a component implements to receive those events. The data is transient:
// read it in the handler, never keep it.
#pragma once

#include "engine/core/vector.h"

namespace engine {

class Camera;
class Object;

struct PointerEventData {
  /// Finger id (0 is the mouse).
  int pointerId = 0;
  /// Screen pixels, bottom-left origin.
  Vector2 position;
  /// Movement since the last event of this pointer.
  Vector2 delta;
  /// Where the pointer went down.
  Vector2 pressPosition;
  bool dragging = false;
  /// The camera of the canvas pressed; null for a screen-space overlay.
  Camera* pressEventCamera = nullptr;
  /// The topmost element under the pointer, the one that took the press, the one being dragged.
  Object* pointerEnter = nullptr;
  Object* pointerPress = nullptr;
  Object* pointerDrag = nullptr;
};

class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
/// Down and up on the same element, without a drag in between.
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
/// Sent once the pointer has moved past the drag threshold after going down.
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
/// Sent for every movement while dragging (the first one right after OnBeginDrag).
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};

}  // namespace engine
