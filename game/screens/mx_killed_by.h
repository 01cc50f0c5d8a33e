// The result panel of the player's death: the verdict at the top (who caught the player, the
// player's place, size and kills, how far the next title is), then the killer's group.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"

class Mx_KilledBy : public engine::Component {
 public:
  engine::Handle<engine::Text> Killedname;
  /// The verdict's title; the player's own result in one line (the verdict's details).
  engine::Handle<engine::Text> verdictTitle, yourResult;
  /// How far the next title is.
  engine::Handle<engine::Text> progressLine;

  void KilledByMethod();
  /// Reloads the active scene.
  void Restart();
};
