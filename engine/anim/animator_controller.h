// The shared, immutable description of a character's animation: parameters, layers of named
// states and the transitions between them. Many animators share one controller; each keeps its
// own parameter values and playback state (animator.h).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/vector.h"

namespace engine {

enum class AnimatorParameterType { Float, Bool, Trigger };

struct AnimatorParameterDef {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Float;
  /// Starting value; for bool and trigger any non-zero value means set.
  float defaultValue = 0;
};

struct AnimatorStateDef {
  std::string name;
  /// Seconds of one pass of the state's motion. [Limit: > 0]
  float length = 1;
  bool loop = true;
  /// Playback rate of the state.
  float speed = 1;
  /// Root motion, in the object's local axes: units per second and degrees per second about up.
  /// Applied to the object only while the animator's applyRootMotion is on.
  Vector3 rootVelocity{};
  float rootTurnSpeed = 0;
  /// Optional float parameters that scale rootVelocity and rootTurnSpeed (a locomotion state
  /// driven by "Speed" and "Direction"). Empty means a factor of 1.
  std::string rootVelocityParameter;
  std::string rootTurnParameter;
};

enum class AnimatorConditionMode {
  If,       // bool or trigger set
  IfNot,    // bool clear
  Greater,  // float > threshold
  Less,     // float < threshold
};

struct AnimatorConditionDef {
  std::string parameter;
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  float threshold = 0;
};

struct AnimatorTransitionDef {
  /// Source state name; empty means from any state.
  std::string from;
  std::string to;
  /// Every condition must hold. A transition with no conditions needs an exit time.
  std::vector<AnimatorConditionDef> conditions;
  /// Cross-fade duration in seconds; 0 switches at once.
  float duration = 0.25f;
  /// When set, the transition waits until the source's normalized time reaches exitTime.
  bool hasExitTime = false;
  float exitTime = 1;
  /// For transitions from any state: whether it may restart the state it leads to.
  bool canTransitionToSelf = false;
};

struct AnimatorLayerDef {
  std::string name = "Base Layer";
  std::vector<AnimatorStateDef> states;
  std::vector<AnimatorTransitionDef> transitions;
  /// The state entered when the animator starts; empty means the first state.
  std::string defaultState;
};

struct AnimatorControllerDef {
  std::vector<AnimatorParameterDef> parameters;
  std::vector<AnimatorLayerDef> layers;
};

/// A controller with every name resolved to an index. Built once by Create.
class AnimatorController {
 public:
  struct Condition {
    int parameter;
    AnimatorConditionMode mode;
    float threshold;
  };
  struct Transition {
    int from;  // -1: any state
    int to;
    std::vector<Condition> conditions;
    float duration;
    bool hasExitTime;
    float exitTime;
    bool canTransitionToSelf;
  };
  struct State {
    std::string name;
    float length;
    bool loop;
    float speed;
    Vector3 rootVelocity;
    float rootTurnSpeed;
    int rootVelocityParameter;  // -1: none
    int rootTurnParameter;      // -1: none
  };
  struct Layer {
    std::string name;
    std::vector<State> states;
    std::vector<Transition> transitions;  // any-state transitions first, then in def order
    int defaultState;                     // -1 when the layer has no states
  };

  /// Resolves the def. Unknown names in transitions or conditions are logged and the
  /// offending transition is dropped; a state length <= 0 is logged and set to 1.
  static std::shared_ptr<const AnimatorController> Create(const AnimatorControllerDef& def);

  const std::vector<AnimatorParameterDef>& parameters() const { return parameters_; }
  const std::vector<Layer>& layers() const { return layers_; }
  /// Index of the parameter with this name, or -1.
  int FindParameter(std::string_view name) const;
  /// Index of the state with this name in `layer`, or -1.
  int FindState(int layer, std::string_view name) const;

 private:
  std::vector<AnimatorParameterDef> parameters_;
  std::vector<Layer> layers_;
};

}  // namespace engine
