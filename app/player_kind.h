// Who plays a match by itself (--player): the autopilot that reads the scene, a player who taps
// PLAY and never steers, or one who picks a new heading at random about once a second.
#pragma once

enum class PlayerKind { Autopilot, Idle, Random };

/// The command line's name of each kind ("autopilot", "idle", "random").
const char* PlayerKindName(PlayerKind kind);
