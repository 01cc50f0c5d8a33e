/*
 * Builds the three kinds of figure in the game scene as ready-wired objects: a person, a computer
 * leader and the player's leader. Each builder creates a root object, gives it what moves it and
 * what it touches others with, then calls the shared helpers for animation, crown and figure and
 * links the components to each other. Touch radii of people and computer leaders, and the leaders'
 * pace and scan numbers, are read from the stored difficulty during the call; the player's sizes
 * are constants. Meshes sit on child objects, apart from the collision shapes on the root.
 */
#include "game/scenes/templates.h"

#include <algorithm>

#include "engine/anim/animation_instance.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/circle_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/agents/kw_animation_controller.h"
#include "game/agents/kw_follower.h"
#include "game/agents/kw_leader.h"
#include "game/agents/kw_particle_controller.h"
#include "game/agents/kw_trigger_search.h"
#include "game/camera/kw_on_screen_leader.h"
#include "game/camera/kw_on_screen_objs_count.h"
#include "game/match/difficulty.h"
#include "game/player/kw_player_controller.h"
#include "game/player/kw_player_movement.h"
#include "game/scenes/layers.h"

using engine::Object;

namespace {

// Puts the animator, its controller and the animation instance on one object and links them, so
// the caller only has to store the returned controller.
Kw_AnimationController& AddAnimation(Object& o) {
  auto& animator = o.AddComponent<engine::Animator>(Kw_AnimationController::CharacterController());
  // The navigation agent or the character controller moves these objects; root motion from the
  // clips would move them a second time.
  animator.applyRootMotion = false;
  auto& controller = o.AddComponent<Kw_AnimationController>();
  controller.thisAnimator = animator;
  controller.thisInstance = o.AddComponent<engine::AnimationInstance>();
  return controller;
}

// The renderer goes on a child named "Body", so a caller can scale the look through the returned
// renderer's transform and leave the root's agent and colliders at their size.
engine::SkinnedMeshRenderer& AddFigure(Object& o) {
  Object& body = engine::CreateObject("Body", &o.transform());
  return body.AddComponent<engine::SkinnedMeshRenderer>();
}

Object& AddCrown(Object& leader) {
  Object& crown = engine::CreateObject("Crown", &leader.transform());
  // At 1.8 + 0.35 = 2.15 above the leader's origin. The crown hangs on the leader and not on the
  // figure, so scaling the figure does not move it.
  crown.transform().SetLocalPosition({0, FigureSizes::kHeight + 0.35f, 0});
  auto& mesh = crown.AddComponent<engine::MeshRenderer>();
  mesh.mesh = engine::MeshKind::Crown;
  mesh.SetSharedMaterial(std::make_shared<engine::Material>("Crown", engine::Color{1.0f, 0.82f, 0.1f}));
  return crown;
}

/// A trigger cylinder of figure height standing on the object.
void AddTriggerCircle(Object& o, float radius) {
  auto& circle = o.AddComponent<engine::CircleCollider>();
  circle.isTrigger = true;
  circle.radius = radius;
  circle.height = FigureSizes::kHeight;
  // A circle's centre is its middle: half the height, 0.9, makes it span 0 to 1.8 above the
  // object's origin.
  circle.center = {0, FigureSizes::kHeight * 0.5f, 0};
}

/// What a moving figure touches others with: a trigger on a body that follows the Transform.
void AddTouchCircle(Object& o, float radius) {
  AddTriggerCircle(o, radius);
  o.AddComponent<engine::Rigidbody>();
}

}  // namespace

// Takes the distance at which the two circles just touch, less the margin, so that a goal counted
// as reached is already inside touching range. Radii of 0.8 and 0.4 give 1.2 - 0.25 = 0.95, or
// kReachDistance if that is smaller. Very small circles give 0 and not a negative distance.
float LeaderReachDistance(float leaderTouch, float personTouch) {
  return std::clamp(leaderTouch + personTouch - FigureSizes::kReachMargin, 0.0f, Kw_Leader::kReachDistance);
}

Object& PersonTemplate() {
  Object& person = engine::CreateObject("Follower");
  person.tag = "Followers";
  person.SetLayer(layers::kNeutral);
  auto& agent = person.AddComponent<engine::NavMeshAgent>();
  agent.radius = FigureSizes::kPersonRadius;
  agent.height = FigureSizes::kHeight;
  agent.speed = 4;
  agent.acceleration = 4;
  // A member's destination is where its leader was at the last refresh, up to a second
  // behind it: braking for that point, or stopping short of it, only drops the member farther
  // back. A wanderer stops at its node either way.
  agent.stoppingDistance = 0.0f;
  agent.autoBraking = false;
  // The radius is fixed when the object is built; a later change of difficulty does not alter it
  // here.
  AddTouchCircle(person, static_cast<float>(StoredDifficulty::Numbers().memberTouchRadius));
  auto& follower = person.AddComponent<Kw_Follower>();
  follower.thisAnimator = AddAnimation(person);
  follower.particle = Kw_ParticleController::AddJoiningBurst(person);
  engine::SkinnedMeshRenderer& figure = AddFigure(person);
  figure.gameObject().AddComponent<Kw_OnScreenObjsCount>();
  return person;
}

Object& LeaderTemplate() {
  const engine::Settings::Rivals& numbers = StoredDifficulty::Numbers();
  const float touch = static_cast<float>(numbers.leaderTouchRadius);
  Object& leader = engine::CreateObject("Leader");
  leader.SetLayer(layers::kLeader);
  auto& agent = leader.AddComponent<engine::NavMeshAgent>();
  agent.radius = 0.5f;
  agent.height = FigureSizes::kHeight;
  agent.angularSpeed = 360;
  agent.stoppingDistance = 1.0f;
  AddTouchCircle(leader, touch);

  // The scanner is a child because it needs a layer and a radius other than the leader's own touch
  // circle. It gets the trigger alone, without a Rigidbody of its own.
  Object& scanner = engine::CreateObject("Scanner", &leader.transform());
  scanner.SetLayer(layers::kScanner);
  AddTriggerCircle(scanner, static_cast<float>(numbers.scannerRadius));
  auto& search = scanner.AddComponent<Kw_TriggerSearch>();
  search.scanArea = numbers.scannerScanArea;

  auto& ai = leader.AddComponent<Kw_Leader>();
  // At the default numbers leaders outrun walkers (4 m/s) but not the player's leader
  // (6 m/s): a smaller leader can be caught and a larger one escaped, and members (up to
  // ~16 m/s) keep up with either.
  ai.followingSpeed = static_cast<float>(numbers.leaderSpeed);
  ai.followingAccel = static_cast<float>(numbers.leaderAcceleration);
  ai.graceSeconds = static_cast<float>(numbers.leaderGraceSeconds);
  // Uses the same two radii that the touch circles of leader and person are built with; if either
  // circle took its size from elsewhere, the reach would no longer match real contact.
  ai.reachDistance = LeaderReachDistance(touch, static_cast<float>(numbers.memberTouchRadius));
  ai.scanTrigger = search;
  ai.KwAnimationController = AddAnimation(leader);
  AddCrown(leader);
  engine::SkinnedMeshRenderer& figure = AddFigure(leader);
  // Only the figure grows by a quarter; the agent, the touch circle and the scanner keep the sizes
  // set above.
  figure.transform().SetLocalScale({1.25f, 1.25f, 1.25f});
  figure.gameObject().AddComponent<Kwo_OnScreenLeader>().leaderScript = ai;
  figure.gameObject().AddComponent<Kw_OnScreenObjsCount>();
  return leader;
}

Object& PlayerTemplate() {
  Object& player = engine::CreateObject("Player");
  player.tag = "Player";
  player.SetLayer(layers::kPlayer);
  // The player has a character controller where the other figures have an agent, a trigger circle
  // and a Rigidbody. Its radius is a constant, so the difficulty does not change the player's
  // body.
  auto& controller = player.AddComponent<engine::CharacterController>();
  controller.radius = FigureSizes::kLeaderTouchRadius;
  controller.height = FigureSizes::kHeight;
  controller.center = {0, FigureSizes::kHeight * 0.5f, 0};
  auto& movement = player.AddComponent<Kw_PlayerMovement>();
  auto& pc = player.AddComponent<Kw_PlayerController>();
  pc.movementScript = movement;
  pc.thisAnim = AddAnimation(player);
  AddCrown(player);
  engine::SkinnedMeshRenderer& figure = AddFigure(player);
  figure.transform().SetLocalScale({1.25f, 1.25f, 1.25f});
  return player;
}
