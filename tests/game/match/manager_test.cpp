#include <set>
#include <string>
#include <vector>

#include "engine/anim/animation_instancing_manager.h"
#include "engine/core/time.h"
#include "game/match/match_roles.h"
#include "support/match_scene.h"
#include "support/wiring_faults.h"

using engine::KeyCode;

class Manager : public MatchScene {
 protected:
  // The manager knows its player and camera by their roles; the test checks the components.
  Kw_PlayerController* Player() { return dynamic_cast<Kw_PlayerController*>(manager().playerInstance.Get()); }
  // A reference cast: a camera script of another type throws std::bad_cast here, while Player()
  // returns null for the test to assert on.
  Kw_CamFollower& Camera() { return dynamic_cast<Kw_CamFollower&>(*manager().camScript); }
};

TEST_F(Manager, EnablingResetsTheFlagsAndBindsThePlayer) {
  // The flags are dirtied and instancing is switched off before the scene exists, so the
  // expectations below hold only if enabling the manager sets all three again.
  Kw_GameManager::isGameEnded = true;
  Kw_GameManager::isGameStarted = true;
  engine::AnimationInstancingManager::UseInstancing(false);
  Build();
  EXPECT_TRUE(engine::AnimationInstancingManager::IsInstancing()) << "the scene draws its crowd instanced";
  EXPECT_FALSE(Kw_GameManager::isGameEnded);
  EXPECT_FALSE(Kw_GameManager::isGameStarted);
  EXPECT_EQ(engine::Time::targetFrameRate(), 30);
  Kw_PlayerController* player = Player();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->data, row(0));
  ASSERT_TRUE(row(0)->crownObj);
  EXPECT_FALSE(row(0)->crownObj->activeSelf()) << "the player's crown starts hidden";
  EXPECT_TRUE(manager().camScript->enabled());
  // The script is enabled but canUpdate stays false until StartGame; the next test sees it turn
  // true.
  EXPECT_FALSE(Camera().canUpdate);
}

TEST_F(Manager, StartGamePlacesLeadersBadgesAndPeopleThenFlagsTheMatch) {
  // Five badges for four rows: one more than needed, so the start goes ahead with a badge left
  // over. With fewer badges than rows it is refused, as a later test shows.
  Build({.leaderCount = 4, .badges = 5, .startingPeople = 5});
  engine::ScopedLogCapture log;
  // A stale count, so that the 0 expected after the start proves the reset.
  Kw_OnScreenObjsCount::ObjectCount = 9;
  manager().StartGame();
  EXPECT_EQ(log.IndexOf("Start Game Called "), 0);
  EXPECT_EQ(Kw_OnScreenObjsCount::ObjectCount, 0);
  EXPECT_TRUE(Kw_GameManager::isGameStarted);
  EXPECT_TRUE(Camera().canUpdate);

  // Badges go to rows in the order in which this search lists them: badge 0 to the player's row,
  // badge i to row i.
  const auto badges = engine.FindObjectsOfType<Kw_Indicator>();
  EXPECT_EQ(row(0)->indicatorInstance.Get(), badges[0]);
  EXPECT_EQ(row(0)->indicatorInstance->group(), row(0)) << "the player's badge is bound by the player";
  // Row 0 is left out because its leader is the player's own object, not one spawned by the start.
  for (int i = 1; i < 4; ++i) {
    engine::Object* leader = row(i)->groupLeader.Get();
    ASSERT_NE(leader, nullptr);
    EXPECT_EQ(leader->name, "Leader " + std::to_string(i));
    EXPECT_EQ(leader->GetComponent<Kw_Leader>()->data, row(i));
    EXPECT_EQ(leader->transform().position().y, 0);
    // Which node a leader gets is left open, but its pose must equal some node's exactly, position
    // and rotation from the same node.
    bool onNode = false;
    for (const auto& n : Kw_AllNodes::Instance->Nodes)
      onNode = onNode ||
               (n->position() == leader->transform().position() && n->rotation() == leader->transform().rotation());
    EXPECT_TRUE(onNode) << "a leader stands on a node with its pose";
    EXPECT_EQ(row(i)->indicatorInstance.Get(), badges[static_cast<std::size_t>(i)]);
    EXPECT_EQ(badges[static_cast<std::size_t>(i)]->onScreenName->text, row(i)->LeaderName);
  }
  // The list is filled within StartGame, while the followers' counter moves only when each person
  // starts in the next step. Code that reads the counter straight after the call still sees 0.
  EXPECT_EQ(manager().objList.size(), 5u);
  EXPECT_EQ(Kw_Follower::TotalFollowersCount, 0) << "people start after the spawning call";
  Step();
  EXPECT_EQ(Kw_Follower::TotalFollowersCount, 5);
  EXPECT_EQ(manager().objList.front()->name, "Follower 1");
}

TEST_F(Manager, AComputerRowWithThePlayersLookGetsTheFillLook) {
  Build({.leaderCount = 4, .badges = 4});
  row(2)->leaderMaterial = row(0)->leaderMaterial;
  // The looks expected after the deal: those of rows 1 and 3, and the fill look in place of row
  // 2's. A multiset ignores which row got which look, since the shuffle may move them, but still
  // notices one that is lost or doubled.
  std::multiset<engine::Material*> before;
  for (int i = 1; i < 4; ++i) before.insert(i == 2 ? fill.get() : row(i)->leaderMaterial.get());
  manager().StartGame();
  std::multiset<engine::Material*> after;
  for (int i = 1; i < 4; ++i) after.insert(row(i)->leaderMaterial.get());
  EXPECT_EQ(after, before) << "the shuffle only moves looks among the computer rows";
  EXPECT_EQ(after.count(row(0)->leaderMaterial.get()), 0u);
}

TEST_F(Manager, EveryGroupShowsTheColourOfTheLookItWearsAndNoRivalWearsThePlayers) {
  Build({.leaderCount = 4, .badges = 4});
  // The player took row 2's look: row 2 takes the spare one, and every colour shown follows
  // the look dealt, the player's included.
  row(2)->leaderMaterial = row(0)->leaderMaterial;
  manager().StartGame();
  std::set<engine::Material*> worn;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(row(i)->leaderMaterial);
    worn.insert(row(i)->leaderMaterial.get());
    // The colour shown takes red, green and blue from the look, and its alpha must be 1 whatever
    // the material's own alpha is.
    const engine::Color look = row(i)->leaderMaterial->color;
    EXPECT_EQ(row(i)->groupColor, (engine::Color{look.r, look.g, look.b, 1}));
  }
  EXPECT_EQ(worn.size(), 4u) << "every group wears a look of its own";
}

TEST_F(Manager, AnEarnedLookTooCloseToARowsLookSendsThatRowToTheSpareLook) {
  Build({.leaderCount = 4, .badges = 4});
  // Rows 1 and 3 are plainly red and blue, far from the player's look. Row 2's differs from it by
  // only 0.07 in red and 0.02 in blue, yet is a separate material, so comparing pointers would not
  // find the clash.
  row(1)->leaderMaterial->color = {0.9f, 0.1f, 0.1f};
  row(2)->leaderMaterial->color = {0.65f, 1.0f, 0.02f};
  row(3)->leaderMaterial->color = {0.1f, 0.1f, 0.9f};
  // A look of the player's own, a shade off row 2's.
  row(0)->leaderMaterial = std::make_shared<engine::Material>("earned", engine::Color{0.72f, 1.0f, 0.0f});
  // Kept before the start, because the shuffle may hand any look to any computer row; afterwards
  // no row at all may wear this one.
  const engine::MaterialRef near = row(2)->leaderMaterial;
  manager().StartGame();
  for (int i = 1; i < 4; ++i) EXPECT_NE(row(i)->leaderMaterial, near) << i;
  int spares = 0;
  for (int i = 1; i < 4; ++i) spares += row(i)->leaderMaterial == fill ? 1 : 0;
  EXPECT_EQ(spares, 1) << "one row, and only one, takes the spare look";
}

TEST_F(Manager, BothCallsOfATickSeeTheSameCountSoTheCapIsPassedByUpToTwo) {
  // At the limit the greater-than test still lets both calls of the tick through.
  Build({.startingPeople = 4, .followersLimit = 4});
  manager().StartGame();
  // 1.9 s is just short of the first tick and 2.1 s just past it, so the step from 4 to 6 belongs
  // to that tick alone: 4 > 4 is false for both of its calls. From then on 6 > 4 holds and both
  // calls add nobody.
  StepSeconds(1.9f);
  EXPECT_EQ(PeopleCount(), 4);
  StepSeconds(0.2f);  // the first tick at 2 s
  EXPECT_EQ(PeopleCount(), 6);
  StepSeconds(3);
  EXPECT_EQ(PeopleCount(), 6) << "past the limit nobody else is spawned";
  EXPECT_EQ(manager().objList.size(), 6u);
}

TEST_F(Manager, SpawningGoesOnAfterTheMatchStops) {
  Build({.startingPeople = 2, .followersLimit = 6});
  manager().StartGame();
  StepSeconds(0.5f);
  manager().StopGameByPlayerDead();
  StepSeconds(4);
  EXPECT_FALSE(Kw_GameManager::isGameStarted);
  // Growing in pairs, 2 becomes 4, 6 and then 8: a count of 6 is not greater than the limit of 6,
  // so one more pair gets in.
  EXPECT_EQ(PeopleCount(), 8) << "two schedules keep spawning behind the result panel, up to the cap";
}

TEST_F(Manager, SpaceOrUpArrowStartsAMatchOnlyWhenNoneRuns) {
  Build();
  // The order of the keys matters: Space starts the match, and Up Arrow then arrives while it
  // runs. The log capture is new for each key, so the second one must hold no start line.
  for (KeyCode key : {KeyCode::Space, KeyCode::UpArrow}) {
    engine::ScopedLogCapture log;
    engine::Input::PressKey(key);
    Step();
    engine::Input::ReleaseKey(key);
    EXPECT_EQ(log.Count("Start Game Called "), key == KeyCode::Space ? 1 : 0);
    EXPECT_TRUE(Kw_GameManager::isGameStarted);
  }
}

TEST_F(Manager, EachStopEndsTheMatchAndShowsItsPanel) {
  struct Case {
    void (Kw_GameManager::*stop)();
    // The stop's entire log in order. A stop by lead has one line more because it ends the match
    // through StopGameByTimeOut.
    std::vector<std::string> log;
    bool timeOutPanel;
  };
  // Every row is empty: the player's row 0 ranks last among equals.
  const Case cases[] = {
      {&Kw_GameManager::StopGameByTimeOut, {"StopGameByTimeOut", "verdict: 4TH PLACE size 0, kills 0, place 4"}, true},
      {&Kw_GameManager::StopGameByPlayerDead,
       {"StopGameByPlayerDead", "verdict: CAUGHT BY GROUP 2 size 0, kills 0, place 4"},
       false},
      {&Kw_GameManager::stopGameByLead,
       {"stopGameByLead", "StopGameByTimeOut", "verdict: 4TH PLACE size 0, kills 0, place 4"},
       true},
  };
  Build();
  // All cases share one scene, so a stop must not leave the previous case's panel up: after the
  // second case timeOutPanel is inactive although the first case showed it.
  for (const Case& c : cases) {
    manager().StartGame();
    // Set for every case, but only the stop by the player's death puts it in the title, in
    // capitals.
    Kw_PlayerController::killedBy = "Group 2";
    // Opened after StartGame, so the start's own lines stay out and the whole capture can be
    // compared.
    engine::ScopedLogCapture log;
    (manager().*c.stop)();
    std::vector<std::string> lines;
    for (const auto& l : log.lines()) lines.push_back(l.text);
    EXPECT_EQ(lines, c.log);
    EXPECT_TRUE(Kw_GameManager::isGameEnded);
    EXPECT_FALSE(Kw_GameManager::isGameStarted);
    auto* ui = engine.FindObjectOfType<Mx_UIManager>();
    EXPECT_EQ(ui->timeOutPanel->activeSelf(), c.timeOutPanel);
    EXPECT_EQ(ui->killedByPanel->activeSelf(), !c.timeOutPanel);
    EXPECT_FALSE(ui->menuPanel->activeSelf());
  }
}

TEST_F(Manager, AKeyStartAfterTheEndLeavesTheEndedMatchAsItIs) {
  Build({.leaderCount = 3, .badges = 3});
  for (const KeyCode key : {KeyCode::Space, KeyCode::UpArrow}) {
    ASSERT_TRUE(engine.LoadScene("Match"));  // a fresh scene for each key
    manager().StartGame();
    engine::Handle<engine::Object> first = row(1)->groupLeader;
    manager().StopGameByTimeOut();
    // Counted after the stop. Spawning goes on behind the panel, but one step is far shorter than
    // the 2 s to the first tick, so any change would come from the key.
    const int people = PeopleCount();
    engine::Input::PressKey(key);
    Step();
    engine::Input::ReleaseKey(key);
    EXPECT_FALSE(Kw_GameManager::isGameStarted);
    EXPECT_TRUE(Kw_GameManager::isGameEnded);
    // Three rows less the player's own leave two computer leaders.
    EXPECT_EQ(LeaderCount(), 2) << "no second set of leaders";
    EXPECT_EQ(PeopleCount(), people) << "no second crowd";
    EXPECT_EQ(row(1)->groupLeader.Get(), first.Get());
  }
}

TEST_F(Manager, MissingSceneDataStopsTheStartWithALogLine) {
  Build({.leaderCount = 4, .badges = 2});
  engine::ScopedLogCapture log;
  ExpectWiringFaults faults;
  manager().StartGame();
  // The refusal comes before the flag is raised or a person is placed, so a start that lacks
  // badges leaves no half-built match behind.
  EXPECT_FALSE(Kw_GameManager::isGameStarted);
  EXPECT_EQ(PeopleCount(), 0);
  EXPECT_EQ(log.lines().size(), 2u);  // the start line and the reason
  EXPECT_EQ(faults.messages(), std::vector<std::string>{"Kw_GameManager: 2 badges in the scene, 4 needed"});
}

TEST_F(Manager, Follows2AddsOnePersonUncappedAtTheTemplatesPose) {
  // A limit of 0 and a counter of 1000 would both stop the scheduled spawning; Follows2 looks at
  // neither.
  Build({.startingPeople = 0, .followersLimit = 0});
  Kw_Follower::TotalFollowersCount = 1000;
  engine::Object* p = manager().Follows2();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(manager().objList.size(), 1u);
  EXPECT_EQ(p->transform().position(), (engine::Vector3{}));
}

// The manager needs of the player and the screens only their roles: stand-ins that record the
// calls play both parts.
class RecordingPlayer : public MatchPlayer {
 public:
  std::vector<std::string> calls;
  // Nothing in the test fills this, so row() hands the manager an empty reference.
  GroupRef data;
  void SetUp() override { calls.push_back("SetUp"); }
  void startPlayer() override { calls.push_back("start"); }
  void haltPlayer() override { calls.push_back("halt"); }
  void offerEndOfMatch() override { calls.push_back("offer"); }
  const GroupRef& row() const override { return data; }
  std::string caughtBy() const override { return "Catcher"; }
};

class RecordingScreens : public MatchScreens {
 public:
  std::vector<std::string> shown;
  void ShowVerdict(const MatchVerdict& v) override { shown.push_back("verdict " + v.Title()); }
  void ShowTimeOut() override { shown.push_back("time-out"); }
  void ShowKilledBy() override { shown.push_back("killed-by"); }
};

class ManagerRoles : public TestWorld {};

TEST_F(ManagerRoles, TheManagerDrivesAnyPlayerAndScreensThroughTheirRoles) {
  auto& screens = engine.CreateObject("Screens").AddComponent<RecordingScreens>();
  engine::Object& leader = engine.CreateObject("Player");
  auto& player = leader.AddComponent<RecordingPlayer>();
  engine::Object& m = engine.CreateObject("GameManager");
  // Inactive while it is put together: enabling the manager binds the player from row 0's leader
  // and calls SetUp, so the row must be complete before SetActive(true).
  m.SetActive(false);
  auto& gm = m.AddComponent<Kw_GameManager>();
  gm.data.push_back(std::make_shared<Kw_GroupData>());
  gm.data[0]->groupLeader = leader;
  m.SetActive(true);
  EXPECT_EQ(gm.playerInstance.Get(), &player);
  EXPECT_EQ(player.calls, std::vector<std::string>{"SetUp"});

  // Neither stop follows a start, yet each one halts the player, makes the offers and shows its
  // own panel. No verdict is shown separately, because the panel comes within the stop itself.
  gm.StopGameByTimeOut();
  gm.StopGameByPlayerDead();
  EXPECT_EQ(player.calls, (std::vector<std::string>{"SetUp", "halt", "offer", "halt", "offer"}));
  EXPECT_EQ(screens.shown, (std::vector<std::string>{"time-out", "killed-by"}));
  EXPECT_EQ(gm.verdict.Title(), "CAUGHT BY CATCHER") << "the killer's name comes from the player's role";
  // The later stop overwrites both the verdict and the kind of end.
  EXPECT_EQ(gm.matchEnd, MatchEnd::PlayerDead);
}
