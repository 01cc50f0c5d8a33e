// Keeps agents from standing inside each other. Each frame the agents' positions go into a
// hashed grid of reused buffers; each agent then gets a push away from every neighbour that is
// nearer than their two radii. Agents that follow one leader to one point thus spread into a
// crowd around it instead of piling onto a single spot.
#pragma once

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
};

}  // namespace engine
