// Keeps agents from standing inside each other. Each frame the agents' positions go into a
// hashed grid of reused buffers; each agent then gets a push away from every neighbour that is
// nearer than their two radii. Agents that follow one leader to one point thus spread into a
// crowd around it instead of piling onto a single spot.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/spatial_hash.h"
#include "engine/core/vector.h"

namespace engine {

class Separation {
 public:
  struct Body {
    float x = 0, z = 0, radius = 0;
    bool active = false;   // takes part: pushes and is pushed
    bool movable = false;  // may be pushed (a stopped agent still pushes others)
  };

  /// Files this frame's bodies; index i of `bodies` is body i below. No allocation once the
  /// buffers have reached the crowd's size.
  void Build(const std::vector<Body>& bodies);
  /// The displacement that moves body i out of its neighbours, by `strength` (0..1) of the
  /// overlap per frame, at most `maxStep`.
  Vector3 Push(int i, float strength, float maxStep) const;

  /// Works out, in the grid's order (neighbours' memory in sequence), the pushes of the bodies
  /// `takes(i)` picks, by `strength`; Pushed(i, maxStep) then gives each, as Push would.
  template <class Takes>
  void PushAll(float strength, Takes&& takes) {
    pushed_.resize(bodies_->size());
    for (std::size_t k = 0; k + kPad < ids_.size(); ++k) {
      const std::uint32_t i = ids_[k];
      if (movable_[k] && takes(i)) pushed_[i] = Overlaps(xs_[k], zs_[k], radii_[k], i, strength);
    }
  }
  /// Body i's push from the last PushAll, at most `maxStep`; zero if it cannot be pushed.
  /// [Limit: PushAll picked i]
  Vector3 Pushed(int i, float maxStep) const {
    const Body& me = (*bodies_)[static_cast<std::size_t>(i)];
    if (!me.active || !me.movable) return {};
    return Capped(pushed_[static_cast<std::size_t>(i)], maxStep);
  }

 private:
  static constexpr float kCell = 1.0f;  // at least the largest pair of radii
  static constexpr int kMaxExamined = 16;
  static constexpr int kMaxPushes = 6;
  const std::vector<Body>* bodies_ = nullptr;
  SpatialHash grid_{kCell};
  // The bodies in the grid's order, one array per field, so that a neighbour scan tests four
  // at a time; each holds kPad more entries that are never near anything.
  static constexpr std::size_t kPad = 4;
  std::vector<float> xs_, zs_, radii_;
  std::vector<std::uint32_t> ids_;
  std::vector<unsigned char> movable_;
  struct Flat {
    float x, z;
  };
  std::vector<Flat> pushed_;  // per body: its push from the last PushAll, before the cap

  /// The push on a body at (x, z) filed as `self`, by `strength`, before the cap.
  Flat Overlaps(float x, float z, float radius, std::uint32_t self, float strength) const;
  static Vector3 Capped(Flat push, float maxStep) {
    float px = push.x, pz = push.z;
    const float len = std::sqrt(px * px + pz * pz);
    if (len > maxStep && len > 0) {
      px *= maxStep / len;
      pz *= maxStep / len;
    }
    return {px, 0, pz};
  }
};

}  // namespace engine
