// --people: the match starts with that crowd, refills it as fast for its size, and stops at
// five times as many.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "app/session.h"
#include "engine/core/log.h"
#include "game/agents/kw_follower.h"
#include "game/match/kw_game_manager.h"
#include "game/scenes/game_scene.h"

namespace {

/// People started by `seconds` of an autopiloted headless match with `people` at the start.
int StartedBy(int people, double seconds) {
  Options o;
  o.headless = true;
  o.autoplay = true;
  o.seed = 2;
  o.people = people;
  o.seconds = seconds;
  Session s(o);
  EXPECT_EQ(s.RunHeadless(), 0);
  EXPECT_TRUE(Kw_GameManager::isGameStarted);
  return Kw_Follower::TotalFollowersCount;
}

TEST(PeopleOption, TheRefillScalesWithTheCrowdUpToItsCap) {
  engine::Log::SetStderr(false);
  // Twelve seconds: ten of them past the first spawn tick, well short of any cap.
  const int standard = StartedBy(100, 12) - 100;
  ASSERT_GT(standard, 20);
  struct Case {
    int people;
    double ratio;
  };
  for (const Case c : {Case{30, 0.3}, Case{250, 2.5}}) {
    SCOPED_TRACE(c.people);
    const int refill = StartedBy(c.people, 12) - c.people;
    EXPECT_NEAR(refill, standard * c.ratio, 2.0);
  }
  engine::Log::SetStderr(true);
}

TEST(PeopleOption, TheCapIsFiveTimesTheCrowdAndTheDefaultsStay) {
  engine::Log::SetStderr(false);
  for (const auto& [people, start, cap] :
       {std::tuple{0, 100, 500}, std::tuple{10, 10, 50}, std::tuple{20000, 20000, 100000}}) {
    SCOPED_TRACE(people);
    Options o;
    o.headless = true;
    o.people = people;
    o.scene = kGameSceneName;  // the match manager lives in the game scene, after the boot
    Session s(o);
    Kw_GameManager* manager = Kw_GameManager::Instance.Get();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->startingPeopleCount, start);
    EXPECT_EQ(manager->globalFollowersLimit, cap);
  }
  engine::Log::SetStderr(true);
}

TEST(PeopleOption, AGivenSceneKeepsItsOwnCrowdAndTheOptionScalesIt) {
  engine::Log::SetStderr(false);
  GameSceneDef scene;
  scene.startingPeople = 40;
  scene.peopleLimit = 40;  // no refill, as a benchmark plays
  scene.peoplePerSpawnTick = 0;
  for (const auto& [people, start, cap] : {std::tuple{0, 40, 40}, std::tuple{80, 80, 80}}) {
    SCOPED_TRACE(people);
    Options o;
    o.headless = true;
    o.people = people;
    o.scene = kGameSceneName;
    Session s(o, scene);
    Kw_GameManager* manager = Kw_GameManager::Instance.Get();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->startingPeopleCount, start) << "not the settings' crowd";
    EXPECT_EQ(manager->globalFollowersLimit, cap);
    EXPECT_EQ(manager->peoplePerSpawnTick, 0);
  }
  engine::Log::SetStderr(true);
}

}  // namespace
