// What the player sees of a match in the game scene: the see-through over the real city, and
// the player's leader in sight through whole matches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "app/session.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/quaternion.h"
#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "game/camera/kw_clear_viewer.h"
#include "game/match/kw_all_nodes.h"
#include "game/match/kw_game_manager.h"
#include "game/scenes/game_scene.h"
#include "game/scenes/templates.h"

namespace {

constexpr float kDt = 1.0f / 30.0f;

std::vector<engine::MeshRenderer*> Buildings() {
  std::vector<engine::MeshRenderer*> out;
  for (auto* look : engine::FindObjectsOfType<engine::MeshRenderer>())
    if (look->gameObject().tag.find("buildings") != std::string::npos) out.push_back(look);
  return out;
}

int FadedBuildings() {
  int n = 0;
  for (const engine::MeshRenderer* b : Buildings()) n += b->drawnMaterial()->color.a < 1 ? 1 : 0;
  return n;
}

TEST(MatchView, ABuildingFadedByTheRayComesBackWhenTheViewIsFree) {
  Options options;
  options.headless = true;
  options.scene = kGameSceneName;
  engine::Log::SetStderr(false);
  Session session(options);
  session.Step(kDt);
  auto* viewer = engine::FindObjectOfType<Kw_ClearViewer>();
  ASSERT_NE(viewer, nullptr);
  Kw_GameManager* manager = Kw_GameManager::Instance.Get();
  ASSERT_TRUE(manager && manager->data[0]->groupLeader);
  const engine::Vector3 leader = manager->data[0]->groupLeader->transform().position();
  const std::vector<engine::MeshRenderer*> buildings = Buildings();
  ASSERT_FALSE(buildings.empty());
  engine::MeshRenderer* nearest = buildings.front();
  for (engine::MeshRenderer* b : buildings)
    if (engine::Vector3::Distance(b->transform().position(), leader) <
        engine::Vector3::Distance(nearest->transform().position(), leader))
      nearest = b;
  // The menu shows, so the camera stays where it is put: beyond the nearest building, as high
  // as its roof, so that the building stands between the camera and the leader.
  const float roof = nearest->GetComponent<engine::BoxCollider>()->size.y;
  const engine::Color own = nearest->drawnMaterial()->color;
  engine::Vector3 beyond = nearest->transform().position() * 2.0f - leader;
  beyond.y = roof;
  viewer->transform().SetPosition(beyond);
  viewer->transform().LookAt(leader);
  session.Step(kDt);
  EXPECT_EQ(nearest->drawnMaterial()->color, (engine::Color{own.r, own.g, own.b, Kw_ClearViewer::kFadedAlpha}));

  // Straight over the leader: nothing stands in between.
  viewer->transform().SetPosition(leader + engine::Vector3{0, 20, 0});
  viewer->transform().SetRotation(engine::Quaternion::Euler(90, 0, 0));
  session.Step(kDt);
  EXPECT_EQ(FadedBuildings(), 0) << "a free view restores every faded building";
  EXPECT_EQ(nearest->drawnMaterial()->color, own) << "back in its own colour";
  engine::Log::SetStderr(true);
}

/// Whether the segment from `a` to `b` passes through the axis-aligned box [lo, hi].
bool SegmentMeetsBox(engine::Vector3 a, engine::Vector3 b, engine::Vector3 lo, engine::Vector3 hi) {
  float t0 = 0, t1 = 1;
  const float from[3] = {a.x, a.y, a.z}, to[3] = {b.x, b.y, b.z}, min[3] = {lo.x, lo.y, lo.z},
              max[3] = {hi.x, hi.y, hi.z};
  for (int i = 0; i < 3; ++i) {
    const float d = to[i] - from[i];
    if (std::fabs(d) < 1e-9f) {
      if (from[i] < min[i] || from[i] > max[i]) return false;
      continue;
    }
    float u0 = (min[i] - from[i]) / d, u1 = (max[i] - from[i]) / d;
    if (u0 > u1) std::swap(u0, u1);
    t0 = std::max(t0, u0);
    t1 = std::min(t1, u1);
    if (t0 > t1) return false;
  }
  return true;
}

/// Whether an opaque building stands between the main camera and the middle of the player's
/// leader's figure.
bool LeaderCovered(const std::vector<engine::MeshRenderer*>& buildings) {
  const engine::Camera* camera = engine::Camera::main();
  Kw_GameManager* manager = Kw_GameManager::Instance.Get();
  if (!camera || !manager || !manager->data[0]->groupLeader) return false;
  const engine::Vector3 eye = camera->transform().position();
  const engine::Vector3 body =
      manager->data[0]->groupLeader->transform().position() + engine::Vector3{0, FigureSizes::kHeight * 0.5f, 0};
  for (const engine::MeshRenderer* b : buildings) {
    if (b->drawnMaterial()->color.a < 1) continue;  // faded: seen through
    const auto* box = b->GetComponent<engine::BoxCollider>();
    const engine::Vector3 c = b->transform().position() + box->center, h = box->size * 0.5f;
    if (SegmentMeetsBox(eye, body, c - h, c + h)) return true;
  }
  return false;
}

TEST(MatchView, ThePlayersLeaderIsInSightInNineteenFramesOfTwenty) {
  // Seeded matches played by the autopilot, from the start to the end; every frame counts.
  for (std::uint64_t seed : {1, 2, 3, 4}) {
    Options options;
    options.headless = true;
    options.autoplay = true;
    options.seed = seed;
    engine::Log::SetStderr(false);
    Session session(options);
    int frames = 0, covered = 0;
    std::vector<engine::MeshRenderer*> buildings;
    for (int i = 0; i < 75 * 30 && !Kw_GameManager::isGameEnded; ++i) {
      session.Step(kDt);
      if (!Kw_GameManager::isGameStarted) continue;
      if (buildings.empty()) buildings = Buildings();
      ++frames;
      covered += LeaderCovered(buildings) ? 1 : 0;
    }
    engine::Log::SetStderr(true);
    ASSERT_GT(frames, 0) << "seed " << seed << ": no match was played";
    const double share = 1.0 - static_cast<double>(covered) / frames;
    std::cout << "seed " << seed << ": the leader is in sight in " << frames - covered << " of " << frames
              << " frames (" << share * 100 << "%)\n";
    EXPECT_GE(share, 0.95) << "seed " << seed;
  }
}

}  // namespace
