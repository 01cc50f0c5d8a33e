/*
 * Finds the leader of the match's first group, then eases the camera's position and field of view
 * toward the wanted ones. The search runs even before the match starts, but nothing moves until
 * canUpdate is set. Start has to read the lens first, since every later field of view is derived
 * from that angle.
 */
#include "game/camera/kw_cam_follower.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/platform/screen.h"
#include "game/camera/kw_on_screen_objs_count.h"
#include "game/match/kw_game_manager.h"

using engine::Vector3;

void Kw_CamFollower::Start() {
  thisTrans = transform();
  if (const auto* lens = GetComponent<engine::Camera>()) portraitFov_ = lens->fieldOfView;
}

float Kw_CamFollower::FieldOfViewFor(float portraitFov, float width, float height) {
  const float smaller = std::min(width, height);
  if (smaller <= 0) return portraitFov;
  // The half-height's tangent grows with the height per unit of the smaller side.
  const float ratio = (9.0f * height) / (16.0f * smaller);
  if (ratio == 1.0f) return portraitFov;  // the shape it was set for: no round trip
  constexpr float kDeg = 3.14159265f / 180.0f;
  // On 1920 x 1080 the ratio is 0.5625, so a 60 degree portrait view narrows to about 36.
  return 2.0f * std::atan(std::tan(portraitFov * 0.5f * kDeg) * ratio) / kDeg;
}

float Kw_CamFollower::DistanceFor(int objectCount, engine::Vector2 remap) {
  const float t = static_cast<float>(objectCount) / 100.0f;
  // With remap {14, 30}, 50 objects give 22, and 100 or more give 30.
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
  // When the target was assigned from outside, `data` stays null and positionOffset is used as it
  // was set.
  if (data) {
    distance = DistanceFor(Kw_OnScreenObjsCount::ObjectCount, remapDistance);
    positionOffset = {0, distance, -1.5f * distance};
  }
  targetPos = target->position() + positionOffset;
  // At 60 frames a second k is about 0.33; from 0.05 s a frame upward it is 1 and the camera lands
  // on its goal.
  const float k = std::clamp(engine::Time::deltaTime() * 20.0f, 0.0f, 1.0f);
  transform().SetPosition(Vector3::Lerp(transform().position(), targetPos, k));
  if (auto* lens = GetComponent<engine::Camera>(); lens && portraitFov_ > 0) {
    const float wanted = FieldOfViewFor(portraitFov_, static_cast<float>(engine::Screen::width()),
                                        static_cast<float>(engine::Screen::height()));
    // Eased as the camera is, from the menu's framing; exact once there.
    lens->fieldOfView = k >= 1.0f ? wanted : lens->fieldOfView + (wanted - lens->fieldOfView) * k;
  }
}
