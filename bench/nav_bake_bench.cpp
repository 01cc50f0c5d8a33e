// The navigation bake of the game's city: the largest part of a match's start that is not a
// frame, and what every match of a batch or a window would repeat.
//   BM_BakeCity/P/M   the city a match of --people P plays in, its buildings cut out, by
//                     M = 0  Recast's plain steps (the ground rasterised, then compacted)
//                         1  the ground filled straight into the compact height field
//                         2  a copy from the process's cache (the same city baked before)
// polygons is the mesh's size: the same for every method of one city.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/nav/nav_bake_cache.h"
#include "engine/nav/nav_mesh_bake.h"
#include "game/scenes/city.h"
#include "game/scenes/game_scene.h"

namespace {

void BM_BakeCity(benchmark::State& state) {
  engine::Log::SetStderr(false);
  GameSceneDef scene;
  scene.startingPeople = static_cast<int>(state.range(0));
  CityDef def = GameCityDef(scene);
  def.bakeNavMesh = false;
  engine::Engine engine;
  const CityInfo city = BuildCity(def);
  const engine::NavMeshBakeSettings settings = CityNavMeshBake(city);
  const int method = static_cast<int>(state.range(1));
  engine::NavMeshBakeMethod how;
  how.cached = method == 2;
  how.rasteriseGround = method == 0;
  engine::ClearNavBakeCache();
  engine::CachedNavBake baked;
  std::string error;
  if (how.cached && !engine::BakeNavMeshData(settings, city.footprints, baked, error, how)) {
    state.SkipWithError(error.c_str());
    return;
  }
  int polygons = 0;
  for (auto _ : state) {
    if (!engine::BakeNavMeshData(settings, city.footprints, baked, error, how)) {
      state.SkipWithError(error.c_str());
      return;
    }
    polygons = baked.polygons;
  }
  state.counters["polygons"] = polygons;
  state.counters["buildings"] = static_cast<double>(city.footprints.size());
  engine::ClearNavBakeCache();
}

}  // namespace

BENCHMARK(BM_BakeCity)
    ->ArgsProduct({{100, 2000}, {0, 1, 2}})
    ->ArgNames({"people", "method"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

BENCHMARK_MAIN();
