/*
 * Makes a crowd character wander between random goals in one of two ways, chosen once in Start.
 * The instanced way plays baked clips and moves the transform itself; the animated way only sets
 * parameters, and the controller's root motion does the moving. Both share TargetPosition and draw
 * a new goal on arrival.
 */
#include "game/samples/random_characters.h"

#include "engine/anim/animation_instancing_manager.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/quaternion.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/collision.h"

using engine::Quaternion;
using engine::Vector3;

namespace {

// Within this distance of its goal a character counts as there (5 units, squared for the
// instanced path).
constexpr float kArrive = 5.0f;
// Degrees per frame the instanced character turns toward its goal.
constexpr float kTurnStep = 8.0f;
// The instanced character's first nudge toward a new goal: barely a turn; the next frames
// turn it the rest of the way.
constexpr float kNudge = 0.1f;

}  // namespace

// Built on the first call and shared by all characters. The parameter names here must match the
// strings that UpdateAnimated sets.
std::shared_ptr<const engine::AnimatorController> RandomCharacters::LocomotionController() {
  static const std::shared_ptr<const engine::AnimatorController> controller = [] {
    using engine::AnimatorConditionMode;
    engine::AnimatorControllerDef def;
    def.parameters = {{"Speed", engine::AnimatorParameterType::Float, 0},
                      {"Direction", engine::AnimatorParameterType::Float, 0},
                      {"Jump", engine::AnimatorParameterType::Bool, 0},
                      {"Dive", engine::AnimatorParameterType::Bool, 0}};
    engine::AnimatorLayerDef layer;
    auto state = [](const char* name, float length, bool loop, float forward, float turn) {
      engine::AnimatorStateDef s;
      s.name = name;
      s.length = length;
      s.loop = loop;
      s.rootVelocity = {0, 0, forward};
      s.rootTurnSpeed = turn;
      // Root motion scales with the damped parameters: standing still moves nothing.
      if (forward != 0) s.rootVelocityParameter = "Speed";
      if (turn != 0) s.rootTurnParameter = "Direction";
      return s;
    };
    // "Speed" 1 runs 4 m/s, "Direction" +-1 turns 120 degrees a second; the actions carry on forward.
    const engine::AnimatorStateDef idle = state("Idle", 2.4f, true, 0, 0);
    const engine::AnimatorStateDef run = state("Running", 0.6f, true, 4.0f, 120.0f);
    const engine::AnimatorStateDef jump = state("Jump", 0.8f, false, 3.0f, 0);
    const engine::AnimatorStateDef dive = state("Dive", 1.0f, false, 4.5f, 0);
    layer.states = {idle, run, jump, dive};
    layer.defaultState = "Idle";
    auto to = [](const char* from, const char* dest, std::vector<engine::AnimatorConditionDef> c) {
      engine::AnimatorTransitionDef t;
      t.from = from;
      t.to = dest;
      t.conditions = std::move(c);
      t.duration = 0.15f;
      return t;
    };
    layer.transitions = {
        to("Idle", "Running", {{"Speed", AnimatorConditionMode::Greater, 0.1f}}),
        to("Running", "Idle", {{"Speed", AnimatorConditionMode::Less, 0.1f}}),
        // The actions start only from a run, and return to it when they end.
        to("Running", "Jump", {{"Jump", AnimatorConditionMode::If, 0}}),
        to("Running", "Dive", {{"Dive", AnimatorConditionMode::If, 0}}),
    };
    for (const char* action : {"Jump", "Dive"}) {
      // The way back has no condition, so the exit time alone ends the action.
      engine::AnimatorTransitionDef back = to(action, "Running", {});
      back.hasExitTime = true;
      back.exitTime = 0.9f;
      layer.transitions.push_back(back);
    }
    def.layers.push_back(std::move(layer));
    return engine::AnimatorController::Create(def);
  }();
  return controller;
}

void RandomCharacters::Start() {
  instanced = engine::AnimationInstancingManager::IsInstancing();
  if (instanced) {
    instancing = gameObject().GetComponent<engine::AnimationInstance>();
    // An instanced character without its player could not be drawn or moved by this path, so it is
    // hidden.
    if (!instancing) gameObject().SetActive(false);
  } else {
    avatar = gameObject().GetComponent<engine::Animator>();
  }
}

// The goal lies in a square around the world origin, not around the character, at height 0.
Vector3 RandomCharacters::NewGoal() const {
  const float x = engine::Random::Range(-AvatarRange, AvatarRange);
  const float z = engine::Random::Range(-AvatarRange, AvatarRange);
  return {x, 0, z};
}

void RandomCharacters::Update() {
  if (instanced) {
    UpdateInstanced();
  } else if (engine::Animator* animator = avatar.Get()) {
    UpdateAnimated(*animator);
  }
}

void RandomCharacters::UpdateInstanced() {
  engine::AnimationInstance* player = instancing.Get();
  if (!player) {
    gameObject().SetActive(false);
    return;
  }
  if (player->IsPaused()) {
    // The index goes back to 0 together with the clip, because it also selects the ground speed in
    // kWanderSpeeds.
    wanderAnimation = 0;
    player->CrossFade(kWanderClips[0], 0.2f);
  }
  engine::Transform& t = transform();
  const Vector3 v = TargetPosition - t.position();
  // Comparing squares avoids a root: 25 is the limit for 5 units. This branch also guarantees a
  // non-zero direction for LookRotation.
  if (v.sqrMagnitude() > kArrive * kArrive) {
    // The step is per frame, not per second: a 90 degree turn takes 12 frames at any frame rate.
    t.SetRotation(Quaternion::RotateTowards(t.rotation(), Quaternion::LookRotation(v), kTurnStep));
  } else {
    wanderAnimation = engine::Random::Range(0, 2);
    player->PlayAnimation(kWanderClips[wanderAnimation]);
    TargetPosition = NewGoal();
    // The new goal can fall exactly on the character, and a zero vector gives no direction to look
    // in.
    const Vector3 toGoal = TargetPosition - t.position();
    if (toGoal.sqrMagnitude() > 0)
      t.SetRotation(Quaternion::RotateTowards(t.rotation(), Quaternion::LookRotation(toGoal), kNudge));
  }
  // The baked clips carry no root motion of their own: the clip's ground speed moves it on.
  if (!player->IsPaused())
    t.SetPosition(t.position() +
                  t.forward() * (kWanderSpeeds[wanderAnimation] * player->speed * engine::Time::deltaTime()));
}

void RandomCharacters::UpdateAnimated(engine::Animator& animator) {
  // One draw serves both actions, so they can never be requested together. Each has a chance of 1
  // in 50 per frame, and any other number clears both flags.
  const int c = engine::Random::Range(0, 50);
  animator.SetBool("Jump", c == 20);
  animator.SetBool("Dive", c == 30);
  const float dt = engine::Time::deltaTime();
  const Vector3 root = animator.rootPosition();
  if (Vector3::Distance(TargetPosition, root) > kArrive) {
    animator.SetFloat("Speed", 1, SpeedDampTime, dt);
    const Vector3 f = animator.rootRotation() * Vector3::forward();
    const Vector3 w = (TargetPosition - root).normalized();
    // For level vectors this is the sine of the angle to the goal, positive when the goal is on
    // the right.
    const float turn = Vector3::Cross(f, w).y;
    // The sine shrinks again for goals behind, so those get a full turn instead. At 30 degrees the
    // result is 0.5; at 150 degrees the sine is also 0.5 but the dot product is negative, so it is
    // 1. Straight behind, a sine of 0 gives -1.
    const float direction = Vector3::Dot(f, w) > 0 ? turn : (turn > 0 ? 1.0f : -1.0f);
    animator.SetFloat("Direction", direction, DirectionDampTime, dt);
  } else {
    animator.SetFloat("Speed", 0, SpeedDampTime, dt);
    // Speed falls gradually through the damping, so waiting for it to drop below 0.01 lets the
    // character come to rest before it gets a new goal.
    if (animator.GetFloat("Speed") < 0.01f) TargetPosition = NewGoal();
  }
}

// Collisions with objects tagged "Dude_instancing" are only logged; they do not alter the goal or
// the movement.
void RandomCharacters::OnCollisionEnter(engine::Collision& collision) {
  if (collision.collider && collision.gameObject().tag == "Dude_instancing")
    engine::Log::Info("RandomCharacters: OnCollisionEnter with " + collision.gameObject().name);
}
