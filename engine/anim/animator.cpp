/*
 * Keeps each layer's playback as a current state, an optional next state and their times in
 * seconds. Setters write parameter values into values_, and Step reads them to pick each layer's
 * transition, advance its clocks, finish its fade and gather root motion from layer 0. Play and
 * CrossFade write the same layer records directly, so they override whatever a transition had
 * begun. SetController has to come first, because it sizes the values and layers; without a
 * controller, setters and steps change no playback and queries return defaults.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/anim_module.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/prefetch.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace engine {

Animator::Animator(std::shared_ptr<const AnimatorController> controller) { SetController(std::move(controller)); }

// values_ is filled in the order of the controller's parameters, so a parameter's id indexes both
// lists. Ids and state names obtained from the previous controller must be looked up again after
// this call.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  values_.clear();
  upperLayers_.clear();
  baseLayer_ = {};
  layerCount_ = 0;
  if (!controller_) return;
  for (const AnimatorParameterDef& p : controller_->parameters()) {
    Value v;
    // Bools and triggers share the float storage as exactly 0 or 1, so a default of 5 on a bool is
    // stored as 1.
    v.value = p.type == AnimatorParameterType::Float ? p.defaultValue : (p.defaultValue != 0 ? 1.0f : 0.0f);
    values_.push_back(v);
  }
  for (const AnimatorController::Layer& l : controller_->layers()) {
    LayerState s;
    s.current = l.defaultState;
    if (layerCount_ == 0) baseLayer_ = s;
    else upperLayers_.push_back(s);
    ++layerCount_;
  }
}

// --- parameters ------------------------------------------------------------------------

int Animator::FindParameter(std::string_view name) const { return controller_ ? controller_->FindParameter(name) : -1; }

int Animator::FindParameterChecked(std::string_view name) const {
  const int id = FindParameter(name);
  if (id < 0 && !warnedMissing_) {
    // Once per animator: a per-frame setter would otherwise flood the log.
    warnedMissing_ = true;
    Log::Warning("Animator: no parameter '" + std::string(name) + "'");
  }
  return id;
}

// Gate for the by-id getters and setters. An id of -1 fails silently here, since a setter's name
// lookup has already dealt with the logging; a wrong kind shares the same one-warning flag.
bool Animator::ValidParameter(int id, AnimatorParameterType type) const {
  if (id < 0 || static_cast<std::size_t>(id) >= values_.size()) return false;
  const AnimatorParameterDef& p = controller_->parameters()[static_cast<std::size_t>(id)];
  if (p.type == type) return true;
  if (!warnedMissing_) {
    warnedMissing_ = true;
    Log::Warning("Animator: parameter '" + p.name + "' used as the wrong kind");
  }
  return false;
}

float Animator::GetFloat(int id) const {
  return ValidParameter(id, AnimatorParameterType::Float) ? values_[static_cast<std::size_t>(id)].value : 0.0f;
}

void Animator::SetFloat(int id, float value) {
  if (!ValidParameter(id, AnimatorParameterType::Float)) return;
  // Zeroing the velocity makes a later damped call start from rest instead of carrying on an
  // earlier movement.
  values_[static_cast<std::size_t>(id)] = {value, 0};
}

void Animator::SetFloat(int id, float target, float dampTime, float deltaTime) {
  if (!ValidParameter(id, AnimatorParameterType::Float)) return;
  Value& v = values_[static_cast<std::size_t>(id)];
  if (dampTime <= 0) {
    v = {target, 0};
    return;
  }
  // Tested after dampTime, so an undamped set still takes effect in a frame of zero length, while
  // a damped one keeps its value and velocity.
  if (deltaTime <= 0) return;
  // Critically damped spring (the "smooth damp" of Game Programming Gems 4): closes about 90%
  // of the gap in 2 x dampTime and never overshoots.
  const float omega = 2.0f / dampTime;
  // From 0 toward 1 with dampTime 0.2 and a 0.02 s frame: omega is 10, x is 0.2, decay about
  // 0.819, temp -0.2, so the value becomes about 0.017 and the velocity about 1.64. The start is
  // slow because the spring begins at rest.
  const float x = omega * deltaTime;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = v.value - target;
  const float temp = (v.velocity + omega * change) * deltaTime;
  float velocity = (v.velocity - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  // Matching answers mean the step went past the target: rising from 0.9 to 1.02 with target 1
  // gives true and true, so the value is pinned to 1 and the velocity dropped.
  if ((target - v.value > 0) == (out > target)) {
    out = target;
    velocity = 0;
  }
  v = {out, velocity};
}

bool Animator::GetBool(int id) const {
  return ValidParameter(id, AnimatorParameterType::Bool) && values_[static_cast<std::size_t>(id)].value != 0;
}

void Animator::SetBool(int id, bool value) {
  if (ValidParameter(id, AnimatorParameterType::Bool))
    values_[static_cast<std::size_t>(id)].value = value ? 1.0f : 0.0f;
}

void Animator::SetTrigger(int id) {
  if (ValidParameter(id, AnimatorParameterType::Trigger)) values_[static_cast<std::size_t>(id)].value = 1;
}

void Animator::ResetTrigger(int id) {
  if (ValidParameter(id, AnimatorParameterType::Trigger)) values_[static_cast<std::size_t>(id)].value = 0;
}

// A negative index means no scaling parameter, hence a factor of 1. Other indices are not checked
// here and must be valid for the controller.
float Animator::Factor(int parameter) const {
  return parameter < 0 ? 1.0f : values_[static_cast<std::size_t>(parameter)].value;
}

// --- states --------------------------------------------------------------------------

int Animator::LayerWith(std::string_view state, int layer) const {
  if (!controller_) return -1;
  // An explicit layer is the only one searched; a negative one takes the lowest layer that has the
  // state.
  if (layer >= 0) return controller_->FindState(layer, state) >= 0 ? layer : -1;
  for (int i = 0; i < layerCount(); ++i)
    if (controller_->FindState(i, state) >= 0) return i;
  return -1;
}

bool Animator::Play(std::string_view state, int layer, float normalizedTime) {
  const int li = LayerWith(state, layer);
  if (li < 0) return false;
  LayerState& s = Layer(li);
  s.current = controller_->FindState(li, state);
  const auto& st = controller_->layers()[static_cast<std::size_t>(li)].states[static_cast<std::size_t>(s.current)];
  // Layer times are seconds, so starting at 0.5 in a 2 s state stores 1. Negative starts become 0.
  s.time = std::max(0.0f, normalizedTime) * st.length;
  s.next = -1;
  s.nextTime = s.fadeElapsed = s.fadeDuration = 0;
  return true;
}

bool Animator::CrossFade(std::string_view state, float duration, int layer) {
  // Keeps fadeDuration above zero whenever a next state is set, which the divisions by it rely on.
  if (duration <= 0) return Play(state, layer);
  const int li = LayerWith(state, layer);
  if (li < 0) return false;
  LayerState& s = Layer(li);
  // A fade already running is replaced: its target is dropped and the new fade starts from the
  // current state, whose time runs on.
  s.next = controller_->FindState(li, state);
  s.nextTime = 0;
  s.fadeElapsed = 0;
  s.fadeDuration = duration;
  return true;
}

AnimatorStateInfo Animator::Info(int layer, int state, float time) const {
  AnimatorStateInfo info;
  if (state < 0) return info;
  const auto& st = controller_->layers()[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
  info.index = state;
  info.name = st.name;
  info.length = st.length;
  info.loop = st.loop;
  // Stored time is not wrapped: 5 s into a 2 s state gives 2.5 when it loops and 1 when it does
  // not.
  info.normalizedTime = time / st.length;
  if (!st.loop) info.normalizedTime = std::min(info.normalizedTime, 1.0f);
  return info;
}

AnimatorStateInfo Animator::GetCurrentState(int layer) const {
  if (layer < 0 || layer >= layerCount()) return {};
  const LayerState& s = Layer(layer);
  return Info(layer, s.current, s.time);
}

AnimatorStateInfo Animator::GetNextState(int layer) const {
  if (layer < 0 || layer >= layerCount()) return {};
  const LayerState& s = Layer(layer);
  return Info(layer, s.next, s.nextTime);
}

bool Animator::IsInTransition(int layer) const { return layer >= 0 && layer < layerCount() && Layer(layer).next >= 0; }

float Animator::transitionProgress(int layer) const {
  if (!IsInTransition(layer)) return 0;
  const LayerState& s = Layer(layer);
  return std::clamp(s.fadeElapsed / s.fadeDuration, 0.0f, 1.0f);
}

// --- stepping ------------------------------------------------------------------------

bool Animator::ConditionsHold(const AnimatorController::Transition& t) const {
  // All conditions must hold, and an empty list passes. Greater and Less are strict, so a value
  // equal to the threshold fails both.
  for (const AnimatorController::Condition& c : t.conditions) {
    const float v = values_[static_cast<std::size_t>(c.parameter)].value;
    switch (c.mode) {
      case AnimatorConditionMode::If:
        if (v == 0) return false;
        break;
      case AnimatorConditionMode::IfNot:
        if (v != 0) return false;
        break;
      case AnimatorConditionMode::Greater:
        if (!(v > c.threshold)) return false;
        break;
      case AnimatorConditionMode::Less:
        if (!(v < c.threshold)) return false;
        break;
    }
  }
  return true;
}

// Parameter values are shared by the layers, which step in order, so a trigger used up by layer 0
// is already clear when layer 1 tests it in the same step.
void Animator::StartTransition(int layer, const AnimatorController::Transition& t) {
  // The transition uses up the triggers it tested, so one SetTrigger fires it once.
  for (const AnimatorController::Condition& c : t.conditions)
    if (controller_->parameters()[static_cast<std::size_t>(c.parameter)].type == AnimatorParameterType::Trigger)
      values_[static_cast<std::size_t>(c.parameter)].value = 0;
  LayerState& s = Layer(layer);
  if (t.duration <= 0) {
    s.current = t.to;
    s.time = 0;
    s.next = -1;
    s.fadeElapsed = s.fadeDuration = 0;
    return;
  }
  s.next = t.to;
  s.nextTime = 0;
  s.fadeElapsed = 0;
  s.fadeDuration = t.duration;
}

void Animator::Step(float dt) {
  // Cleared before the early return, so deltaPosition() never reports the motion of an earlier
  // step.
  deltaPosition_ = {};
  deltaRotation_ = Quaternion::identity();
  if (!controller_ || dt < 0) return;
  const float rate = dt * speed;
  Vector3 localMotion{};
  float turn = 0;

  for (int li = 0; li < layerCount(); ++li) {
    LayerState& s = Layer(li);
    if (s.current < 0) continue;
    const AnimatorController::Layer& layer = controller_->layers()[static_cast<std::size_t>(li)];

    // Transitions are considered only while no fade runs. The first match in list order wins, at
    // most one per layer and step.
    if (s.next < 0) {
      for (const AnimatorController::Transition& t : layer.transitions) {
        // A negative source matches whatever state is current; the next test keeps such a
        // transition from restarting its own target unless allowed.
        if (t.from >= 0 && t.from != s.current) continue;
        if (t.from < 0 && t.to == s.current && !t.canTransitionToSelf) continue;
        // Looping states count passes, so an exit time of 0.9 holds the transition back only
        // during the first pass; at 1.2 it is already open.
        if (t.hasExitTime && Info(li, s.current, s.time).normalizedTime < t.exitTime) continue;
        if (!ConditionsHold(t)) continue;
        StartTransition(li, t);
        break;
      }
    }

    // Root motion comes from the base layer, blended across a cross-fade.
    auto motion = [&](int state, float time, float stateRate, float weight) {
      const AnimatorController::State& st = layer.states[static_cast<std::size_t>(state)];
      if (!st.loop && time >= st.length) return;  // a finished clip no longer moves the root
      // stateRate already contains the step's duration: a velocity of 2, a factor of 1.5, a rate
      // of 0.02 and a weight of 0.4 move the root by 0.024.
      localMotion += st.rootVelocity * (Factor(st.rootVelocityParameter) * stateRate * weight);
      turn += st.rootTurnSpeed * Factor(st.rootTurnParameter) * stateRate * weight;
    };
    // Looked up after the transition test, because a transition without duration has just replaced
    // s.current.
    const AnimatorController::State& cur = layer.states[static_cast<std::size_t>(s.current)];
    // Counts this step in the fade: 0.1 s elapsed plus 0.05 of a 0.25 s fade gives 0.6, so the
    // current state weighs 0.4 and the next 0.6.
    const float fade = s.next >= 0 ? std::clamp((s.fadeElapsed + rate) / s.fadeDuration, 0.0f, 1.0f) : 0.0f;
    // Runs before the time advances, so a clip that ends within this step still contributes the
    // whole step's motion.
    if (li == 0) motion(s.current, s.time, rate * cur.speed, 1.0f - fade);
    s.time += rate * cur.speed;
    if (s.next >= 0) {
      const AnimatorController::State& nxt = layer.states[static_cast<std::size_t>(s.next)];
      if (li == 0) motion(s.next, s.nextTime, rate * nxt.speed, fade);
      s.nextTime += rate * nxt.speed;
      s.fadeElapsed += rate;
      if (s.fadeElapsed >= s.fadeDuration) {
        // The next state keeps the time it gained during the fade, so its playback does not jump
        // when it becomes current.
        s.current = s.next;
        s.time = s.nextTime;
        s.next = -1;
        s.nextTime = s.fadeElapsed = s.fadeDuration = 0;
      }
    }
  }

  // Most states carry no root motion: nothing to turn into world space then.
  if (localMotion.sqrMagnitude() == 0 && turn == 0) return;
  Transform& t = transform();
  // Read once before the object moves: the motion follows the facing at the start of the step, and
  // the turn is then applied on the left, about the world's up axis.
  const Quaternion rotation = t.rotation();
  deltaPosition_ = rotation * localMotion;
  deltaRotation_ = Quaternion::AngleAxis(turn, Vector3::up());
  if (applyRootMotion) {
    t.SetPosition(t.position() + deltaPosition_);
    t.SetRotation(deltaRotation_ * rotation);
  }
}

Vector3 Animator::rootPosition() const { return transform().position(); }
Quaternion Animator::rootRotation() const { return transform().rotation(); }

}  // namespace engine
