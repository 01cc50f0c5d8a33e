// The game camera: eases after the player's leader from above and behind once a match starts.
#pragma once

#include "engine/core/component.h"

class Kw_CamFollower : public engine::Component {
 public:
  /// Set when the match starts; until then the camera keeps still.
  bool canUpdate = false;
};
