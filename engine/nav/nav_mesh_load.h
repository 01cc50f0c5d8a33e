// Private to engine/nav: a baked mesh, one tile or a grid of them, handed to Detour. The tiles
// are copied: the bake stays the caller's (the process's cache keeps it for the next match).
#pragma once

#include <DetourNavMesh.h>

#include <string>

#include "engine/nav/nav_bake_cache.h"

namespace engine {

/// A Detour mesh holding `baked`'s tiles (free it with dtFreeNavMesh), or null with the reason
/// in `error`.
dtNavMesh* LoadNavMesh(const CachedNavBake& baked, std::string& error);

}  // namespace engine
