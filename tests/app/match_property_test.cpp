// Whole matches played by the autopilot, checked against what must hold in every match.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/session.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/agents/kw_follower.h"
#include "game/match/kw_game_manager.h"

namespace {

struct MatchOutcome {
  MatchEnd end = MatchEnd::None;
  int endLines = 0;  // log lines of the stops, by name
  int leadLines = 0;
  int deadLines = 0;
  int timeOutLines = 0;
};

/// Plays one match and checks the invariants after every frame.
MatchOutcome PlayAndCheck(std::uint64_t seed, int leaders, const AutopilotStyle* style) {
  Options options;
  options.headless = true;
  options.autoplay = true;
  options.seed = seed;
  options.leaders = leaders;
  options.seconds = 66;  // past the 60 s countdown, to watch the ended match
  engine::Log::SetStderr(false);
  engine::ScopedLogCapture log;
  Session session(options);
  if (style) session.SetAutopilotStyle(*style);

  std::map<const Kw_Follower*, const Kw_GroupData*> atEnd;
  bool recorded = false;
  int frame = 0;
  session.RunHeadless([&] {
    ++frame;
    Kw_GameManager* manager = Kw_GameManager::Instance.Get();
    ASSERT_NE(manager, nullptr);
    const auto people = engine::FindObjectsOfType<Kw_Follower>();
    int inGroups = 0;
    for (const Kw_Follower* f : people) {
      // During a match a person follows exactly when it has a group; after it, members walk
      // again but keep their group.
      if (!Kw_GameManager::isGameEnded) {
        ASSERT_EQ(f->isFollowingLeader, f->data != nullptr) << f->name();
      }
      inGroups += f->data ? 1 : 0;
    }
    int counted = 0;
    std::set<int> ids;
    for (const GroupRef& g : manager->data) {
      counted += g->GroupCount;
      ids.insert(g->groupId);
    }
    ASSERT_EQ(ids.size(), manager->data.size()) << "every group is a group of its own";
    ASSERT_EQ(counted, inGroups) << "seed " << seed << " frame " << frame;

    if (Kw_GameManager::isGameEnded && !recorded) {
      recorded = true;
      for (const Kw_Follower* f : people) atEnd[f] = f->data.get();
    } else if (recorded) {
      for (const Kw_Follower* f : people) {
        auto it = atEnd.find(f);
        if (it != atEnd.end()) {
          ASSERT_EQ(f->data.get(), it->second) << "a conversion after the end";
        }
      }
    }
  });
  engine::Log::SetStderr(true);

  MatchOutcome out;
  out.end = Kw_GameManager::Instance ? Kw_GameManager::Instance->matchEnd : MatchEnd::None;
  out.leadLines = log.Count("stopGameByLead");
  out.deadLines = log.Count("StopGameByPlayerDead");
  out.timeOutLines = log.Count("StopGameByTimeOut");
  EXPECT_TRUE(recorded) << "seed " << seed << ": the match never ended";
  return out;
}

}  // namespace

void ExpectOneEnd(const MatchOutcome& o, std::uint64_t seed) {
  switch (o.end) {
    case MatchEnd::TimeOut:
      EXPECT_EQ(o.timeOutLines, 1);
      EXPECT_EQ(o.deadLines + o.leadLines, 0);
      break;
    case MatchEnd::PlayerDead:
      EXPECT_EQ(o.deadLines, 1);
      EXPECT_EQ(o.timeOutLines + o.leadLines, 0);
      break;
    case MatchEnd::LastGroupStanding:
      EXPECT_EQ(o.leadLines, 1);
      EXPECT_EQ(o.timeOutLines, 1) << "the lead end shows the time-out results";
      EXPECT_EQ(o.deadLines, 0);
      break;
    case MatchEnd::None:
      ADD_FAILURE() << "seed " << seed << " did not end";
  }
}

TEST(MatchProperties, EveryMatchEndsOnceTheCountsAddUpAndEveryEndHappens) {
  // Players of three kinds, each likely to meet one of the ends: a careful one runs out the
  // clock, a reckless one chases rival members while its own group is still empty, a hunter
  // facing two rivals wipes them out. Each plays seeds until its end comes (or the seeds run out); every
  // match played is checked.
  struct Player {
    const char* kind;
    AutopilotStyle style;
    int leaders;
    MatchEnd wanted;
  };
  const Player players[] = {
      {"careful", {.caution = 1.5f, .hunting = 0.5f}, 10, MatchEnd::TimeOut},
      {"reckless", {.caution = -1.0f, .appetite = 0.0f, .hunting = 0.0f}, 10, MatchEnd::PlayerDead},
      {"hunter", {.caution = 0.8f, .hunting = 5.0f}, 3, MatchEnd::LastGroupStanding},
  };
  constexpr int kSeeds = 5;
  for (const Player& p : players) {
    bool reached = false;
    for (std::uint64_t seed = 1; seed <= kSeeds && !reached; ++seed) {
      const MatchOutcome o = PlayAndCheck(seed, p.leaders, &p.style);
      if (HasFatalFailure()) return;
      ExpectOneEnd(o, seed);
      reached = o.end == p.wanted;
    }
    EXPECT_TRUE(reached) << "no " << p.kind << " match of " << kSeeds << " ended as expected";
  }
}

TEST(MatchProperties, TheSameSeedPlaysTheSameMatch) {
  auto play = [] {
    Options options;
    options.headless = true;
    options.autoplay = true;
    options.seed = 5;
    engine::Log::SetStderr(false);
    engine::ScopedLogCapture log;
    Session session(options);
    session.RunHeadless();
    engine::Log::SetStderr(true);
    std::vector<std::string> lines;
    for (const auto& l : log.lines()) lines.push_back(l.text);
    return std::make_pair(session.Report().Json(), lines);
  };
  EXPECT_EQ(play(), play());
}
