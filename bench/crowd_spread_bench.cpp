// How the player's leader and its crowd move over whole headless matches; the time reported is
// the wall time of the matches, not a target.
//   BM_CrowdSpread/N  seeds 1 to N of the autopilot, pooled: every member's distance to the
//                     player's leader after each frame. mean_m and p90_m are over every sample;
//                     turn_mean_m and turn_p90_m only over the frames within kAfterTurnSeconds
//                     of a turn of the leader (its facing moved more than kTurnDegrees from
//                     where it last settled), where a crowd strings out; members is the mean
//                     group size sampled.
//   BM_LeaderLetGo    a player who steers once and lets go: a match for each of kHeadings
//                     headings held from the start to the end. stalled_share is the share of
//                     frames in which the leader made less than half its stride (pinned on a
//                     wall or in a corner); cells is how many 10 m squares of the city it
//                     crossed per match.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <utility>
#include <vector>

#include "app/options.h"
#include "app/scratch_data_folder.h"
#include "app/session.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "game/agents/kw_follower.h"
#include "game/match/kw_game_manager.h"
#include "game/player/kw_touch_rotate_single.h"

namespace {

constexpr float kTurnDegrees = 60;
constexpr float kAfterTurnSeconds = 3;
constexpr int kHeadings = 8;
// What the leader runs in a frame at 6 m/s and 30 frames a second.
constexpr float kLeaderStride = 6.0f / 30;

double Mean(const std::vector<float>& v) {
  double sum = 0;
  for (float x : v) sum += x;
  return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

double Percentile(std::vector<float> v, int pct) {
  if (v.empty()) return 0;
  const auto at = v.begin() + static_cast<std::ptrdiff_t>(v.size() * static_cast<std::size_t>(pct) / 100);
  std::nth_element(v.begin(), at, v.end());
  return *at;
}

struct Samples {
  std::vector<float> all, afterTurn;
  double memberFrames = 0, frames = 0;
};

void PlayOne(std::uint64_t seed, Samples& out) {
  Options options;
  options.headless = true;
  options.autoplay = true;
  options.seed = seed;
  Session session(options);
  engine::Vector3 settled{};
  bool haveSettled = false;
  float turnUntil = -1;
  std::vector<Kw_Follower*> people;
  session.RunHeadless(
      [&] {
        if (!Kw_GameManager::isGameStarted || Kw_GameManager::isGameEnded) return;
        Kw_GameManager* manager = Kw_GameManager::Instance.Get();
        if (!manager || manager->data.empty()) return;
        engine::Object* leader = manager->data[0]->groupLeader.Get();
        if (!leader) return;
        const float now = engine::Time::time();
        const engine::Vector3 at = leader->transform().position();
        const engine::Vector3 facing = leader->transform().forward();
        if (!haveSettled) {
          settled = facing;
          haveSettled = true;
        }
        const float cosTurn = std::cos(kTurnDegrees * 3.14159265f / 180);
        if (engine::Vector3::Dot(facing, settled) < cosTurn) {
          settled = facing;
          turnUntil = now + kAfterTurnSeconds;
        }
        engine::Engine::Current().FindObjectsOfType(people);
        int members = 0;
        for (Kw_Follower* f : people) {
          if (!f->isFollowingLeader || !f->data || f->data->groupId != 0) continue;
          const engine::Vector3 p = f->transform().position();
          const float d = std::hypot(p.x - at.x, p.z - at.z);
          out.all.push_back(d);
          if (now < turnUntil) out.afterTurn.push_back(d);
          ++members;
        }
        out.memberFrames += members;
        out.frames += 1;
      },
      StopPolicy::MatchEnd);
}

void BM_CrowdSpread(benchmark::State& state) {
  engine::Log::SetStderr(false);
  Samples samples;
  for (auto _ : state) {
    samples = {};
    for (std::int64_t seed = 1; seed <= state.range(0); ++seed) PlayOne(static_cast<std::uint64_t>(seed), samples);
  }
  engine::Log::SetStderr(true);
  state.counters["mean_m"] = Mean(samples.all);
  state.counters["p90_m"] = Percentile(samples.all, 90);
  state.counters["turn_mean_m"] = Mean(samples.afterTurn);
  state.counters["turn_p90_m"] = Percentile(samples.afterTurn, 90);
  state.counters["members"] = samples.frames > 0 ? samples.memberFrames / samples.frames : 0;
}

void BM_LeaderLetGo(benchmark::State& state) {
  engine::Log::SetStderr(false);
  double stalled = 0, frames = 0, cells = 0;
  for (auto _ : state) {
    stalled = frames = cells = 0;
    for (int k = 0; k < kHeadings; ++k) {
      // Off the axes, so that no heading runs down the middle of a street.
      const float a = static_cast<float>(k) * 6.2831853f / kHeadings + 0.3f;
      const engine::Vector3 heading{std::sin(a), 0, std::cos(a)};
      Options options;
      options.headless = true;
      options.seed = 1;
      Session session(options);
      engine::Vector3 last{};
      bool moving = false;
      std::set<std::pair<int, int>> crossed;
      session.RunHeadless(
          [&] {
            Kw_GameManager* manager = Kw_GameManager::Instance.Get();
            if (!manager || Kw_GameManager::isGameEnded) return;
            if (!Kw_GameManager::isGameStarted) {
              manager->StartGame();  // as the Space key does
              return;
            }
            Kw_TouchRotateSingle::eulerRotation = heading;
            engine::Object* leader = manager->data.empty() ? nullptr : manager->data[0]->groupLeader.Get();
            if (!leader) return;
            const engine::Vector3 p = leader->transform().position();
            if (moving && engine::Vector3::Distance(p, last) < 0.5f * kLeaderStride) stalled += 1;
            frames += 1;
            last = p;
            moving = true;
            crossed.insert({static_cast<int>(std::floor(p.x / 10)), static_cast<int>(std::floor(p.z / 10))});
          },
          StopPolicy::MatchEnd);
      cells += static_cast<double>(crossed.size());
    }
  }
  engine::Log::SetStderr(true);
  state.counters["stalled_share"] = frames > 0 ? stalled / frames : 0;
  state.counters["cells"] = cells / kHeadings;
}

}  // namespace

BENCHMARK(BM_CrowdSpread)->Arg(64)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_LeaderLetGo)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
  const ScratchDataFolder data;
  if (data.path().empty()) {
    std::fprintf(stderr, "crowd_spread_bench: %s\n", data.error().c_str());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
