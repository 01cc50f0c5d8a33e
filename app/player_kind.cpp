/*
 * Maps player kinds to names, with autopilot for any unlisted value.
 */
#include "app/player_kind.h"

const char* PlayerKindName(PlayerKind kind) {
  switch (kind) {
    case PlayerKind::Idle: return "idle";
    case PlayerKind::Random: return "random";
    case PlayerKind::Autopilot: break;
  }
  return "autopilot";
}
