// One whole frame of a running match: every system of the game (physics and contacts,
// navigation, steering, leaders, scanners, animation, visibility, the autopilot's touches),
// headless, on one core. The crowd is spawned at the start so that every frame has the full
// load; the clock is long so that the match does not end by the timer under the benchmark.
//   BM_MatchFrame/N             N people in the city --people N plays in (grown to keep the
//                               default match's street area per person), 100 to 100,000
//   BM_MatchFrameDefaultCity/N  N people in the default city (denser as N grows)
// per_person is the frame's cost per person: flat from 100 to 100,000 means it scales.
//   BM_MatchFrameRecorded/R     500 people with (R = 1) and without (R = 0) a replay recorded
//   BM_MatchFrameServices/S     500 people with (S = 1) and without (S = 0) the services: the
//                               ads, backend and web modules and the ad manager's objects
// allocs_per_frame counts the heap allocations of a steady frame, one in which the match runs
// throughout: the services must add none. median_ms and p95_ms are the 50th and 95th
// percentiles of the timed frames; peak_MiB is the process's, so give each size a run of its own.
// A run times only the scene it names: a navigation mesh that did not bake, a warning or error
// line in the log, or a crowd of another size than asked fails it (and the program exits 1),
// and the counts it checked are printed (navmesh_polys, people).
// A match may still end under a long run (the player's leader caught, one group left): the
// autopilot plays again, and the next match's start and warm-up are not timed; ends counts them.
//   --alloc_sites  also prints, after each run, every call stack that allocated inside the timed
//                  frames, with its count per frame (names through addr2line).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "app/replay_recorder.h"
#include "app/scratch_data_folder.h"
#include "app/session.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/nav/nav_mesh.h"
#include "engine/services/ads/ad_network.h"
#include "engine/services/backend_module.h"
#include "engine/services/web_download.h"
#include "game/agents/kw_follower.h"
#include "game/match/kw_game_manager.h"
#include "game/monetisation/mx_ad_manager.h"

namespace {
std::atomic<long long> g_allocations{0};

/// The call stacks that allocated while recording, each with its count. A fixed table, filled
/// without allocating: the recorder must not count itself.
class AllocSites {
 public:
  static constexpr int kDepth = 24;
  static constexpr int kSlots = 1024;

  bool enabled = false;                // --alloc_sites was given
  std::atomic<bool> recording{false};  // inside the timed frames

  void Record() {
    thread_local bool inside = false;  // backtrace() may allocate on its first call
    if (inside) return;
    inside = true;
    void* frames[kDepth];
    const int depth = backtrace(frames, kDepth);
    while (lock_.test_and_set(std::memory_order_acquire)) {
    }
    Site* site = Find(frames, depth);
    if (site != nullptr) ++site->count;
    else ++dropped_;
    lock_.clear(std::memory_order_release);
    inside = false;
  }

  void Reset() {
    used_ = 0;
    dropped_ = 0;
  }

  /// Prints the stacks, most frequent first; stacks that read the same (calls from different
  /// lines of one function) are merged. The two innermost frames are the recorder and new.
  void Print(const char* name, long long frames) {
    std::map<void*, std::string> names;
    std::map<std::string, long long> stacks;
    long long total = 0;
    for (int i = 0; i < used_; ++i) {
      std::string text;
      for (int f = 2; f < sites_[i].depth; ++f) {
        auto [at, added] = names.try_emplace(sites_[i].frames[f]);
        if (added) at->second = Describe(at->first);
        text += "    " + at->second + "\n";
        if (at->second.find("RunMatchFrames") != std::string::npos) break;  // the benchmark's own frames
      }
      stacks[text] += sites_[i].count;
      total += sites_[i].count;
    }
    std::vector<std::pair<std::string, long long>> order(stacks.begin(), stacks.end());
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    const auto perFrame = [frames](long long n) { return static_cast<double>(n) / static_cast<double>(frames); };
    std::fprintf(stderr, "== allocations of %s: %.3f per frame over %lld frames (%lld more not recorded)\n", name,
                 perFrame(total), frames, dropped_);
    for (const auto& [text, count] : order)
      std::fprintf(stderr, "%.3f per frame (%lld)\n%s", perFrame(count), count, text.c_str());
  }

 private:
  struct Site {
    void* frames[kDepth];
    int depth;
    long long count;
  };

  Site* Find(void* const* frames, int depth) {
    for (int i = 0; i < used_; ++i) {
      if (sites_[i].depth == depth && std::memcmp(sites_[i].frames, frames, sizeof(void*) * depth) == 0)
        return &sites_[i];
    }
    if (used_ == kSlots) return nullptr;
    Site& site = sites_[used_++];
    std::memcpy(site.frames, frames, sizeof(void*) * depth);
    site.depth = depth;
    site.count = 0;
    return &site;
  }

  /// A demangled name without its template and call arguments: "std::vector::_M_realloc_insert".
  static std::string Short(const std::string& name) {
    std::string out;
    int depth = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
      const char c = name[i];
      if (name.compare(i, 10, "operator()") == 0) {
        out += "operator()";
        i += 9;
      } else if (c == '<' || c == '(') {
        ++depth;
      } else if ((c == '>' || c == ')') && depth > 0) {
        --depth;
      } else if (depth == 0) {
        out += c;
      }
    }
    return out;
  }

  /// "function at file:line" through addr2line on the frame's module (each inlined call on a line
  /// of its own); the module's name when addr2line cannot say.
  static std::string Describe(void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return "??";
    // A return address points after the call: one byte back lands inside it.
    const auto offset =
        reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(info.dli_fbase) - 1;
    char command[1024];
    std::snprintf(command, sizeof command, "addr2line -C -f -i -p -e '%s' 0x%zx 2>/dev/null", info.dli_fname,
                  static_cast<std::size_t>(offset));
    std::string text;
    if (FILE* pipe = popen(command, "r")) {
      char line[1024];
      while (std::fgets(line, sizeof line, pipe) != nullptr) {
        if (!text.empty()) text += "\n      ";
        std::string entry(line, strcspn(line, "\n"));
        const std::size_t at = entry.rfind(" at ");
        const std::string where = at == std::string::npos ? "" : entry.substr(at);
        const std::size_t inlined = entry.rfind("(inlined by) ", 0) == 0 ? 13 : 0;
        text += Short(entry.substr(inlined, at == std::string::npos ? std::string::npos : at - inlined)) + where;
      }
      pclose(pipe);
    }
    if (text.empty() || text.rfind("??", 0) == 0)
      text = std::string(info.dli_sname ? info.dli_sname : "??") + " in " + info.dli_fname;
    return text;
  }

  Site sites_[kSlots];
  int used_ = 0;
  long long dropped_ = 0;
  std::atomic_flag lock_ = ATOMIC_FLAG_INIT;
};

AllocSites g_sites;

void CountAllocation() {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (g_sites.recording.load(std::memory_order_relaxed)) g_sites.Record();
}
}  // namespace

// Every allocation of the program counts; the benchmarks read the count around their frames.
// Kept out of line, so that the compiler sees each delete pair with its own new.
[[gnu::noinline]] void* operator new(std::size_t n) {
  CountAllocation();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t n) { return operator new(n); }
[[gnu::noinline]] void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  CountAllocation();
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

// Frames of a match's start that are not timed: the match starts, groups form, every pool and
// buffer reaches its size.
constexpr int kWarmUpFrames = 300;
constexpr float kFrameSeconds = 1.0f / 30;

/// Whether a match is under way and has not ended (for the player or for everyone).
bool MatchRunning() { return Kw_GameManager::isGameStarted && !Kw_GameManager::isGameEnded; }

/// Counts the warning and error lines of a run and keeps the first, without allocating while the
/// frames are timed.
class LogWatch {
 public:
  LogWatch() {
    id_ = engine::Log::AddSink([this](engine::LogLevel level, std::string_view text) {
      if (level == engine::LogLevel::Info) return;
      if (bad_++ == 0) std::snprintf(first_, sizeof first_, "%.*s", static_cast<int>(text.size()), text.data());
    });
  }
  ~LogWatch() { engine::Log::RemoveSink(id_); }
  LogWatch(const LogWatch&) = delete;
  LogWatch& operator=(const LogWatch&) = delete;

  long long bad() const { return bad_; }
  const char* first() const { return first_; }

 private:
  int id_ = 0;
  long long bad_ = 0;
  char first_[512] = {};
};

bool g_sceneFailed = false;

/// Whether the scene is the one the run claims to time; if not, the run fails and says why.
bool SceneIsAsClaimed(benchmark::State& state, const LogWatch& log, int people, int cityPeople) {
  const int polygons = engine::NavMesh::polygonCount();
  const auto walkers = static_cast<long long>(engine::FindObjectsOfType<Kw_Follower>().size());
  state.counters["navmesh_polys"] = polygons;
  state.counters["people"] = static_cast<double>(walkers);
  char why[768] = {};
  if (!engine::NavMesh::isBaked() || polygons <= 0)
    std::snprintf(why, sizeof why, "the navigation mesh did not bake (%d polygons)", polygons);
  else if (log.bad() > 0)
    std::snprintf(why, sizeof why, "%lld warning or error lines, the first: %s", log.bad(), log.first());
  // The cap lets one more tick through at the limit: its two spawns may add two people.
  else if (walkers < people || walkers > people + 2)
    std::snprintf(why, sizeof why, "%lld people in the match, %d asked for", walkers, people);
  if (why[0] == '\0') return true;
  std::fprintf(stderr, "match_frame_bench: %d people in a city for %d: %s\n", people, cityPeople, why);
  state.SkipWithError(why);
  g_sceneFailed = true;
  return false;
}

/// Steps the session until its autopilot has started the next match and warmed it up.
void PlayTheNextMatch(Session& session) {
  for (int i = 0; i < 100000 && !MatchRunning(); ++i) session.Step(kFrameSeconds);
  for (int i = 0; i < kWarmUpFrames; ++i) session.Step(kFrameSeconds);
}

void RunMatchFrames(benchmark::State& state, int people, int cityPeople, bool services = true, bool record = false) {
  engine::Log::SetStderr(false);
  const LogWatch log;
  Options options;
  options.headless = true;
  options.autoplay = true;
  options.seed = 1;
  options.matches = 1 << 30;  // the autopilot plays again whenever a match ends
  GameSceneDef scene;
  scene.startingPeople = people;
  scene.peopleLimit = people;  // no refill: the load stays that of the start
  scene.cityPeople = cityPeople;
  scene.matchSeconds = 1e6f;
  Session session(options, scene);
  // A replay of the frames, as every windowed match records one, into a file removed after,
  // however the run ends.
  std::string replay;
  struct RemovedAtEnd {
    const std::string& path;
    ~RemovedAtEnd() {
      if (!path.empty()) std::remove(path.c_str());
    }
  } removed{replay};
  if (record) {
    const char* tmp = std::getenv("TMPDIR");
    replay =
        std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/match-frame-bench-" + std::to_string(getpid()) + ".replay";
    std::string why;
    std::unique_ptr<ReplayRecorder> r =
        ReplayRecorder::Open(replay, CurrentReplayHeader(options.seed, 0, people, options.matches, {}), why);
    if (!r) {
      state.SkipWithError(("the replay " + replay + " " + why).c_str());
      return;
    }
    session.StartRecording(std::move(r));
  }
  PlayTheNextMatch(session);
  if (!services) {
    RemoveServices();
    for (int i = 0; i < 30; ++i) session.Step(kFrameSeconds);
  }
  if (!SceneIsAsClaimed(state, log, people, cityPeople)) {
    engine::Log::SetStderr(true);
    return;
  }
  std::vector<double> frameMs;
  frameMs.reserve(static_cast<std::size_t>(state.max_iterations));
  if (g_sites.enabled) {
    g_sites.Reset();
    g_sites.recording = true;
  }
  long long steadyFrames = 0, steadyAllocations = 0, ends = 0;
  for (auto _ : state) {
    const long long at = g_allocations.load(std::memory_order_relaxed);
    const auto start = std::chrono::steady_clock::now();
    session.Step(kFrameSeconds);
    frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (MatchRunning()) {
      ++steadyFrames;
      steadyAllocations += g_allocations.load(std::memory_order_relaxed) - at;
      continue;
    }
    // The match ended in this frame: the next one starts untimed.
    ++ends;
    state.PauseTiming();
    g_sites.recording = false;
    PlayTheNextMatch(session);
    g_sites.recording = g_sites.enabled;
    state.ResumeTiming();
  }
  g_sites.recording = false;
  if (g_sites.enabled) {
    char name[96];
    std::snprintf(name, sizeof name, "%d people in a city for %d%s", people, cityPeople,
                  services ? "" : ", without services");
    g_sites.Print(name, state.iterations());
  }
  if (record) session.StopRecording();
  state.counters["allocs_per_frame"] =
      steadyFrames ? static_cast<double>(steadyAllocations) / static_cast<double>(steadyFrames) : 0.0;
  state.counters["ends"] = static_cast<double>(ends);
  if (!frameMs.empty()) {
    const auto median = frameMs.begin() + static_cast<std::ptrdiff_t>(frameMs.size() / 2);
    std::nth_element(frameMs.begin(), median, frameMs.end());
    state.counters["median_ms"] = *median;
    const auto p95 = frameMs.begin() + static_cast<std::ptrdiff_t>(frameMs.size() * 95 / 100);
    std::nth_element(frameMs.begin(), p95, frameMs.end());
    state.counters["p95_ms"] = *p95;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // A line logged while the frames ran fails the run as one before them would.
  if (!SceneIsAsClaimed(state, log, people, cityPeople)) {
    engine::Log::SetStderr(true);
    return;
  }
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

/// 500 people with (R = 1) and without (R = 0) a replay recorded: what recording costs a frame.
void BM_MatchFrameRecorded(benchmark::State& state) {
  const bool record = state.range(0) != 0;
  RunMatchFrames(state, 500, 500, true, record);
  state.SetLabel(record ? "recorded" : "not recorded");
}

}  // namespace

BENCHMARK(BM_MatchFrameRecorded)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0)->Repetitions(3);
BENCHMARK(BM_MatchFrameServices)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0)->Repetitions(3);
BENCHMARK(BM_MatchFrame)->Arg(100)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_MatchFrame)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_MatchFrame)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_MatchFrameDefaultCity)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->MinTime(3.0);

int main(int argc, char** argv) {
  // --alloc_sites is ours: taken out before the benchmark library reads the rest.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--alloc_sites") == 0) g_sites.enabled = true;
    else argv[kept++] = argv[i];
  }
  argc = kept;
  if (g_sites.enabled) {
    void* warm[1];
    backtrace(warm, 1);  // loads the unwinder now, not inside a recorded frame
  }
  // Its matches end and save a best score: never into the player's own preferences.
  const ScratchDataFolder data;
  if (data.path().empty()) {
    std::fprintf(stderr, "match_frame_bench: %s\n", data.error().c_str());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return g_sceneFailed ? 1 : 0;
}
