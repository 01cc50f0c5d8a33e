// The game's process-wide values (instances, counters, match flags, the heading) outlive scene
// loads but start afresh with each engine: a session, a test fixture, a second engine.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/session.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/agents/kw_follower.h"
#include "game/camera/kw_on_screen_objs_count.h"
#include "game/match/kw_all_nodes.h"
#include "game/match/kw_game_manager.h"
#include "game/monetisation/mx_ad_manager.h"
#include "game/player/kw_player_controller.h"
#include "game/player/kw_steering_wheel.h"
#include "game/player/kw_touch_rotate_single.h"
#include "game/samples/agent_target.h"
#include "game/screens/menu.h"
#include "game/screens/mx_menu.h"
#include "game/screens/mx_time_out.h"
#include "support/match_scene.h"
#include "support/state_cases.h"

namespace {

// An instance handle left pointing at a live component of the engine that set it (on an
// inactive object, so that it runs none of its own setup).
template <class T>
std::function<void()> Leave(engine::Handle<T>& instance) {
  return [&instance] {
    engine::Object& o = engine::CreateObject("left");
    o.SetActive(false);
    instance = o.AddComponent<T>();
  };
}

std::vector<StateCase> Cases() {
  return {
      {"isGameStarted", [] { Kw_GameManager::isGameStarted = true; }, [] { return !Kw_GameManager::isGameStarted; }},
      {"isGameEnded", [] { Kw_GameManager::isGameEnded = true; }, [] { return !Kw_GameManager::isGameEnded; }},
      {"game manager", Leave(Kw_GameManager::Instance), [] { return Kw_GameManager::Instance.Get() == nullptr; }},
      {"node registry", Leave(Kw_AllNodes::Instance), [] { return Kw_AllNodes::Instance.Get() == nullptr; }},
      {"killedBy", [] { Kw_PlayerController::killedBy = "Violet"; },
       [] { return Kw_PlayerController::killedBy.empty(); }},
      {"eulerRotation",
       [] {
         Kw_TouchRotateSingle::eulerRotation = {0, 0, -1};
       },
       [] { return Kw_TouchRotateSingle::eulerRotation == engine::Vector3{}; }},
      {"rotationAxis",
       [] {
         Kw_SteeringWheel::rotationAxis = {0, 0, 30};
       },
       [] { return Kw_SteeringWheel::rotationAxis == engine::Vector3{}; }},
      {"ObjectCount", [] { Kw_OnScreenObjsCount::ObjectCount = 12; },
       [] { return Kw_OnScreenObjsCount::ObjectCount == 0; }},
      {"TotalFollowersCount", [] { Kw_Follower::TotalFollowersCount = 300; },
       [] { return Kw_Follower::TotalFollowersCount == 0; }},
      {"menu", Leave(menu::instance), [] { return menu::instance.Get() == nullptr; }},
      {"Mx_Menu", Leave(Mx_Menu::instance), [] { return Mx_Menu::instance.Get() == nullptr; }},
      {"Mx_TimeOut", Leave(Mx_TimeOut::instance), [] { return Mx_TimeOut::instance.Get() == nullptr; }},
      {"ad manager", Leave(Mx_ADManager::_instance), [] { return Mx_ADManager::_instance.Get() == nullptr; }},
      {"update dialog shown once (isf)", [] { Mx_ADManager::isf = true; }, [] { return !Mx_ADManager::isf; }},
      {"agent rigs' shared target", [] { agentTarget::thisTransform = engine::CreateObject("target"); },
       [] { return agentTarget::thisTransform.Get() == nullptr; }},
  };
}

TEST(GameStatics, EachIsBackToItsDefaultInTheNextEngine) {
  ExpectEachAtItsDefaultInTheNextEngine(Cases(), NextEngine::InsideTheFirst);
}

// A fixture that leaves every static changed, then a fixture after it: the second starts clean.
class LeavesStatics : public MatchScene {};

TEST_F(LeavesStatics, AFixtureAfterOneThatChangedThemStartsClean) {
  Build();
  const std::vector<StateCase> cases = Cases();
  for (const StateCase& c : cases) c.change();
  for (const StateCase& c : cases) ASSERT_FALSE(c.isDefault()) << c.name;
  // The next test's fixture, built here as the test runner would build it.
  struct Next : MatchScene {
    void TestBody() override {}
  };
  Next next;
  for (const StateCase& c : cases) {
    if (c.name == "killedBy") continue;  // the match fixture plants a stale name on purpose
    EXPECT_TRUE(c.isDefault()) << c.name;
  }
}

TEST(GameStatics, ASessionStartsWithTheMatchFlagsAndHeadingAtTheirDefaults) {
  engine::Log::SetStderr(false);
  {
    engine::Engine earlier;
    for (const StateCase& c : Cases()) c.change();
  }
  Options o;
  o.headless = true;
  Session s(o);  // the menu of a fresh game scene
  EXPECT_FALSE(Kw_GameManager::isGameStarted);
  EXPECT_FALSE(Kw_GameManager::isGameEnded);
  EXPECT_TRUE(Kw_PlayerController::killedBy.empty());
  EXPECT_EQ(Kw_TouchRotateSingle::eulerRotation, engine::Vector3{});
  EXPECT_EQ(Kw_SteeringWheel::rotationAxis, engine::Vector3{});
  EXPECT_EQ(Kw_Follower::TotalFollowersCount, 0);
  engine::Log::SetStderr(true);
}

}  // namespace
