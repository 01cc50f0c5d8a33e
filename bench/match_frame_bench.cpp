// One whole frame of a running match: every system of the game (physics and contacts,
// navigation, steering, leaders, scanners, animation, visibility, the autopilot's touches),
// headless, on one core. The crowd is spawned at the start so that every frame has the full
// load; the clock is long so that the match never ends under the benchmark.
//   BM_MatchFrame/N             N people in the city --people N plays in (grown to keep the
//                               default match's street area per person), 100 to 20,000
//   BM_MatchFrameDefaultCity/N  N people in the default city (denser as N grows)
// per_person is the frame's cost per person: flat from 100 to 20,000 means it scales.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "app/session.h"
#include "engine/core/log.h"
#include "game/agents/kw_follower.h"

namespace {

void RunMatchFrames(benchmark::State& state, int people, int cityPeople) {
  engine::Log::SetStderr(false);
  Options options;
  options.headless = true;
  options.autoplay = true;
  options.seed = 1;
  GameSceneDef scene;
  scene.startingPeople = people;
  scene.peopleLimit = people;  // no refill: the load stays that of the start
  scene.cityPeople = cityPeople;
  scene.matchSeconds = 1e6f;
  Session session(options, scene);
  // Warm up: the match starts, groups form, every pool and buffer reaches its size.
  for (int i = 0; i < 300; ++i) session.Step(1.0f / 30);
  for (auto _ : state) session.Step(1.0f / 30);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["people"] = static_cast<double>(engine::FindObjectsOfType<Kw_Follower>().size());
  state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  // Seconds of frame per person (printed with its SI prefix: 600n is 600 ns).
  state.counters["per_person"] = benchmark::Counter(
      static_cast<double>(people), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  engine::Log::SetStderr(true);
}

void BM_MatchFrame(benchmark::State& state) {
  const int people = static_cast<int>(state.range(0));
  RunMatchFrames(state, people, people);
}

void BM_MatchFrameDefaultCity(benchmark::State& state) {
  RunMatchFrames(state, static_cast<int>(state.range(0)), GameSceneDef{}.startingPeople);
}

}  // namespace

BENCHMARK(BM_MatchFrame)->Arg(100)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_MatchFrame)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_MatchFrameDefaultCity)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->MinTime(3.0);

BENCHMARK_MAIN();
