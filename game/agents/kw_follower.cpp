#include "game/agents/kw_follower.h"

#include <string>

#include "engine/core/object.h"

void Kw_Follower::Start() {
  ++TotalFollowersCount;
  gameObject().name = "Follower " + std::to_string(TotalFollowersCount);
}
