// Turns this frame's touches (engine::Input; the mouse is finger 0) into UI events, headless as
// in a window: each finger's press goes to the topmost element under it that takes touches,
// bubbling up the tree to the first object with a handler for the event. A press on a button
// therefore never reaches a drag pad behind it. Dispatch runs at the start of the frame, before
// any Update, so components see the events of the touches fed for this frame. The Return key
// presses the shown default button, through the same click as a tap.
#pragma once

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/handle.h"
#include "engine/core/vector.h"

namespace engine {

class Button;
class Object;

class UIEventSystem : public EngineModule {
 public:
  /// Pixels a finger must move from where it went down before a drag begins.
  float pixelDragThreshold = 10.0f;

  void OnBeginFrame() override;
  void OnBeginGUI() override;
  void OnSceneUnloaded() override { pointers_.clear(); }

 private:
  struct Pointer {
    int id = 0;
    Vector2 pressPosition;
    Handle<Object> hover, press, drag;
    bool dragging = false;
    bool eligibleForClick = false;
    bool overUI = false;
  };
  Pointer& Find(int id);
  std::vector<Pointer> pointers_;
  std::vector<Button*> buttons_;  // the Return key's search, reused
};

}  // namespace engine
