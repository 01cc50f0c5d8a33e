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

// Alpha1, Alpha2, Alpha4 and P are a replay viewer's controls: the game itself reads none of them.
enum class KeyCode {
  Space,
  UpArrow,
  DownArrow,
  LeftArrow,
  RightArrow,
  Q,
  E,
  Escape,
  Return,
  Alpha1,
  Alpha2,
  Alpha4,
  P,
  Count
};
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// One finger on the screen; positions in pixels from the bottom-left corner.
struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
};

/// One feed call, as the input layer received it: what a replay records and plays back.
struct InputEvent {
  enum class Kind : unsigned char { KeyDown, KeyUp, Button, TouchDown, TouchMove, TouchUp, Mouse };
  Kind kind = Kind::KeyDown;
  int id = 0;         // key index, button or finger
  bool down = false;  // a button's
  Vector2 position;
};

/// Sees every feed call before it lands (a recorder), or instead of it (a replay, whose own
/// input comes through Input::Apply while the devices' is kept from the game).
class InputTap {
 public:
  virtual ~InputTap() = default;
  virtual void OnInput(const InputEvent& event) = 0;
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

  /// Hands every later feed call to `tap` (none: nullptr); with `swallow` the call then goes no
  /// further. The tap belongs to the caller and must outlive its use.
  static void SetTap(InputTap* tap, bool swallow);
  /// Feeds one recorded call past the tap.
  static void Apply(const InputEvent& event);
};

/// Ends the input frame at the end of every engine frame.
class InputModule : public EngineModule {
 public:
  void OnEndFrame() override { Input::EndFrame(); }
};

}  // namespace engine
