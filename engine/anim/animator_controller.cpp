/*
 * Turns an AnimatorControllerDef, whose parts refer to each other by name, into a controller whose
 * parts refer to each other by index. Create copies the parameters first, because state factors
 * and conditions look them up, then builds each layer in turn: states, default state, transitions.
 * The two Find methods do the resolving during that build as well as serving callers later. Bad
 * entries are logged and then replaced or dropped, so one mistake does not fail the whole
 * controller.
 */
#include "engine/anim/animator_controller.h"

#include <string>

#include "engine/core/log.h"

namespace engine {

// Scans in definition order, so the first of two parameters with the same name wins and the second
// cannot be reached by name.
int AnimatorController::FindParameter(std::string_view name) const {
  for (std::size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindState(int layer, std::string_view name) const {
  if (layer < 0 || static_cast<std::size_t>(layer) >= layers_.size()) return -1;
  const auto& states = layers_[static_cast<std::size_t>(layer)].states;
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<const AnimatorController> AnimatorController::Create(const AnimatorControllerDef& def) {
  auto c = std::make_shared<AnimatorController>();
  c->parameters_ = def.parameters;

  // A root-motion factor must name a float; anything else reads as "no factor".
  auto floatParameter = [&](const std::string& name, const std::string& where) {
    // An empty name means no factor was asked for, so it gives -1 without a warning.
    if (name.empty()) return -1;
    const int p = c->FindParameter(name);
    if (p < 0 || c->parameters_[static_cast<std::size_t>(p)].type != AnimatorParameterType::Float) {
      Log::Warning("Animator: " + where + " names no float parameter '" + name + "'");
      return -1;
    }
    return p;
  };

  for (const AnimatorLayerDef& ld : def.layers) {
    Layer layer;
    layer.name = ld.name;
    for (const AnimatorStateDef& sd : ld.states) {
      State s;
      s.name = sd.name;
      s.length = sd.length;
      // Negated so that a NaN length, which fails every comparison, is replaced too.
      if (!(s.length > 0)) {
        Log::Warning("Animator: state '" + sd.name + "' has length <= 0; using 1");
        s.length = 1;
      }
      s.loop = sd.loop;
      s.speed = sd.speed;
      s.rootVelocity = sd.rootVelocity;
      s.rootTurnSpeed = sd.rootTurnSpeed;
      s.rootVelocityParameter = floatParameter(sd.rootVelocityParameter, "state '" + sd.name + "'");
      s.rootTurnParameter = floatParameter(sd.rootTurnParameter, "state '" + sd.name + "'");
      layer.states.push_back(std::move(s));
    }
    c->layers_.push_back(std::move(layer));
    const int li = static_cast<int>(c->layers_.size()) - 1;
    // FindState searches layers_, so the layer had to be stored before its names are resolved. The
    // local was moved from; work goes on through l, which stays valid because nothing is appended
    // to layers_ until the next layer.
    Layer& l = c->layers_.back();

    l.defaultState = l.states.empty() ? -1 : 0;
    if (!ld.defaultState.empty()) {
      const int d = c->FindState(li, ld.defaultState);
      if (d < 0) Log::Warning("Animator: layer '" + ld.name + "' has no default state '" + ld.defaultState + "'");
      else l.defaultState = d;
    }

    // Any-state transitions are checked before the current state's own.
    for (int pass = 0; pass < 2; ++pass) {
      // Definitions A->B, any->C, B->A are stored as any->C, A->B, B->A.
      for (const AnimatorTransitionDef& td : ld.transitions) {
        const bool anyState = td.from.empty();
        if (anyState != (pass == 0)) continue;
        const std::string label = "transition '" + td.from + "' -> '" + td.to + "'";
        Transition t;
        t.from = anyState ? -1 : c->FindState(li, td.from);
        t.to = c->FindState(li, td.to);
        // A failed lookup of a named source gives -1, the same value that marks any state. Without
        // this check a misspelt source would turn into a transition from everywhere.
        if ((!anyState && t.from < 0) || t.to < 0) {
          Log::Warning("Animator: " + label + " names a missing state; dropped");
          continue;
        }
        bool ok = true;
        for (const AnimatorConditionDef& cd : td.conditions) {
          const int p = c->FindParameter(cd.parameter);
          if (p < 0) {
            Log::Warning("Animator: " + label + " tests a missing parameter '" + cd.parameter + "'; dropped");
            ok = false;
            break;
          }
          t.conditions.push_back({p, cd.mode, cd.threshold});
        }
        // The flag is needed because a continue inside the condition loop would skip only one
        // condition, not the transition.
        if (!ok) continue;
        if (t.conditions.empty() && !td.hasExitTime) {
          Log::Warning("Animator: " + label + " has neither conditions nor an exit time; dropped");
          continue;
        }
        t.duration = td.duration < 0 ? 0 : td.duration;
        t.hasExitTime = td.hasExitTime;
        t.exitTime = td.exitTime;
        t.canTransitionToSelf = td.canTransitionToSelf;
        l.transitions.push_back(std::move(t));
      }
    }
  }
  return c;
}

}  // namespace engine
