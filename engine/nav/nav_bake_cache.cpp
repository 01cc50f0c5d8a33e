/*
 * Keeps recent bakes in one process-wide list, ordered by use, so that a repeated bake can be
 * answered with a copy. A key flattens the settings and obstacles into words; lookups and stores
 * compare whole keys, not hashes. The list and its counts share one mutex, held throughout each
 * lookup, store, clear or count.
 */
#include "engine/nav/nav_bake_cache.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <mutex>
#include <utility>

namespace engine {
namespace {

struct Entry {
  NavBakeKey key;
  CachedNavBake bake;
};

struct Cache {
  std::mutex mutex;
  std::list<Entry> entries;  // most recently used first
  NavBakeCacheStats stats;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

// Equality is by bit pattern, not by value: 0.0f and -0.0f give different keys.
void Put(NavBakeKey& key, float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  key.words.push_back(bits);
}

void Put(NavBakeKey& key, Vector3 v) {
  Put(key, v.x);
  Put(key, v.y);
  Put(key, v.z);
}

}  // namespace

NavBakeKey MakeNavBakeKey(const NavMeshBakeSettings& s, const std::vector<NavMeshObstacleBox>& obstacles) {
  NavBakeKey key;
  key.words.reserve(12 + obstacles.size() * 7);
  Put(key, s.boundsMin);
  Put(key, s.boundsMax);
  Put(key, s.groundY);
  Put(key, s.agentRadius);
  Put(key, s.agentHeight);
  Put(key, s.cellSize);
  Put(key, s.cellHeight);
  key.words.push_back(static_cast<std::uint32_t>(s.tileCells));
  // The count first: no list of boxes is the start of another's key.
  key.words.push_back(static_cast<std::uint32_t>(obstacles.size()));
  // Boxes go in list order, seven words each, so the same boxes reordered make another key.
  for (const NavMeshObstacleBox& o : obstacles) {
    Put(key, o.center);
    Put(key, o.halfExtents);
    Put(key, o.yawDegrees);
  }
  return key;
}

std::optional<CachedNavBake> FindCachedNavBake(const NavBakeKey& key) {
  Cache& c = TheCache();
  std::lock_guard lock(c.mutex);
  const auto it = std::find_if(c.entries.begin(), c.entries.end(), [&](const Entry& e) { return e.key == key; });
  if (it == c.entries.end()) {
    ++c.stats.misses;
    return std::nullopt;
  }
  ++c.stats.hits;
  // Splicing relinks the node without copying the bake, and `it` stays valid for the return below.
  c.entries.splice(c.entries.begin(), c.entries, it);
  return it->bake;
}

void StoreNavBake(NavBakeKey key, CachedNavBake bake) {
  Cache& c = TheCache();
  std::lock_guard lock(c.mutex);
  // Dropping an equal key first keeps keys unique; a fifth distinct key then pushes out the last
  // entry.
  c.entries.remove_if([&](const Entry& e) { return e.key == key; });
  c.entries.push_front({std::move(key), std::move(bake)});
  while (static_cast<int>(c.entries.size()) > kNavBakeCacheEntries) c.entries.pop_back();
}

void ClearNavBakeCache() {
  Cache& c = TheCache();
  std::lock_guard lock(c.mutex);
  c.entries.clear();
  c.stats = {};
}

NavBakeCacheStats GetNavBakeCacheStats() {
  Cache& c = TheCache();
  std::lock_guard lock(c.mutex);
  NavBakeCacheStats s = c.stats;
  // Filled in on the copy only; the cache's own `entries` count stays 0.
  s.entries = static_cast<int>(c.entries.size());
  return s;
}

}  // namespace engine
