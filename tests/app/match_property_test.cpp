// Whole matches played by the autopilot, checked against what must hold in every match.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/session.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/player_prefs.h"
#include "engine/input/input.h"
#include "game/agents/kw_follower.h"
#include "game/match/kw_game_manager.h"

namespace {

/// Checks each group's count against what people did since the last frame: a group gains one
/// for each person who came to it (from another group, from no group, or back from walking
/// neutral), and loses one for each of its following members who went to another. Counts are
/// never negative. People who walk neutral after a match keep their group and count in it.
class CountLedger {
 public:
  /// Call after every frame; returns a description of the first disagreement, or "".
  std::string Check() {
    Kw_GameManager* manager = Kw_GameManager::Instance.Get();
    if (!manager) return "no match manager";
    if (manager != manager_) {  // a new scene: new rows, new people
      manager_ = manager;
      people_.clear();
      counts_.clear();
    }
    std::map<const Kw_GroupData*, int> change;
    std::map<const Kw_Follower*, Seen> now;
    for (const Kw_Follower* f : engine::FindObjectsOfType<Kw_Follower>()) {
      const Seen was = people_.count(f) ? people_[f] : Seen{};
      const Seen is{f->data.get(), f->isFollowingLeader};
      now[f] = is;
      // The frame a match ends may take someone in and then turn every member neutral.
      const bool joined = is.group && (is.group != was.group || (is.following && !was.following));
      if (joined) {
        change[is.group] += 1;
        if (was.following && was.group) change[was.group] -= 1;
      }
    }
    std::string error;
    for (const GroupRef& g : manager->data) {
      const int before = counts_.count(g.get()) ? counts_[g.get()] : g->GroupCount;
      if (error.empty() && g->GroupCount < 0) error = g->LeaderName + "'s count is " + std::to_string(g->GroupCount);
      if (error.empty() && counts_.count(g.get()) && g->GroupCount - before != change[g.get()])
        error = g->LeaderName + "'s count went from " + std::to_string(before) + " to " +
                std::to_string(g->GroupCount) + ", its people say by " + std::to_string(change[g.get()]);
      counts_[g.get()] = g->GroupCount;
    }
    people_ = std::move(now);
    return error;
  }

 private:
  struct Seen {
    const Kw_GroupData* group = nullptr;
    bool following = false;
  };
  const Kw_GameManager* manager_ = nullptr;
  std::map<const Kw_Follower*, Seen> people_;
  std::map<const Kw_GroupData*, int> counts_;
};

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
    case MatchEnd::None: ADD_FAILURE() << "seed " << seed << " did not end";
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
    // The stored record is an input too: whether the end beats the best depends on it.
    engine::PlayerPrefs::DeleteAll();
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

TEST(MatchProperties, CountsStayTrueAcrossTheEndOfAMatchAndASecondMatchAfterAReload) {
  // After a match the people walk neutral in their old groups' colours. Space then must not
  // start a match in that scene; the reload that PLAY AGAIN does builds a fresh one, whose
  // second match is checked frame by frame like the first. The first ends early (forced after
  // 15 s if the player has not died by then) so that both matches fit in a short test.
  constexpr float kDt = 1.0f / 30.0f;
  constexpr int kFirstMatchFrames = 15 * 30;
  for (std::uint64_t seed = 1; seed <= 2; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Options options;
    options.headless = true;
    options.autoplay = true;
    options.seed = seed;
    options.leaders = 5;
    engine::Log::SetStderr(false);
    engine::ScopedLogCapture log;
    Session session(options);
    session.SetAutopilotStyle({.caution = -1.0f, .appetite = 0.0f, .hunting = 0.0f});
    CountLedger ledger;
    auto play = [&](const char* which, int frames) {
      for (int frame = 0; frame < frames && !Kw_GameManager::isGameEnded; ++frame) {
        session.Step(kDt);
        const std::string error = ledger.Check();
        ASSERT_EQ(error, "") << which << " match, frame " << frame;
      }
      if (!Kw_GameManager::isGameEnded) return;
      session.Step(kDt);  // the frame after the end turns the members neutral
      ASSERT_EQ(ledger.Check(), "") << which << " match, after the end";
    };
    auto pressSpace = [&] {
      engine::Input::PressKey(engine::KeyCode::Space);
      session.Step(kDt);
      engine::Input::ReleaseKey(engine::KeyCode::Space);
      ASSERT_EQ(ledger.Check(), "") << "at a key press";
    };

    for (int i = 0; i < 60 && !Kw_GameManager::isGameStarted; ++i) session.Step(kDt);  // the autopilot's PLAY
    ASSERT_TRUE(Kw_GameManager::isGameStarted);
    ASSERT_NO_FATAL_FAILURE(play("first", kFirstMatchFrames));
    if (!Kw_GameManager::isGameEnded) {
      Kw_GameManager::Instance->StopGameByPlayerDead();
      ASSERT_NO_FATAL_FAILURE(play("first", 1));
    }
    ASSERT_NO_FATAL_FAILURE(pressSpace());
    ASSERT_FALSE(Kw_GameManager::isGameStarted) << "Space started a match in the ended scene";
    ASSERT_NO_FATAL_FAILURE(play("ended", 2 * 30));

    session.SetAutopilotStyle({.caution = 1.5f, .hunting = 0.5f});  // a careful player, who lives on
    session.engine().ReloadActiveScene();                           // as PLAY AGAIN does
    session.Step(kDt);
    ASSERT_FALSE(Kw_GameManager::isGameEnded);
    ASSERT_NO_FATAL_FAILURE(pressSpace());
    ASSERT_TRUE(Kw_GameManager::isGameStarted) << "Space did not start the reloaded scene's match";
    ASSERT_NO_FATAL_FAILURE(play("second", 20 * 30));
    for (const GroupRef& g : Kw_GameManager::Instance->data) EXPECT_GE(g->GroupCount, 0) << g->LeaderName;
  }
  engine::Log::SetStderr(true);
}
