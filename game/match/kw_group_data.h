// One group of a match: the player's or a computer leader's. The roster owns the rows; every
// person, leader, badge and sorted list that belongs to a group shares its row, so a change
// made through any of them is seen by all at once.
#pragma once

#include <memory>
#include <string>

#include "engine/core/color.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/render/material.h"

class Kw_Indicator;

class Kw_GroupData {
 public:
  std::string LeaderName;
  engine::MaterialRef leaderMaterial;
  /// Members won minus members lost; a fresh record counts its leader's start as 1.
  int GroupCount = 1;
  int KillCount = 0;
  engine::Handle<engine::Object> groupLeader;
  /// Same id, same group. Row 0, the player's, has id 0.
  int groupId = 0;
  engine::Handle<Kw_Indicator> indicatorInstance;
  bool isDead = false;
  /// The physics layer a person moves to when it joins this group.
  int PhysicsLayerID = 0;
  engine::Color groupColor;
  bool isLeaderOnScreen = false;
  engine::Handle<engine::Object> crownObj;
};

using GroupRef = std::shared_ptr<Kw_GroupData>;
