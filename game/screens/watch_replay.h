// The result panel's WATCH REPLAY: the program that runs the game says whether the match just
// played can be watched (it is being recorded), and the button asks for it; the program plays
// it back in the same process.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"

struct WatchReplay {
  /// Set by the program while a replay of the run is being recorded (or played): the button shows.
  static bool available;
  /// Set by the button; the program takes it up after the frame.
  static bool requested;
};

/// Shows `button` while a replay can be watched; on an object that stays active above it.
class WatchReplayButton : public engine::Component {
 public:
  engine::Handle<engine::Object> button;

 protected:
  void Update() override;
};
