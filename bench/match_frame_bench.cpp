// One whole frame of a running match: every system of the game (physics and contacts,
// navigation, steering, leaders, scanners, animation, visibility, the autopilot's touches),
// headless, on one core. The crowd is spawned at the start so that every frame has the full
// load; the clock is long so that the match never ends under the benchmark.
// BM_MatchFrameServices runs the same frame with and without the services (the ads, backend
// and web modules and the ad manager's objects), and both count the heap allocations of a
// steady frame: the services must add none.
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

// Every allocation of the program counts; the benchmark reads the count around its frames.
void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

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
  const long long before = g_allocations.load();
  for (auto _ : state) session.Step(1.0f / 30);
  state.counters["allocs_per_frame"] =
      static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["people"] = static_cast<double>(engine::FindObjectsOfType<Kw_Follower>().size());
  state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.counters["per_person"] =
      benchmark::Counter(static_cast<double>(people), benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
  engine::Log::SetStderr(true);
}

/// Takes the services out of a running match: their modules and the ad manager's object.
void RemoveServices() {
  engine::Engine& e = engine::Engine::Current();
  if (auto* m = e.GetModule<engine::WebModule>()) e.RemoveModule(*m);
  if (auto* m = e.GetModule<engine::BackendModule>()) e.RemoveModule(*m);
  if (auto* m = e.GetModule<engine::AdsModule>()) e.RemoveModule(*m);
  if (auto* m = engine::FindObjectOfType<Mx_ADManager>()) e.Destroy(m->gameObject());
}

/// range(0): 1 with the services, 0 without.
void BM_MatchFrameServices(benchmark::State& state) {
  const bool services = state.range(0) != 0;
  engine::Log::SetStderr(false);
  Options options;
  options.headless = true;
  options.autoplay = true;
  options.seed = 1;
  GameSceneDef scene;
  scene.startingPeople = 500;
  scene.peopleLimit = 500;
  scene.matchSeconds = 1e6f;
  Session session(options, scene);
  for (int i = 0; i < 300; ++i) session.Step(1.0f / 30);
  if (!services) RemoveServices();
  for (int i = 0; i < 30; ++i) session.Step(1.0f / 30);
  const long long before = g_allocations.load();
  for (auto _ : state) session.Step(1.0f / 30);
  state.counters["allocs_per_frame"] =
      static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
  state.SetLabel(services ? "with services" : "without services");
  engine::Log::SetStderr(true);
}

}  // namespace

BENCHMARK(BM_MatchFrameServices)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0)->Repetitions(3);
BENCHMARK(BM_MatchFrame)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->MinTime(3.0);

BENCHMARK_MAIN();
