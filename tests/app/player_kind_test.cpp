// The plainer players beside the autopilot: the idle one starts the match and never touches the
// drag pad, the random one steers to headings of its own seed, about once a second.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/session.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "game/match/kw_game_manager.h"
#include "game/player/kw_touch_rotate_single.h"
#include "support/session_fixture.h"

namespace {

class PlayerKindTest : public SessionFixture {
 protected:
  static Options Small(PlayerKind player, std::uint64_t seed) {
    Options o = Headless();
    o.autoplay = true;
    o.player = player;
    o.seed = seed;
    o.leaders = 3;
    o.people = 30;
    o.fps = 10;
    return o;
  }

  static engine::Object* PlayersLeader() {
    Kw_GameManager* manager = Kw_GameManager::Instance.Get();
    return manager && !manager->data.empty() ? manager->data[0]->groupLeader.Get() : nullptr;
  }

  struct Steering {
    /// Each heading the drag pad published, in order, without repeats.
    std::vector<engine::Vector3> headings;
    float matchSeconds = 0;
  };

  /// Plays the match to its end and records what the drag pad published while it ran.
  static Steering Play(const Options& o) {
    Session s(o);
    Steering out;
    s.RunHeadless(
        [&] {
          const engine::Vector3 h = Kw_TouchRotateSingle::eulerRotation;
          if (Kw_GameManager::isGameStarted && h != engine::Vector3{} &&
              (out.headings.empty() || out.headings.back() != h))
            out.headings.push_back(h);
        },
        StopPolicy::MatchEnd);
    out.matchSeconds = s.Report().secondsPlayed;
    return out;
  }
};

TEST_F(PlayerKindTest, TheIdlePlayerStartsTheMatchAndNeverSteers) {
  const Options o = Small(PlayerKind::Idle, 3);
  Session s(o);
  int runningFrames = 0;
  s.RunHeadless(
      [&] {
        if (!Kw_GameManager::isGameStarted) return;
        engine::Object* leader = PlayersLeader();
        ASSERT_NE(leader, nullptr);
        // The leader itself may turn along a wall it runs into; the player never steers it.
        ++runningFrames;
        ASSERT_EQ(engine::Input::touchCount(), 0) << "a finger on the screen during the match";
        ASSERT_EQ(Kw_TouchRotateSingle::eulerRotation, engine::Vector3{})
            << "a heading published at frame " << runningFrames;
      },
      StopPolicy::MatchEnd);
  EXPECT_EQ(s.matchesStarted(), 1);
  EXPECT_TRUE(Kw_GameManager::isGameEnded);
  EXPECT_GT(runningFrames, 30) << "the match was over before the player could have steered";
}

TEST_F(PlayerKindTest, TheRandomPlayerSteersToTheHeadingsOfItsSeed) {
  const Steering first = Play(Small(PlayerKind::Random, 3));
  const Steering again = Play(Small(PlayerKind::Random, 3));
  const Steering other = Play(Small(PlayerKind::Random, 4));
  ASSERT_GT(first.matchSeconds, 10);
  EXPECT_EQ(first.headings, again.headings);
  EXPECT_NE(first.headings, other.headings);
  // A new heading about once a second (the drag that starts each hold adds one short step).
  const double perSecond = static_cast<double>(first.headings.size()) / first.matchSeconds;
  EXPECT_GT(perSecond, 0.5);
  EXPECT_LT(perSecond, 2.5);
  // Headings all round, not a drift one way.
  engine::Vector3 sum;
  for (const engine::Vector3& h : first.headings) sum += h.normalized();
  EXPECT_LT(sum.magnitude() / static_cast<float>(first.headings.size()), 0.5f);
}

}  // namespace
