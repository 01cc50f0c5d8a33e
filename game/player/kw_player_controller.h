// The leader the user steers: the leader of roster row 0. It binds itself to that row, runs
// while a match runs, takes people in on contact and dies when its empty group touches a
// member of another group.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/render/material.h"
#include "game/match/kw_group_data.h"
#include "game/match/match_roles.h"

class Kw_AnimationController;
class Kw_PlayerMovement;
class Kw_Indicator;

class Kw_PlayerController : public MatchPlayer {
 public:
  engine::Handle<Kw_AnimationController> thisAnim;
  GroupRef data;
  bool isPlayer = true;
  engine::Handle<engine::Transform> thisTrans;
  engine::Handle<Kw_Indicator> indicator;
  engine::Handle<Kw_PlayerMovement> movementScript;
  bool isMouseDown = false;
  int directional = -1;
  /// The rating panel that the end of a match may offer.
  engine::Handle<engine::Object> starWin;
  /// How many times this leader's stops have offered the rating panel.
  int ratingOffers = 0;
  /// The LeaderName of the group whose member killed the player; empty from each scene load.
  static std::string killedBy;

  /// Binds roster row 0 to this leader, hides its crown and applies the skin.
  void SetUp() override;
  /// Shows the player's badge, starts moving and running, and marks the player on screen.
  void startPlayer() override;
  /// Stops moving and idles, then may offer the rating panel and asks for the match-end ads.
  void stopPlayer();
  /// stopPlayer's two halves, which the match manager may run apart: the verdict of the end
  /// shows between them.
  void haltPlayer() override;
  void offerEndOfMatch() override;
  const GroupRef& row() const override { return data; }
  std::string caughtBy() const override { return killedBy; }
  void ChangeMaterial(const engine::MaterialRef& material);
  void IsOnScreen(bool val);

  void OnTriggerEnter(engine::Collider& other) override;

 protected:
  void OnEnable() override;
  void Start() override;

 private:
  /// Offers the rating panel with one chance in the ad manager's randomNumber, unless the
  /// player has already rated high.
  void ShowStarWin();
};
