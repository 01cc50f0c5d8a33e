// Private to engine/nav: the meshes baked in this process, by their exact inputs. Every match
// of a window, and every worker a batch forks after a first bake, bakes the same city again:
// a copy of the bytes is all it needs. A key is every input bit for bit, so a city that
// differs in anything (seed, size, one building) never meets another's mesh.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/nav/nav_mesh.h"

namespace engine {

struct NavBakeKey {
  std::vector<std::uint32_t> words;
  bool operator==(const NavBakeKey&) const = default;
};

/// The key of a bake's inputs.
NavBakeKey MakeNavBakeKey(const NavMeshBakeSettings& settings, const std::vector<NavMeshObstacleBox>& obstacles);

struct NavBakeCacheStats {
  int hits = 0;
  int misses = 0;
  int entries = 0;
};

/// A baked mesh: one Detour tile spanning the whole area, or a grid of tiles.
struct CachedNavBake {
  /// Each tile's bytes, laid out as Detour takes them; a tile's header says where in the grid
  /// it lies. A tile with nothing walkable in it is left out.
  std::vector<std::vector<unsigned char>> tiles;
  int polygons = 0;
  /// The side of a grid tile (m), and where the grid's tile (0, 0) begins; 0 for one tile,
  /// which spans its own bounds.
  float tileSize = 0;
  float origin[3] = {0, 0, 0};
  bool operator==(const CachedNavBake&) const = default;
};

/// The process's cache holds the last `kNavBakeCacheEntries` distinct bakes (tens of kB for a
/// default city, tens of MB for one of 100,000 people). Safe to call from several threads.
inline constexpr int kNavBakeCacheEntries = 4;

/// A copy of what `key` baked to, counting a hit or a miss.
std::optional<CachedNavBake> FindCachedNavBake(const NavBakeKey& key);
/// Keeps `bake` as the result of `key`, dropping the least recently used beyond the limit.
void StoreNavBake(NavBakeKey key, CachedNavBake bake);
/// Forgets every bake and zeroes the counts.
void ClearNavBakeCache();
NavBakeCacheStats GetNavBakeCacheStats();

}  // namespace engine
