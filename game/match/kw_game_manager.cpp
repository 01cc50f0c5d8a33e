#include "game/match/kw_game_manager.h"

#include <algorithm>
#include <string>

#include "engine/anim/animation_instancing_manager.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/static_reset.h"
#include "engine/core/time.h"
#include "engine/core/wiring_check.h"
#include "engine/input/input.h"
#include "engine/platform/application.h"
#include "engine/render/animation_manager.h"
#include "game/match/best_score.h"
#include "game/match/player_progress.h"
#include "game/match/kw_ace_helper.h"
#include "game/match/kw_all_nodes.h"
#include "game/match/match_counters.h"
#include "game/match/match_events.h"

using engine::Log;

engine::Handle<Kw_GameManager> Kw_GameManager::Instance;
bool Kw_GameManager::isGameEnded = false;
bool Kw_GameManager::isGameStarted = false;

namespace {
// Back to the defaults with each new engine (a session, a test).
engine::StaticReset staticsReset{[] {
  Kw_GameManager::Instance = nullptr;
  Kw_GameManager::isGameEnded = false;
  Kw_GameManager::isGameStarted = false;
}};

int PlaceOf(const Kw_GameManager::GroupList& ranking, const GroupRef& row) {
  const auto at = std::find(ranking.begin(), ranking.end(), row);
  return at == ranking.end() ? 0 : static_cast<int>(at - ranking.begin()) + 1;
}

/// A see-through look still names its group in full colour.
engine::Color Opaque(engine::Color c) { return {c.r, c.g, c.b, 1}; }
}  // namespace

void Kw_GameManager::Awake() {
  engine::Time::SetTargetFrameRate(kTargetFrameRate);
  objList.clear();
  engine::AnimationInstancingManager::UseInstancing(true);
  StartCoroutine(engine::AnimationManager::Instance().LoadAnimationAssetBundle(
      engine::Application::streamingAssetsPath() + kAnimationBundlePath));
}

void Kw_GameManager::OnEnable() {
  isGameEnded = false;
  Instance = this;
  isGameStarted = false;
  ENGINE_CHECK_WIRING(!data.empty() && data[0], "Kw_GameManager: the roster has no player row");
  engine::Object* leader = data[0]->groupLeader.Get();
  playerInstance = leader ? leader->GetComponent<MatchPlayer>() : nullptr;
  ENGINE_CHECK_WIRING(playerInstance, "Kw_GameManager: row 0's leader carries no Kw_PlayerController");
  playerInstance->SetUp();
  if (camScript) camScript->SetEnabled(true);
}

void Kw_GameManager::Update() {
  using engine::Input;
  using engine::KeyCode;
  // An ended match stays ended until the scene is reloaded: its leaders and people are spent.
  if ((Input::GetKeyDown(KeyCode::Space) || Input::GetKeyDown(KeyCode::UpArrow)) && !isGameStarted && !isGameEnded)
    StartGame();
}

void Kw_GameManager::FixedUpdate() { StandingsTick(); }

void Kw_GameManager::PaintLooks(GroupPalette palette) {
  PaintGroupLooks(groupLooks, palette);
  for (const GroupRef& row : data)
    if (row && row->leaderMaterial) row->groupColor = Opaque(row->leaderMaterial->color);
}

void Kw_GameManager::StartGame() {
  Log::Info("Start Game Called ");
  MatchCounters::onScreenObjects = 0;
  MatchCounters::startedPeople = 0;
  isGameEnded = false;
  matchEnd = MatchEnd::None;
  leadGroupId_ = -1;

  const int rows = std::min<int>(leaderCount, static_cast<int>(data.size()));
  ENGINE_CHECK_WIRING(rows >= leaderCount, "Kw_GameManager: the roster has " + std::to_string(data.size()) + " rows, " +
                                               std::to_string(leaderCount) + " needed");
  if (leaderCount > 1) {
    // The row whose look the player took wears the spare one; failing that (the player wears
    // an earned look), the first row whose look is too close to the player's takes it.
    bool spareTaken = false;
    for (int i = 1; i < leaderCount; ++i)
      if (data[i]->leaderMaterial == data[0]->leaderMaterial) {
        data[i]->leaderMaterial = fillMaterial;
        spareTaken = true;
      }
    for (int i = 1; i < leaderCount && !spareTaken && data[0]->leaderMaterial; ++i)
      if (data[i]->leaderMaterial && LooksAlike(data[i]->leaderMaterial->color, data[0]->leaderMaterial->color)) {
        data[i]->leaderMaterial = fillMaterial;
        spareTaken = true;
      }

    for (int i = 1; i < leaderCount; ++i) {
      engine::Transform* node = Kw_AllNodes::Instance ? Kw_AllNodes::Instance->getOneRandomNode() : nullptr;
      ENGINE_CHECK_WIRING(node && LeaderPrefab,
                          "Kw_GameManager: no waypoint node or no leader template to place leaders");
      engine::Object& leader = engine::Instantiate(LeaderPrefab, node->position(), node->rotation());
      data[i]->groupLeader = leader;
      if (auto* ai = leader.GetComponent<MatchLeader>()) ai->LeadRow(data[i]);
      leader.name = "Leader " + std::to_string(data[i]->groupId);
    }

    // Each row swaps with any computer row, itself included; the leaders read their row's
    // material when they start, after this returns.
    for (int i = 1; i < leaderCount; ++i) {
      const int j = engine::Random::Range(1, leaderCount);
      std::swap(data[i]->leaderMaterial, data[j]->leaderMaterial);
    }
  }
  // A group shows the colour its crowd wears, on its badge, its ranking line and its puffs,
  // whichever look it was dealt.
  for (int i = 0; i < rows; ++i)
    if (data[i]->leaderMaterial) data[i]->groupColor = Opaque(data[i]->leaderMaterial->color);

  const std::vector<GroupBadge*> badges = engine::FindObjectsOfType<GroupBadge>();
  ENGINE_CHECK_WIRING(static_cast<int>(badges.size()) >= leaderCount,
                      "Kw_GameManager: " + std::to_string(badges.size()) + " badges in the scene, " +
                          std::to_string(leaderCount) + " needed");
  badges[0]->AssignTo(data[0]);
  for (int i = 1; i < leaderCount; ++i) {
    badges[static_cast<std::size_t>(i)]->AssignTo(data[i]);
    badges[static_cast<std::size_t>(i)]->setUpIndicator(data[i]);
  }

  // Each join changes a person's look through a short routine: room for one per person of the
  // crowd at its largest, so that joins in a running match allocate nothing. The standings'
  // lists likewise take every row.
  const std::size_t crowd = static_cast<std::size_t>(std::max(globalFollowersLimit, startingPeopleCount)) + 1;
  engine::Engine::Current().scheduler().ReserveRoutines(crowd + kOtherRoutines);
  engine::Routine::ReserveFrames(crowd, [] { return Kw_AceHelper::waitThenCallback(0, {}); });
  onScreenRows_.reserve(data.size());
  onScreenTopLeaderList.reserve(data.size());
  standingsLists_.reserve(4);

  for (int i = 0; i < startingPeopleCount; ++i) CreateFollowers();

  ENGINE_CHECK_WIRING(playerInstance, "Kw_GameManager: no player to start");
  playerInstance->startPlayer();

  // Two schedules side by side: two people are requested every half second.
  InvokeRepeating("CreateFollowers", &Kw_GameManager::SpawnTick, kFirstSpawnSeconds, kSpawnIntervalSeconds);
  InvokeRepeating("CreateFollowers", &Kw_GameManager::SpawnTick, kFirstSpawnSeconds, kSpawnIntervalSeconds);

  if (camScript) camScript->StartFollowing();
  isGameStarted = true;
}

void Kw_GameManager::SpawnTick() {
  spawnCarry_ += peoplePerSpawnTick;
  for (; spawnCarry_ >= 1; spawnCarry_ -= 1) CreateFollowers();
}

void Kw_GameManager::CreateFollowers() {
  // Greater-than: at exactly the limit one more is still spawned.
  if (MatchCounters::startedPeople > globalFollowersLimit) return;
  engine::Transform* node = Kw_AllNodes::Instance ? Kw_AllNodes::Instance->getOneRandomNode() : nullptr;
  if (!node || !FollowerPrefab) return;
  engine::Object& person = engine::Instantiate(FollowerPrefab, node->position(), engine::Quaternion::identity());
  objList.emplace_back(person);
}

engine::Object* Kw_GameManager::Follows2() {
  if (!FollowerPrefab) return nullptr;
  engine::Object& person = engine::Engine::Current().Instantiate(FollowerPrefab);
  objList.emplace_back(person);
  return &person;
}

void Kw_GameManager::StopPlayer(MatchEnd end) {
  const bool running = isGameStarted;
  if (playerInstance) {
    playerInstance->haltPlayer();
    if (resultBeforeAdsSeconds <= 0) playerInstance->offerEndOfMatch();
  }
  matchEnd = end;
  const GroupRef own = data.empty() ? nullptr : data[0];
  if (own) {
    const bool caught = end == MatchEnd::PlayerDead;
    const int place = PlaceOf(getFinalRakings(), own);
    // Scored once per match, as it ends: the stored record is not touched by a stop of a
    // match that never ran.
    const bool newBest = running && BestScore::Offer(own->GroupCount);
    verdict = MatchVerdict::Decide(caught, place, own->GroupCount, own->KillCount,
                                   caught && playerInstance ? playerInstance->caughtBy() : std::string(), newBest);
    if (running) PlayerProgress::Count(verdict);
  }
  isGameEnded = true;
  isGameStarted = false;
}

void Kw_GameManager::ShowEnd() {
  Log::Info(verdict.LogLine());
  if (resultBeforeAdsSeconds <= 0) {
    ShowResult();
    return;
  }
  resultPending_ = true;
  if (auto* screens = engine::FindObjectOfType<MatchScreens>()) screens->ShowVerdict(verdict);
  Invoke("ShowResult", &Kw_GameManager::ShowResult, resultBeforeAdsSeconds);
}

void Kw_GameManager::ShowResult() {
  if (resultBeforeAdsSeconds > 0 && playerInstance) playerInstance->offerEndOfMatch();
  resultPending_ = false;
  auto* screens = engine::FindObjectOfType<MatchScreens>();
  if (!screens) return;
  if (matchEnd == MatchEnd::PlayerDead) screens->ShowKilledBy();
  else screens->ShowTimeOut();
}

void Kw_GameManager::StopGameByTimeOut() {
  StopPlayer(MatchEnd::TimeOut);
  Log::Info("StopGameByTimeOut");
  ShowEnd();
}

void Kw_GameManager::StopGameByPlayerDead() {
  StopPlayer(MatchEnd::PlayerDead);
  Log::Info("StopGameByPlayerDead");
  ShowEnd();
}

void Kw_GameManager::stopGameByLead() {
  // The time-out's end, but the player is stopped once: a second stop would draw the rating
  // panel and ask for the ads again.
  StopPlayer(MatchEnd::LastGroupStanding);
  Log::Info("stopGameByLead");
  Log::Info("StopGameByTimeOut");
  ShowEnd();
}

Kw_GameManager::GroupList Kw_GameManager::Ranked(const GroupList& rows) {
  GroupList out = rows;
  RankInPlace(out);
  return out;
}

void Kw_GameManager::RankInPlace(GroupList& rows) {
  // A stable sort by insertion (a roster is short, and std::stable_sort takes a buffer), then
  // reversed: largest first, and among equals the later row first.
  for (std::size_t i = 1; i < rows.size(); ++i) {
    GroupRef row = std::move(rows[i]);
    std::size_t j = i;
    for (; j > 0 && row->GroupCount < rows[j - 1]->GroupCount; --j) rows[j] = std::move(rows[j - 1]);
    rows[j] = std::move(row);
  }
  std::reverse(rows.begin(), rows.end());
}

std::shared_ptr<Kw_GameManager::GroupList> Kw_GameManager::UnheldStandingsList() {
  // A list that nobody but this pool holds any more can take the new standings; one still held
  // stays as it was left (emptied) for its holder.
  if (std::find(standingsLists_.begin(), standingsLists_.end(), sortedDataForUI) == standingsLists_.end())
    standingsLists_.push_back(sortedDataForUI);
  for (const std::shared_ptr<GroupList>& list : standingsLists_)
    if (list.use_count() == 1) {
      list->clear();
      return list;
    }
  standingsLists_.push_back(std::make_shared<GroupList>());
  standingsLists_.back()->reserve(data.size());
  return standingsLists_.back();
}

Kw_GameManager::GroupList Kw_GameManager::getFinalRakings() const { return Ranked(data); }

void Kw_GameManager::StandingsTick() {
  const float now = engine::Time::time();
  if (!(now - lastTimeCheckAllDead > kStandingsTickSeconds)) return;
  if (isGameEnded || !isGameStarted) return;
  onScreenTopLeaderList.clear();
  lastTimeCheckAllDead = now;

  // The lists are reused: a steady tick allocates nothing.
  std::shared_ptr<GroupList> live = UnheldStandingsList();
  onScreenRows_.clear();
  for (const GroupRef& row : data) {
    if (!row->isDead) live->push_back(row);
    if (row->isLeaderOnScreen) onScreenRows_.push_back(row);
  }
  sortedDataForUI->clear();
  RankInPlace(*live);
  sortedDataForUI = std::move(live);
  if (!sortedDataForUI->empty() && sortedDataForUI->front()->groupId != leadGroupId_) {
    const Kw_GroupData& leader = *sortedDataForUI->front();
    const engine::Object* body = leader.groupLeader.Get();
    MatchEvents::Raise(MatchEventKind::Lead, leader.groupId, leadGroupId_,
                       body ? body->transform().position() : engine::Vector3{});
    leadGroupId_ = leader.groupId;
  }
  if (sortedDataForUI->size() == 1) stopGameByLead();

  onScreenTopLeaderList.assign(onScreenRows_.begin(), onScreenRows_.end());
  RankInPlace(onScreenTopLeaderList);
  if (onScreenTopLeaderList.empty()) return;  // only possible if the player never flagged itself
  const GroupRef& top = onScreenTopLeaderList.front();
  for (const GroupRef& row : onScreenTopLeaderList)
    if (row != top && row->crownObj) row->crownObj->SetActive(false);
  if (onScreenTopLeaderList.size() > 1 && top->GroupCount > 0) {
    if (top->crownObj) top->crownObj->SetActive(true);
    if (top->groupId != 0 && data[0]->crownObj) data[0]->crownObj->SetActive(false);
  }
  if (onScreenTopLeaderList.size() == 1 && top->crownObj) top->crownObj->SetActive(false);
  lastCrownLeaderID = top->groupId;
}
