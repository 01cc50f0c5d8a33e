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

  /// Files this frame's bodies; index i of `bodies` is body i below. With `turn` 0 or 1, also
  /// works out now, in the grid's order (neighbours' data at hand), the pushes of the bodies
  /// whose index has that parity. No allocation once the buffers have reached the crowd's size.
  void Build(const std::vector<Body>& bodies, int turn = -1);
  /// The displacement that moves body i out of its neighbours, by `strength` (0..1) of the
  /// overlap per frame, at most `maxStep`.
  Vector3 Push(int i, float strength, float maxStep) const;

 private:
  static constexpr float kCell = 1.0f;  // at least the largest pair of radii
  static constexpr int kMaxExamined = 16;
  static constexpr int kMaxPushes = 6;
  struct Sum {
    float x, z;
  };
  /// The neighbours' pushes on a body at (x, z), summed.
  Sum Overlaps(std::uint32_t i, float x, float z, float radius) const;

  const std::vector<Body>* bodies_ = nullptr;
  int turn_ = -1;
  std::vector<Sum> sums_;  // by body: Overlaps of the bodies of turn_
  SpatialHash grid_{kCell};
  struct Entry {
    float x, z, radius;
    std::uint32_t body : 31;
    std::uint32_t movable : 1;
  };
  std::vector<Entry> packed_;  // the bodies in the grid's order, packed for the neighbour scans
};

}  // namespace engine
