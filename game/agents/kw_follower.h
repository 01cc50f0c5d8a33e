// A person of the city crowd: neutral, or a member of one group.
#pragma once

#include "engine/core/component.h"

class Kw_Follower : public engine::Component {
 public:
  /// People started since the match began; reset by the match manager, never decremented.
  static inline int TotalFollowersCount = 0;

 protected:
  void Start() override;
};
