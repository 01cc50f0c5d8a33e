/*
 * Ties the user's leader to its roster row and decides what a contact does to the groups. SetUp
 * must run first, because startPlayer and contacts do nothing while data is null. A contact moves
 * a person into this group, changes nothing, or kills the leader and has the match manager stop
 * the game.
 */
#include "game/player/kw_player_controller.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/static_reset.h"
#include "engine/core/wiring_check.h"
#include "engine/platform/player_prefs.h"
#include "engine/physics/collider.h"
#include "game/agents/kw_animation_controller.h"
#include "game/agents/kw_follower.h"
#include "game/camera/kw_indicator.h"
#include "game/match/kw_crown.h"
#include "game/match/kw_game_manager.h"
#include "game/match/match_events.h"
#include "game/monetisation/mx_ad_manager.h"
#include "game/player/kw_player_movement.h"

std::string Kw_PlayerController::killedBy;

namespace {
// Back to the defaults with each new engine (a session, a test).
engine::StaticReset staticsReset{[] { Kw_PlayerController::killedBy = {}; }};
}  // namespace

// Movement stays off until startPlayer, so the leader stands still before the match.
void Kw_PlayerController::OnEnable() {
  if (movementScript) movementScript->SetEnabled(false);
}

void Kw_PlayerController::Start() {
  thisTrans = transform();
  killedBy.clear();
}

void Kw_PlayerController::SetUp() {
  Kw_GameManager* manager = Kw_GameManager::Instance.Get();
  ENGINE_CHECK_WIRING(manager && !manager->data.empty(), "Kw_PlayerController: no match manager with a roster to join");
  data = manager->data[0];
  // data refers to the manager's own row, so this makes the leader known to whoever reads the
  // roster.
  data->groupLeader = gameObject();
  BindCrown(gameObject(), *data);
  ChangeMaterial(data->leaderMaterial);
}

void Kw_PlayerController::ChangeMaterial(const engine::MaterialRef& material) {
  SetSkinnedMaterial(gameObject(), material);
}

void Kw_PlayerController::startPlayer() {
  if (!data) return;
  if (data->indicatorInstance) data->indicatorInstance->setUpIndicator(data);
  if (movementScript) movementScript->SetEnabled(true);
  if (thisAnim) thisAnim->currentAnimState = Kw_AnimationController::kRunning;
  data->isLeaderOnScreen = true;
}

void Kw_PlayerController::stopPlayer() {
  haltPlayer();
  offerEndOfMatch();
}

void Kw_PlayerController::haltPlayer() {
  if (movementScript) movementScript->SetEnabled(false);
  if (thisAnim) thisAnim->currentAnimState = Kw_AnimationController::kIdle;
}

void Kw_PlayerController::offerEndOfMatch() {
  ShowStarWin();
  // Both asked in the same frame: the video does not wait for the interstitial to close.
  if (Mx_ADManager* ads = Mx_ADManager::_instance.Get()) {
    ads->ShowInterstitial();
    ads->ShowRewardBasedVideo();
  }
}

void Kw_PlayerController::ShowStarWin() {
  Mx_ADManager* ads = Mx_ADManager::_instance.Get();
  if (!ads) return;
  const int n = ads->randomNumber;
  if (n <= 0) return;  // never offered; and n - 1 must not overflow
  // A stream of its own: whether the prompt shows never moves the next match's numbers.
  const int r = engine::Random::Stream("rating").Range(0, n);
  // With n = 4 the draw is 0 to 3 and only 3 offers the panel; with n = 1 the draw is always 0 and
  // always matches. "save" is 1 once a high rating was submitted.
  if (r == n - 1 && engine::PlayerPrefs::GetInt("save", 0) != 1 && starWin) {
    starWin->SetActive(true);
    ++ratingOffers;
  }
}

void Kw_PlayerController::IsOnScreen(bool val) {
  engine::Log::Info(gameObject().name + " is On Screen");
  if (data) data->isLeaderOnScreen = val;
}

void Kw_PlayerController::OnTriggerEnter(engine::Collider& other) {
  if (Kw_GameManager::isGameEnded || !data) return;
  engine::Object& o = other.gameObject();
  if (o.tag.find("Followers") == std::string::npos) return;
  Kw_Follower* m = o.GetComponent<Kw_Follower>();
  if (!m) return;
  // People who follow no leader join whatever the group counts are.
  if (!m->isFollowingLeader || !m->data) {
    m->JoinGroup(data, &transform());
    return;
  }
  const GroupRef g = m->data;
  if (g->groupId == data->groupId) return;
  // Only a strictly larger group takes a member over: 5 against 3 does, 5 against 5 changes
  // nothing.
  if (g->GroupCount < data->GroupCount) {
    m->JoinGroup(data, &transform());
    return;
  }
  // The other group is at least as large here, so a leader whose count is 0 dies even against
  // another 0.
  if (data->GroupCount == 0) {
    data->isDead = true;
    // Set before the manager stops the game, so that caughtBy already has the name by then.
    killedBy = g->LeaderName;
    MatchEvents::Raise(MatchEventKind::Caught, g->groupId, data->groupId, transform().position());
    if (Kw_GameManager* manager = Kw_GameManager::Instance.Get()) manager->StopGameByPlayerDead();
  }
}
