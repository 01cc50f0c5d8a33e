// One whole frame of a running match: every system of the game (physics and contacts,
// navigation, steering, leaders, scanners, animation, visibility, the autopilot's touches),
// headless, on one core. The crowd is spawned at the start so that every frame has the full
// load; the clock is long so that the match never ends under the benchmark.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "app/session.h"
#include "engine/core/log.h"
#include "game/agents/kw_follower.h"

namespace {

void BM_MatchFrame(benchmark::State& state) {
  const int people = static_cast<int>(state.range(0));
  engine::Log::SetStderr(false);
  Options options;
  options.headless = true;
  options.autoplay = true;
  options.seed = 1;
  GameSceneDef scene;
  scene.startingPeople = people;
  scene.peopleLimit = people;
  scene.matchSeconds = 1e6f;
  Session session(options, scene);
  // Warm up: the match starts, groups form, every pool and buffer reaches its size.
  for (int i = 0; i < 300; ++i) session.Step(1.0f / 30);
  for (auto _ : state) session.Step(1.0f / 30);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["people"] = static_cast<double>(engine::FindObjectsOfType<Kw_Follower>().size());
  state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.counters["per_person"] =
      benchmark::Counter(static_cast<double>(people), benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
  engine::Log::SetStderr(true);
}

}  // namespace

BENCHMARK(BM_MatchFrame)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->MinTime(3.0);

BENCHMARK_MAIN();
