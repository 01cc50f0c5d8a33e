// The result panel of the player's death: the name of the killer's group, and the player's own
// place, size and kills when the match ended.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"

class Mx_KilledBy : public engine::Component {
 public:
  engine::Handle<engine::Text> Killedname;
  /// The player's own result, in one line.
  engine::Handle<engine::Text> yourResult;

  void KilledByMethod();
  /// Reloads the active scene.
  void Restart();
};
