#include "game/scenes/samples_scene.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation_instance.h"
#include "engine/anim/animation_instancing_manager.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/box_collider.h"
#include "engine/platform/application.h"
#include "engine/render/animation_manager.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/samples/agent_target.h"
#include "game/samples/kw_agent_test.h"
#include "game/samples/kw_simple_rotate.h"
#include "game/samples/mx_event_receiver.h"
#include "game/samples/nav_mesh_agent_simple_tartet.h"
#include "game/samples/random_characters.h"
#include "game/samples/show_fps.h"
#include "game/scenes/city.h"
#include "game/scenes/layers.h"

using engine::Color;
using engine::Material;
using engine::Object;
using engine::Vector3;

namespace {

constexpr const char* kBundlePath = "/AssetBundle/animationtexture";
constexpr float kCameraPitch = 50;

/// Poses a figure whose motion an Animator decides: the baked clip named as the animator's
/// state plays on the figure's AnimationInstance, cross-faded at each change of state.
class AnimatorPose : public engine::Component {
 public:
  engine::Handle<engine::Animator> animator;
  engine::Handle<engine::AnimationInstance> pose;

 protected:
  void LateUpdate() override {
    if (!animator || !pose) return;
    const std::string_view state = animator->currentStateName();
    if (state == shown_) return;
    const int clip = engine::AnimationManager::Instance().bundle().ClipIndex(state);
    if (clip < 0) return;
    pose->CrossFade(clip, 0.15f);
    shown_ = std::string(state);
  }

 private:
  std::string shown_;
};

/// Moves the rigs' target from one corner of the plaza to the next every few seconds.
class TargetHops : public engine::Component {
 public:
  std::vector<Vector3> stops;
  float every = 6;

 protected:
  void Start() override {
    if (!stops.empty()) InvokeRepeating("Hop", &TargetHops::Hop, every, every);
  }

 private:
  void Hop() {
    next_ = (next_ + 1) % stops.size();
    transform().SetPosition(stops[next_]);
  }

 private:
  std::size_t next_ = 0;
};

engine::SkinnedMeshRenderer& Figure(Object& o, const std::shared_ptr<Material>& look) {
  Object& body = engine::CreateObject("Body", &o.transform());
  auto& figure = body.AddComponent<engine::SkinnedMeshRenderer>();
  figure.SetSharedMaterial(look);
  return figure;
}

/// A wandering sample character of the mode the instancing switch is in now.
void Wanderer(Vector3 at, float range, const std::shared_ptr<Material>& look) {
  Object& o = engine::CreateObject("Dude");
  o.transform().SetPosition(at);
  auto& pose = o.AddComponent<engine::AnimationInstance>();
  if (!engine::AnimationInstancingManager::IsInstancing()) {
    auto& animator = o.AddComponent<engine::Animator>(RandomCharacters::LocomotionController());
    auto& follow = o.AddComponent<AnimatorPose>();
    follow.animator = animator;
    follow.pose = pose;
  }
  o.AddComponent<RandomCharacters>().AvatarRange = range;
  o.AddComponent<Mx_EventReceiver>();
  Figure(o, look);
}

/// Places the animated wanderers while the switch is off, then turns it on (for the
/// instanced crowd's drawing) and places the instanced ones: each reads it as it starts.
class WandererSpawner : public engine::Component {
 public:
  SamplesSceneDef def;

 protected:
  void Start() override { StartCoroutine(Place()); }

 private:
  engine::Routine Place() {
    const auto walker = std::make_shared<Material>("Animated wanderer", Color{1.00f, 0.50f, 0.00f});
    const auto instanced = std::make_shared<Material>("Instanced wanderer", Color{0.15f, 0.55f, 1.00f});
    engine::AnimationInstancingManager::UseInstancing(false);
    for (int i = 0; i < def.wanderersPerMode; ++i) Wanderer(Spot(i, 0), def.wanderRange, walker);
    co_await engine::NextFrame{};
    engine::AnimationInstancingManager::UseInstancing(true);
    for (int i = 0; i < def.wanderersPerMode; ++i) Wanderer(Spot(i, 1), def.wanderRange, instanced);
  }
  /// Spread on a ring, the two modes interleaved.
  Vector3 Spot(int i, int mode) const {
    const float a = (static_cast<float>(i) + 0.5f * static_cast<float>(mode)) * 6.2831853f /
                    static_cast<float>(std::max(1, def.wanderersPerMode));
    const float r = def.wanderRange * 0.6f;
    return {r * std::cos(a), 0, r * std::sin(a)};
  }
};

/// Takes the buildings within `half` of the origin away and bakes the navigation mesh around
/// the rest, so that the plaza is open ground for the wanderers (who walk straight, through
/// anything) and the rigs.
void ClearPlaza(const CityInfo& info, float half) {
  for (engine::BoxCollider* box : engine::FindObjectsOfType<engine::BoxCollider>()) {
    Object& o = box->gameObject();
    const Vector3 p = o.transform().position();
    // Deactivated, not destroyed: the scene is still being built, and an inactive building
    // neither draws, collides nor blocks the bake below.
    if (o.tag == "buildings" && std::fabs(p.x) < half && std::fabs(p.z) < half) o.SetActive(false);
  }
  std::vector<engine::UprightBox> standing;
  for (const engine::UprightBox& b : info.footprints)
    if (!(std::fabs(b.center.x) < half && std::fabs(b.center.z) < half)) standing.push_back(b);
  if (!engine::NavMesh::Bake(CityNavMeshBake(info), standing))
    engine::Log::Error("Samples: the navigation mesh could not be baked");
}

void FrameRateLabel() {
  Object& canvas = engine::CreateObject("Samples Canvas");
  canvas.AddComponent<engine::Canvas>();
  canvas.AddComponent<engine::RectTransform>();
  Object& label = engine::CreateObject("FPS", &canvas.transform());
  auto& rt = label.AddComponent<engine::RectTransform>();
  rt.SetAnchors({0, 1}, {0, 1});
  rt.pivot = {0, 1};
  rt.anchoredPosition = {24, -24};
  rt.sizeDelta = {320, 56};
  auto& text = label.AddComponent<engine::Text>();
  text.text = "FPS:";
  text.fontSize = 36;
  text.color = Color{1, 1, 1, 1};
  text.alignment = engine::TextAnchor::MiddleLeft;
  text.wrap = false;
  text.outlineColor = Color{0, 0, 0, 0.8f};
  text.outlineWidth = 2.5f;
  label.AddComponent<showFPS>();
}

void Spinner(Vector3 at) {
  Object& o = engine::CreateObject("Spinner");
  o.transform().SetPosition(at);
  // Faces the camera, so that its turn about its own z axis reads as a pinwheel.
  o.transform().SetRotation(engine::Quaternion::Euler(kCameraPitch, 0, 0));
  o.AddComponent<Kw_SimpleRotate>().speed = 1;
  const auto look = std::make_shared<Material>("Spinner", Color{0.92f, 0.12f, 0.12f});
  for (int arm = 0; arm < 2; ++arm) {
    Object& blade = engine::CreateObject("Blade", &o.transform());
    auto& mesh = blade.AddComponent<engine::MeshRenderer>();
    mesh.mesh = engine::MeshKind::Box;
    mesh.size = arm == 0 ? Vector3{4.0f, 0.5f, 0.3f} : Vector3{0.5f, 4.0f, 0.3f};
    mesh.SetSharedMaterial(look);
  }
}

void AgentRigs(Vector3 corner) {
  Object& target = engine::CreateObject("Agent Target");
  target.transform().SetPosition(corner);
  target.AddComponent<agentTarget>();
  auto& hops = target.AddComponent<TargetHops>();
  hops.stops = {corner, {-corner.x, 0, corner.z}, {-corner.x, 0, -corner.z}, {corner.x, 0, -corner.z}};
  auto& marker = target.AddComponent<engine::MeshRenderer>();
  marker.mesh = engine::MeshKind::Marker;
  marker.SetSharedMaterial(std::make_shared<Material>("Agent target", Color{1.00f, 0.88f, 0.05f}));

  const auto look = std::make_shared<Material>("Agent rig", Color{0.10f, 0.68f, 0.20f});
  auto agentAt = [](Object& o, Vector3 at) -> engine::NavMeshAgent& {
    o.transform().SetPosition(at);
    auto& agent = o.AddComponent<engine::NavMeshAgent>();
    agent.speed = 3;
    agent.stoppingDistance = 1.0f;
    return agent;
  };
  for (int i = 0; i < 3; ++i) {
    Object& o = engine::CreateObject("Simple Rig");
    auto& rig = o.AddComponent<navMeshAgentSimpleTartet>();
    rig.thisAgent = agentAt(o, {-2.0f + 2.0f * static_cast<float>(i), 0, -corner.z});
    o.AddComponent<engine::AnimationInstance>().PlayAnimation(2);
    Figure(o, look);
  }
  Object& o = engine::CreateObject("Character Rig");
  auto& animator = o.AddComponent<engine::Animator>(Kw_AgentTest::RigController());
  animator.applyRootMotion = false;  // its agent moves it
  agentAt(o, {0, 0, corner.z * 0.5f});
  auto& rig = o.AddComponent<Kw_AgentTest>();
  rig.target = target;
  rig.charAnimator = animator;
  auto& follow = o.AddComponent<AnimatorPose>();
  follow.animator = animator;
  follow.pose = o.AddComponent<engine::AnimationInstance>();
  Figure(o, std::make_shared<Material>("Character rig", Color{0.55f, 0.20f, 0.92f}));
}

}  // namespace

void BuildSamplesScene(const SamplesSceneDef& def) {
  layers::ConfigureCollisionMatrix();
  engine::AnimationManager& bundle = engine::AnimationManager::Instance();
  if (!bundle.isLoaded() && !bundle.LoadNow(engine::Application::streamingAssetsPath() + kBundlePath))
    engine::Log::Warning("Samples: no baked animations; the figures stand in their rest pose");

  CityDef city;
  city.seed = def.citySeed;
  city.blocks = 4;  // an even count puts a crossing at the origin
  city.maxHeight = 12.5f;
  city.minHeight = 5.0f;
  city.groundLayer = layers::kGround;
  city.bakeNavMesh = false;
  const CityInfo info = BuildCity(city);
  ClearPlaza(info, def.wanderRange + 6);

  Object& cameraRig = engine::CreateObject("Main Camera");
  cameraRig.tag = "MainCamera";
  auto& lens = cameraRig.AddComponent<engine::Camera>();
  lens.fieldOfView = 50;
  lens.farClipPlane = 400;
  lens.backgroundColor = {0.45f, 0.76f, 1.00f, 1};
  // Looks down at the origin, where the wanderers' square is centred.
  cameraRig.transform().SetRotation(engine::Quaternion::Euler(kCameraPitch, 0, 0));
  cameraRig.transform().SetPosition({0, 30, -25});

  FrameRateLabel();
  Spinner({0, 6, 4});
  AgentRigs({def.wanderRange * 0.7f, 0, def.wanderRange * 0.7f});
  engine::CreateObject("Wanderers").AddComponent<WandererSpawner>().def = def;
}
