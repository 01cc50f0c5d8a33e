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

struct CachedNavBake {
  std::vector<unsigned char> data;
  int polygons = 0;
};

/// The process's cache holds the last `kNavBakeCacheEntries` distinct bakes (tens of kB each
/// for a default city). Safe to call from several threads.
inline constexpr int kNavBakeCacheEntries = 4;

/// A copy of what `key` baked to, counting a hit or a miss.
std::optional<CachedNavBake> FindCachedNavBake(const NavBakeKey& key);
/// Keeps `bake` as the result of `key`, dropping the least recently used beyond the limit.
void StoreNavBake(NavBakeKey key, CachedNavBake bake);
/// Forgets every bake and zeroes the counts.
void ClearNavBakeCache();
NavBakeCacheStats GetNavBakeCacheStats();

}  // namespace engine
