#include "game/scenes/city.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/color.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/plane_collider.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_module.h"

// Why the default city is the size it is.
//
// A match lasts 60 s. It starts with 100 people and gains 4 a second, so it ends with about
// 340 (500 at the cap); ten leaders run at 8 to 16 m/s and people walk at 4 m/s.
//  - 5 x 5 blocks of 18 m with 8 m streets span 5 * 18 + 6 * 8 = 138 m. A leader at 10 m/s
//    crosses it in about 14 s, so in one match every leader can cross it four times and meets
//    the others often; a larger city leaves leaders roaming empty streets.
//  - The streets cover about 138^2 - 25 * 18^2 = 10,900 m^2: at the start one person per
//    110 m^2 (about 10 m apart, a few always in view of the follow camera), at the end one per
//    32 m^2 (under 6 m apart), and at the cap one per 22 m^2. Busy, and never a jam: an 8 m
//    street holds a group of 50 followers (about 20 m^2 of bodies) across less than a third
//    of one block's length.
//  - Streets of 8 m leave room for a running group beside walkers; the 1 m pavement keeps
//    the corridor off the walls by more than a person's radius.
//  - 3 nodes per street segment plus the crossings give 36 + 180 = 216 waypoints, about 8.7 m
//    apart: a wandering person re-targets (at 2 m) every couple of seconds, and random nodes
//    spread people over the whole city instead of the crossings only.
//  - Heights of 6 to 30 m, most of them low: the camera sees over the low ones, and the tall
//    ones are what the see-through fades.

namespace {

/// A small generator of our own so that the city never touches the match's random sequence.
class CityRandom {
 public:
  explicit CityRandom(std::uint32_t seed) : state_(seed * 2654435769u + 0x9E3779B9u) {}
  float Value() {  // 0 .. 1
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
  }
  float Range(float lo, float hi) { return lo + (hi - lo) * Value(); }

 private:
  std::uint32_t state_;
};

// The largest city: 128 blocks of 18 m span about 3.3 km, room for 50,000 people at the
// default density.
constexpr int kMaxBlocks = 128;
// Blocks smaller than this leave no room for a building inside the pavement.
constexpr float kMinBlockSize = 6, kMaxBlockSize = 500;

struct Lot {
  float x0, z0, x1, z1;
};

CityDef Sanitised(const CityDef& in) {
  CityDef d = in;
  const CityDef defaults;
  auto fix = [](auto& value, auto fallback, bool bad, const char* what) {
    if (!bad) return;
    engine::Log::Warning(std::string("BuildCity: bad ") + what + "; using the default");
    value = fallback;
  };
  fix(d.blocks, defaults.blocks, d.blocks < 1 || d.blocks > kMaxBlocks, "block count");
  fix(d.blockSize, defaults.blockSize, !(d.blockSize >= 4 && d.blockSize <= 500), "block size");
  fix(d.streetWidth, defaults.streetWidth, !(d.streetWidth >= 2 && d.streetWidth <= 100), "street width");
  fix(d.pavement, defaults.pavement, !(d.pavement >= 0 && d.pavement * 2 < d.blockSize - 2), "pavement");
  fix(d.minHeight, defaults.minHeight, !(d.minHeight > 0), "minimum height");
  fix(d.maxHeight, std::max(d.minHeight, defaults.maxHeight), !(d.maxHeight >= d.minHeight), "maximum height");
  fix(d.nodesPerSegment, defaults.nodesPerSegment, d.nodesPerSegment < 0 || d.nodesPerSegment > 32, "node count");
  fix(d.layer, defaults.layer, d.layer < 0 || d.layer > 31, "layer");
  fix(d.groundLayer, defaults.groundLayer, d.groundLayer < 0 || d.groundLayer > 31, "ground layer");
  return d;
}

}  // namespace

float StreetArea(const CityDef& def) {
  const float span = def.blocks * def.blockSize + (def.blocks + 1) * def.streetWidth;
  return span * span - def.blocks * def.blocks * def.blockSize * def.blockSize;
}

CityDef CityWithStreetArea(const CityDef& base, float area) {
  // For n blocks the street area is linear in the block size s:
  //   (n s + (n + 1) w)^2 - n^2 s^2 = 2 n (n + 1) w s + (n + 1)^2 w^2,
  // so each n has one s that gives the area; the n whose s is nearest the base's is taken.
  CityDef best = base;
  float bestMiss = 1e30f;
  const float w = base.streetWidth;
  for (int n = 1; n <= kMaxBlocks; ++n) {
    const float grid = static_cast<float>(n + 1) * static_cast<float>(n + 1) * w * w;
    const float exact = (area - grid) / (2.0f * n * (n + 1) * w);
    const float s = std::clamp(exact, kMinBlockSize, kMaxBlockSize);
    // A size out of range misses the area: taken only when every count does.
    const float miss = std::fabs(std::log(s / base.blockSize)) + (s != exact ? 1e6f + std::fabs(exact - s) : 0.0f);
    if (miss < bestMiss) {
      bestMiss = miss;
      best.blocks = n;
      best.blockSize = s;
    }
  }
  return best;
}

CityInfo BuildCity(const CityDef& input) {
  const CityDef def = Sanitised(input);
  CityRandom rng(def.seed);
  CityInfo info;
  const float pitch = def.blockSize + def.streetWidth;
  const float span = def.blocks * def.blockSize + (def.blocks + 1) * def.streetWidth;
  const float half = span * 0.5f;
  info.boundsMin = {-half, 0, -half};
  info.boundsMax = {half, 0, half};

  // A bright toy town: clean pastel facades in clear hues, light streets. The facades stay
  // softer than the crowds' colours, so that a group never hides against a wall.
  static const std::array<engine::Color, 7> kFacades = {{{0.96f, 0.70f, 0.56f},
                                                         {0.62f, 0.68f, 0.98f},
                                                         {0.58f, 0.88f, 0.70f},
                                                         {0.97f, 0.86f, 0.52f},
                                                         {0.76f, 0.66f, 0.96f},
                                                         {0.90f, 0.90f, 0.88f},
                                                         {0.96f, 0.64f, 0.72f}}};
  std::array<engine::MaterialRef, kFacades.size()> facades;
  for (std::size_t i = 0; i < facades.size(); ++i)
    facades[i] = std::make_shared<engine::Material>("Building " + std::to_string(i), kFacades[i]);

  engine::Object& ground = engine::CreateObject("Ground");
  ground.SetLayer(def.groundLayer);
  ground.AddComponent<engine::PlaneCollider>();
  auto& groundLook = ground.AddComponent<engine::MeshRenderer>();
  groundLook.mesh = engine::MeshKind::Ground;
  groundLook.SetSharedMaterial(std::make_shared<engine::Material>("Street", engine::Color{0.86f, 0.85f, 0.82f}));
  groundLook.size = {span, 1, span};
  groundLook.ground.blockSpacing = pitch;
  groundLook.ground.streetWidth = def.streetWidth;
  groundLook.ground.asphalt = {0.58f, 0.59f, 0.61f};
  groundLook.ground.kerb = {0.96f, 0.96f, 0.94f};
  groundLook.ground.lanePaint = {1.00f, 1.00f, 1.00f};
  // Streets run along the outer edges and every `pitch` from there.
  groundLook.ground.offset = {-half + def.streetWidth * 0.5f, -half + def.streetWidth * 0.5f};
  info.ground = &ground;

  // A high sun behind the camera's left shoulder and a bright sky fill: no face goes murky.
  engine::Object& sun = engine::CreateObject("Sun");
  sun.transform().SetRotation(engine::Quaternion::Euler(58, 42, 0));
  auto& light = sun.AddComponent<engine::Light>();
  light.color = {1.0f, 0.97f, 0.92f};
  light.ambientSky = {0.76f, 0.80f, 0.88f};
  light.ambientGround = {0.58f, 0.55f, 0.52f};

  if (auto* render = engine::Engine::Current().GetModule<engine::RenderModule>()) render->facade = def.facade;

  engine::Object& city = engine::CreateObject("Buildings");
  auto addBuilding = [&](const Lot& lot) {
    const float w = lot.x1 - lot.x0, d = lot.z1 - lot.z0;
    if (w < 2 || d < 2) return;
    // Most buildings low, a few towers.
    const float u = rng.Value();
    const float h = def.minHeight + (def.maxHeight - def.minHeight) * u * u;
    engine::Object& b = engine::CreateObject("Building " + std::to_string(info.buildingCount), &city.transform());
    b.tag = "buildings";
    b.SetLayer(def.layer);
    b.transform().SetPosition({(lot.x0 + lot.x1) * 0.5f, 0, (lot.z0 + lot.z1) * 0.5f});
    auto& box = b.AddComponent<engine::BoxCollider>();
    box.size = {w, h, d};
    box.center = {0, h * 0.5f, 0};
    auto& look = b.AddComponent<engine::MeshRenderer>();
    look.mesh = engine::MeshKind::Box;
    look.size = box.size;
    look.center = box.center;
    look.SetSharedMaterial(facades[static_cast<std::size_t>(rng.Value() * facades.size()) % facades.size()]);
    info.footprints.push_back({b.transform().position() + box.center, box.size * 0.5f, 0});
    ++info.buildingCount;
  };

  for (int bx = 0; bx < def.blocks; ++bx) {
    for (int bz = 0; bz < def.blocks; ++bz) {
      const float x0 = -half + def.streetWidth + bx * pitch + def.pavement;
      const float z0 = -half + def.streetWidth + bz * pitch + def.pavement;
      const float x1 = x0 + def.blockSize - 2 * def.pavement;
      const float z1 = z0 + def.blockSize - 2 * def.pavement;
      // One building, two side by side (sometimes with an alley between), or four.
      const float kind = rng.Value();
      const float alley = rng.Value() < 0.25f ? 3.0f : 0.0f;
      if (kind < 0.35f) {
        const float setback = rng.Range(0, 1.5f);
        addBuilding({x0 + setback, z0 + setback, x1 - setback, z1 - setback});
      } else if (kind < 0.7f) {
        const bool alongX = rng.Value() < 0.5f;
        const float cut = rng.Range(0.35f, 0.65f);
        if (alongX) {
          const float xm = x0 + (x1 - x0) * cut;
          addBuilding({x0, z0 + rng.Range(0, 1), xm - alley * 0.5f, z1 - rng.Range(0, 1)});
          addBuilding({xm + alley * 0.5f, z0 + rng.Range(0, 1), x1, z1 - rng.Range(0, 1)});
        } else {
          const float zm = z0 + (z1 - z0) * cut;
          addBuilding({x0 + rng.Range(0, 1), z0, x1 - rng.Range(0, 1), zm - alley * 0.5f});
          addBuilding({x0 + rng.Range(0, 1), zm + alley * 0.5f, x1 - rng.Range(0, 1), z1});
        }
      } else {
        const float xm = x0 + (x1 - x0) * rng.Range(0.4f, 0.6f);
        const float zm = z0 + (z1 - z0) * rng.Range(0.4f, 0.6f);
        addBuilding({x0, z0, xm - alley * 0.5f, zm - alley * 0.5f});
        addBuilding({xm + alley * 0.5f, z0, x1, zm - alley * 0.5f});
        addBuilding({x0, zm + alley * 0.5f, xm - alley * 0.5f, z1});
        addBuilding({xm + alley * 0.5f, zm + alley * 0.5f, x1, z1});
      }
    }
  }

  // Waypoints down the middle of every street: one at each crossing, and evenly between.
  engine::Object& nodes = engine::CreateObject("Nodes");
  auto addNode = [&](float x, float z) {
    engine::Object& n = engine::CreateObject("Node " + std::to_string(info.nodeCount), &nodes.transform());
    n.transform().SetPosition({x, 0, z});
    ++info.nodeCount;
  };
  auto street = [&](int i) { return -half + def.streetWidth * 0.5f + i * pitch; };
  for (int i = 0; i <= def.blocks; ++i)
    for (int j = 0; j <= def.blocks; ++j) addNode(street(i), street(j));
  for (int i = 0; i <= def.blocks; ++i) {
    for (int j = 0; j < def.blocks; ++j) {
      for (int k = 1; k <= def.nodesPerSegment; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(def.nodesPerSegment + 1);
        const float along = street(j) + t * pitch;
        addNode(street(i), along);  // a street running along z
        addNode(along, street(i));  // and one running along x
      }
    }
  }
  info.nodes = &nodes;

  if (def.bakeNavMesh) {
    // People walk around the city's buildings. Their boxes come from the city itself, not from
    // the scene's colliders: a city built as part of a scene is built before any of its
    // components is enabled, and the scene's static solids would not count them yet.
    info.navMeshBaked = engine::NavMesh::Bake(CityNavMeshBake(info), info.footprints);
    if (!info.navMeshBaked) engine::Log::Error("BuildCity: the navigation mesh could not be baked");
  }
  return info;
}

engine::NavMeshBakeSettings CityNavMeshBake(const CityInfo& info) {
  engine::NavMeshBakeSettings bake;
  bake.boundsMin = info.boundsMin;
  bake.boundsMax = info.boundsMax;
  bake.agentRadius = 0.4f;  // people; leaders (0.5 m) brush the walls, which nothing minds
  bake.agentHeight = 1.8f;
  bake.cellSize = 0.3f;
  return bake;
}
