// The result panel of the player's death: the name of the killer's group.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"

class Mx_KilledBy : public engine::Component {
 public:
  engine::Handle<engine::Text> Killedname;

  void KilledByMethod();
  /// Reloads the active scene.
  void Restart();
};
