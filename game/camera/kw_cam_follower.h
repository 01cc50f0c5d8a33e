// The game camera: once the match starts it eases after the player's leader from a fixed
// world-axis offset above and behind, pulling back as more counted objects are on screen.
// Its rotation is the scene's and never changes. Its field of view is the scene's on a 9:16
// portrait screen; on any other shape it widens or narrows so that the leader shows at the same
// size relative to the screen's smaller side.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/transform.h"
#include "engine/core/vector.h"
#include "engine/ui/text.h"
#include "game/match/kw_group_data.h"
#include "game/match/match_roles.h"

class Kw_CamFollower : public MatchCamera {
 public:
  engine::Handle<engine::Text> CamText;
  engine::Handle<engine::Transform> target;
  /// x: the distance with nothing counted on screen; y: the largest distance.
  engine::Vector2 remapDistance{14, 30};
  engine::Vector3 positionOffset;
  std::string followingName;
  /// Set when the match starts; until then the camera keeps still.
  bool canUpdate = false;

  /// The match starts: sets canUpdate.
  void StartFollowing() override { canUpdate = true; }

  /// The distance for `objectCount` visible counted objects.
  static float DistanceFor(int objectCount, engine::Vector2 remap);
  /// The vertical field of view, in degrees, on a `width` x `height` screen for one that is
  /// `portraitFov` on a 9:16 portrait screen: the same share of the smaller side per degree.
  static float FieldOfViewFor(float portraitFov, float width, float height);

 protected:
  void Start() override;
  /// A per-frame step, not a late one: the markers place themselves after all per-frame work
  /// and must project through where the camera is this frame.
  void Update() override;

 private:
  engine::Vector3 targetPos;
  GroupRef data;
  float distance = 0;
  engine::Handle<engine::Transform> thisTrans;
  float portraitFov_ = 0;  // the scene's field of view, as of Start
};
