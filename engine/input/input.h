// What the player pressed and touched this frame. A window feeds it from SDL events; headless
// runs and tests feed it directly. The state of one frame is read by every component alike.
// A press and its release fed within one frame are spread over two: readers see the press (a
// touch's Began, a button's or key's down edge) in this frame and the release in the next, so
// no click is too quick to be seen.
#pragma once

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/vector.h"

namespace engine {

enum class KeyCode { Space, UpArrow, DownArrow, LeftArrow, RightArrow, Q, E, Escape, Return, Count };
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// One finger on the screen; positions in pixels from the bottom-left corner.
struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  /// True only on the frame the key went down.
  static bool GetKeyDown(KeyCode key);
  static bool GetKey(KeyCode key);
  static bool GetKeyUp(KeyCode key);

  static int touchCount();
  static Touch GetTouch(int index);

  /// Mouse position in pixels from the bottom-left corner.
  static Vector2 mousePosition();
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);

  // --- feeding
  static void PressKey(KeyCode key);
  static void ReleaseKey(KeyCode key);
  /// Starts, moves or ends a finger; a finger that moves gets the Moved phase this frame.
  static void TouchDown(int fingerId, Vector2 position);
  static void TouchMove(int fingerId, Vector2 position);
  static void TouchUp(int fingerId, Vector2 position);
  static void SetMousePosition(Vector2 position);
  static void SetMouseButton(int button, bool down);
  /// Ends the frame: clears this frame's edges, ages touch phases, drops ended touches, then
  /// applies the feed calls held back from this frame.
  static void EndFrame();
};

/// Ends the input frame at the end of every engine frame.
class InputModule : public EngineModule {
 public:
  void OnEndFrame() override { Input::EndFrame(); }
};

}  // namespace engine
