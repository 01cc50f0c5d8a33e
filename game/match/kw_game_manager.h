// The one match manager of a scene: holds the roster, prepares the scene, starts a match,
// keeps spawning people while it runs, keeps the live standings and the crown, and ends the
// match in one of three ways. Its two static flags are the match state every moving part tests.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/handle.h"
#include "engine/render/material.h"
#include "game/match/group_palette.h"
#include "game/match/kw_group_data.h"
#include "game/match/match_roles.h"
#include "game/match/match_verdict.h"

/// How the last match ended; for the result print of headless runs and for tests.
enum class MatchEnd { None, TimeOut, PlayerDead, LastGroupStanding };

class Kw_GameManager : public engine::Component {
 public:
  using GroupList = std::vector<GroupRef>;

  /// The frame rate the match asks the engine for: 30 frames per second.
  static constexpr int kTargetFrameRate = 30;
  /// People spawning while a match runs: first after 2 s, then every 0.5 s, on each of the
  /// two schedules.
  static constexpr float kFirstSpawnSeconds = 2.0f;
  static constexpr float kSpawnIntervalSeconds = 0.5f;
  /// The live standings are ranked again when this long has passed since the last ranking.
  static constexpr float kStandingsTickSeconds = 0.5f;

  engine::Template FollowerPrefab;
  engine::Template LeaderPrefab;
  /// The roster: row 0 is the player's group, rows 1 .. leaderCount - 1 the computer groups.
  std::vector<GroupRef> data;
  engine::Handle<MatchPlayer> playerInstance;
  int globalFollowersLimit = 500;
  int startingPeopleCount = 100;
  int leaderCount = 10;
  /// People each spawn tick asks for; a fraction carries over to the next tick. A larger
  /// crowd is refilled as fast for its size.
  float peoplePerSpawnTick = 1;
  static engine::Handle<Kw_GameManager> Instance;
  engine::MaterialRef followerMaterial;
  engine::Handle<MatchCamera> camScript;
  /// True from a stop until the next start. Statics outlive a scene reload.
  static bool isGameEnded;
  /// True while a match runs.
  static bool isGameStarted;
  engine::MaterialRef fillMaterial;
  /// The looks the palette paints: rows 1 to 9's own, in roster order, then the fill.
  std::vector<engine::MaterialRef> groupLooks;
  /// Paints groupLooks in `palette`, and each row's colour in its look's.
  void PaintLooks(GroupPalette palette);
  /// Every person this manager spawned, in spawn order.
  std::vector<engine::Handle<engine::Object>> objList;
  float lastTimeCheckAllDead = 0;
  /// Live standings, largest group first. Replaced by a new list at every tick; the old list
  /// is emptied, so a holder of it sees it empty.
  std::shared_ptr<GroupList> sortedDataForUI = std::make_shared<GroupList>();
  int lastCrownLeaderID = -1;
  GroupList onScreenTopLeaderList;
  MatchEnd matchEnd = MatchEnd::None;
  /// Seconds the verdict shows over the stopped match before the end's offers (the rating
  /// panel, the ads) and the result panel; 0 offers and shows them as the match stops.
  float resultBeforeAdsSeconds = 0;
  /// What the last end meant to the player; Kind::None until a match ends.
  MatchVerdict verdict;
  /// True from a stop while its verdict shows, until the result panel replaces it.
  bool resultPending() const { return resultPending_; }

  void StartGame();
  /// Spawns one person on a random node unless more than globalFollowersLimit have started.
  void CreateFollowers();
  /// One spawn tick of a running match: peoplePerSpawnTick people, through CreateFollowers.
  void SpawnTick();
  /// One person with the template's own pose, uncapped; the caller places it.
  engine::Object* Follows2();
  void StopGameByTimeOut();
  void StopGameByPlayerDead();
  void stopGameByLead();
  /// Every roster row, dead ones included, largest group first.
  GroupList getFinalRakings() const;
  /// Largest GroupCount first; among equals the later roster row first.
  static GroupList Ranked(const GroupList& rows);
  /// The same order, in place.
  static void RankInPlace(GroupList& rows);

  /// Where the baked character animations are loaded from, under the streaming-assets folder.
  static constexpr const char* kAnimationBundlePath = "/AssetBundle/animationtexture";

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  /// Routines beside the people's own that may run at once (leaders, screens, panels).
  static constexpr std::size_t kOtherRoutines = 64;
  void StandingsTick();
  /// An empty list for the next standings that no holder of an earlier one still sees.
  std::shared_ptr<GroupList> UnheldStandingsList();
  float spawnCarry_ = 0;
  int leadGroupId_ = -1;  // groupId at the top of the last standings; -1 before the first
  // Every standings list handed out, for reuse once its holders let go of it.
  std::vector<std::shared_ptr<GroupList>> standingsLists_;
  GroupList onScreenRows_;  // the tick's leaders on screen, before ranking
  /// The first half of every stop: the player halts, the match is scored and the flags flip.
  void StopPlayer(MatchEnd end);
  /// The second half: the verdict, then (at once, or after resultBeforeAdsSeconds) the offers
  /// and the result panel.
  void ShowEnd();
  /// The offers and the result panel of the match that ended.
  void ShowResult();
  bool resultPending_ = false;
};
