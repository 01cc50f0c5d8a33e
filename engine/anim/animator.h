// A character's animation player: plays the named states of a shared AnimatorController,
// holds its own parameter values (float, bool, trigger) and follows the controller's
// transitions. It computes playback only; a renderer reads the current state, its normalized
// time and the cross-fade progress to pose the mesh. Headless it keeps the same state.
//
// Stepped once a frame by the AnimModule when one is added to the engine, otherwise by its own
// Update. Step() may also be called directly.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/anim/frame_stepped.h"
#include "engine/core/component.h"
#include "engine/core/quaternion.h"
#include "engine/core/vector.h"

namespace engine {

/// What a layer is playing, as a renderer needs it.
struct AnimatorStateInfo {
  /// Index into the layer's states; -1 when nothing plays.
  int index = -1;
  /// Points into the controller, which the animator keeps alive.
  std::string_view name;
  /// Passes completed plus the fraction of the current one; a state that does not loop stops at 1.
  float normalizedTime = 0;
  float length = 0;
  bool loop = false;
};

enum class AnimatorUpdateMode { Normal, UnscaledTime };

class Animator : public FrameStepped<Animator> {
 public:
  explicit Animator(std::shared_ptr<const AnimatorController> controller = nullptr);

  // What a step reads and writes comes first, together with the base layer's playback (below):
  // a crowd's pass then loads the fewest cache lines of each animator.
  /// Whether the states' root motion moves the object. Off when something else (a navigation
  /// agent, movement code) owns the object's position.
  bool applyRootMotion = true;
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
  /// Playback rate of every layer.
  float speed = 1;

  const AnimatorController* controller() const { return controller_.get(); }
  /// Replaces the controller: parameters go back to their defaults, layers to their default states.
  void SetController(std::shared_ptr<const AnimatorController> controller);

  // --- parameters. An unknown name does nothing (the first one is logged); getters return 0 / false.
  /// Index of a parameter for the overloads below, or -1.
  int FindParameter(std::string_view name) const;
  float GetFloat(std::string_view name) const { return GetFloat(FindParameter(name)); }
  float GetFloat(int id) const;
  void SetFloat(std::string_view name, float value) { SetFloat(FindParameterChecked(name), value); }
  void SetFloat(int id, float value);
  /// Moves the parameter toward `value` as a critically damped spring that reaches it in about
  /// `dampTime` seconds; call once a frame with that frame's duration.
  void SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
    SetFloat(FindParameterChecked(name), value, dampTime, deltaTime);
  }
  void SetFloat(int id, float value, float dampTime, float deltaTime);
  bool GetBool(std::string_view name) const { return GetBool(FindParameter(name)); }
  bool GetBool(int id) const;
  void SetBool(std::string_view name, bool value) { SetBool(FindParameterChecked(name), value); }
  void SetBool(int id, bool value);
  /// A trigger stays set until a transition that tests it fires, or ResetTrigger.
  void SetTrigger(std::string_view name) { SetTrigger(FindParameterChecked(name)); }
  void SetTrigger(int id);
  void ResetTrigger(std::string_view name) { ResetTrigger(FindParameterChecked(name)); }
  void ResetTrigger(int id);

  // --- playing states
  /// Plays the named state from `normalizedTime` at once, with no cross-fade, cancelling any
  /// transition. layer -1 picks the first layer that has the state. Returns false when no
  /// layer has it (nothing changes).
  bool Play(std::string_view state, int layer = -1, float normalizedTime = 0);
  /// Cross-fades to the named state over `duration` seconds; layer -1 as for Play.
  bool CrossFade(std::string_view state, float duration, int layer = -1);

  // --- what plays, for renderers and tests
  int layerCount() const { return layerCount_; }
  AnimatorStateInfo GetCurrentState(int layer = 0) const;
  /// The state being faded to; index -1 when no transition runs.
  AnimatorStateInfo GetNextState(int layer = 0) const;
  bool IsInTransition(int layer = 0) const;
  /// 0 at the start of a cross-fade to 1 at its end; 0 when none runs.
  float transitionProgress(int layer = 0) const;
  /// The current state's name on the first layer, or empty.
  std::string_view currentStateName() const { return GetCurrentState(0).name; }

  // --- root motion
  /// The object's pose, which root motion moves.
  Vector3 rootPosition() const;
  Quaternion rootRotation() const;
  /// The root motion of the last step, in world axes, whether applied or not.
  Vector3 deltaPosition() const { return deltaPosition_; }

  /// Advances by `dt` seconds: transitions are chosen from the parameters, times advance,
  /// cross-fades finish, root motion is applied.
  void Step(float dt);
  /// How many bytes from the start of the animator a step reads and writes, for a loop that
  /// loads many animators ahead of their steps (a controller with parameters reads more).
  std::size_t stepBytes() const {
    return static_cast<std::size_t>(reinterpret_cast<const char*>(&deltaRotation_ + 1) -
                                    reinterpret_cast<const char*>(this));
  }
  /// The duration Step uses this frame, by updateMode.
  float FrameDelta() const { return FrameDelta(FrameDeltas::Now()); }
  float FrameDelta(const FrameDeltas& d) const {
    return updateMode == AnimatorUpdateMode::UnscaledTime ? d.unscaled : d.scaled;
  }

 private:
  struct LayerState {
    int current = -1;
    float time = 0;  // seconds into the current state
    int next = -1;
    float nextTime = 0;
    float fadeElapsed = 0;
    float fadeDuration = 0;
  };
  struct Value {
    float value = 0;
    float velocity = 0;  // of the damped SetFloat
  };

  int FindParameterChecked(std::string_view name) const;
  bool ValidParameter(int id, AnimatorParameterType type) const;
  int LayerWith(std::string_view state, int layer) const;
  bool ConditionsHold(const AnimatorController::Transition& t) const;
  void StartTransition(int layer, const AnimatorController::Transition& t);
  AnimatorStateInfo Info(int layer, int state, float time) const;
  float Factor(int parameter) const;

  LayerState& Layer(int i) { return i == 0 ? baseLayer_ : upperLayers_[static_cast<std::size_t>(i - 1)]; }
  const LayerState& Layer(int i) const { return i == 0 ? baseLayer_ : upperLayers_[static_cast<std::size_t>(i - 1)]; }

  int layerCount_ = 0;
  mutable bool warnedMissing_ = false;
  std::shared_ptr<const AnimatorController> controller_;
  // Layer 0 is kept in the animator itself: most controllers have one layer only.
  LayerState baseLayer_;
  Vector3 deltaPosition_{};
  Quaternion deltaRotation_{};
  std::vector<LayerState> upperLayers_;
  std::vector<Value> values_;
};

}  // namespace engine
