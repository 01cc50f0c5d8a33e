// One whole frame of a running match: every system of the game (physics and contacts,
// navigation, steering, leaders, scanners, animation, visibility, the autopilot's touches),
// headless, on one core. The crowd is spawned at the start so that every frame has the full
// load; the clock is long so that the match never ends under the benchmark.
//   BM_MatchFrame/N             N people in the city --people N plays in (grown to keep the
//                               default match's street area per person), 100 to 20,000
//   BM_MatchFrameDefaultCity/N  N people in the default city (denser as N grows)
// per_person is the frame's cost per person: flat from 100 to 20,000 means it scales.
//   BM_MatchFrameServices/S     500 people with (S = 1) and without (S = 0) the services: the
//                               ads, backend and web modules and the ad manager's objects
// allocs_per_frame counts the heap allocations of a steady frame: the services must add none.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "app/session.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/services/ads/ad_network.h"
#include "engine/services/backend_module.h"
#include "engine/services/web_download.h"
#include "game/agents/kw_follower.h"
#include "game/monetisation/mx_ad_manager.h"

namespace {
std::atomic<long long> g_allocations{0};
}  // namespace

// Every allocation of the program counts; the benchmarks read the count around their frames.
// Kept out of line, so that the compiler sees each delete pair with its own new.
[[gnu::noinline]] void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t n) { return operator new(n); }
[[gnu::noinline]] void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
[[gnu::noinline]] void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

/// Takes the services out of a running match: their modules and the ad manager's object.
void RemoveServices() {
  engine::Engine& e = engine::Engine::Current();
  if (auto* m = e.GetModule<engine::WebModule>()) e.RemoveModule(*m);
  if (auto* m = e.GetModule<engine::BackendModule>()) e.RemoveModule(*m);
  if (auto* m = e.GetModule<engine::AdsModule>()) e.RemoveModule(*m);
  if (auto* m = engine::FindObjectOfType<Mx_ADManager>()) e.Destroy(m->gameObject());
}

void RunMatchFrames(benchmark::State& state, int people, int cityPeople, bool services = true) {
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
  if (!services) {
    RemoveServices();
    for (int i = 0; i < 30; ++i) session.Step(1.0f / 30);
  }
  const long long before = g_allocations.load();
  for (auto _ : state) session.Step(1.0f / 30);
  state.counters["allocs_per_frame"] =
      static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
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

void BM_MatchFrameServices(benchmark::State& state) {
  const bool services = state.range(0) != 0;
  RunMatchFrames(state, 500, 500, services);
  state.SetLabel(services ? "with services" : "without services");
}

}  // namespace

BENCHMARK(BM_MatchFrameServices)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0)->Repetitions(3);
BENCHMARK(BM_MatchFrame)->Arg(100)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_MatchFrame)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_MatchFrameDefaultCity)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->MinTime(3.0);

BENCHMARK_MAIN();
