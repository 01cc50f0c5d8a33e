/*
 * Keeps the camera at an offset from the player's leader that depends on the number of counted
 * objects on screen. The leader is looked up on each frame until found, even before the match
 * starts.
 */
#include "game/camera/kw_cam_follower.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "game/camera/kw_on_screen_objs_count.h"
#include "game/match/kw_game_manager.h"

using engine::Vector3;

void Kw_CamFollower::Start() { thisTrans = transform(); }

// With a remap of 14 to 30, 50 objects give 22, and 100 or more give 30.
float Kw_CamFollower::DistanceFor(int objectCount, engine::Vector2 remap) {
  const float t = static_cast<float>(objectCount) / 100.0f;
  return std::min(remap.x + t * (remap.y - remap.x), remap.y);
}

void Kw_CamFollower::Update() {
  if (!target) {
    Kw_GameManager* manager = Kw_GameManager::Instance.Get();
    if (manager && !manager->data.empty()) {
      data = manager->data[0];
      if (engine::Object* leader = data->groupLeader.Get()) target = leader->transform();
    }
  }
  if (!canUpdate) return;
  if (!target) {
    engine::Log::Info("Player Not Found");
    return;
  }
  if (data) {
    distance = DistanceFor(Kw_OnScreenObjsCount::ObjectCount, remapDistance);
    positionOffset = {0, distance, -1.5f * distance};
  }
  targetPos = target->position() + positionOffset;
  // The factor reaches 1 at a frame time of 0.05 s, so a slow frame lands on the target position
  // without overshooting.
  const float k = std::clamp(engine::Time::deltaTime() * 20.0f, 0.0f, 1.0f);
  transform().SetPosition(Vector3::Lerp(transform().position(), targetPos, k));
}
