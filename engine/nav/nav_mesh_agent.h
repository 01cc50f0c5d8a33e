// A body that walks the navigation mesh toward a destination. The Navigation module moves it
// once a frame (at the per-frame systems moment) and writes the result into its Transform.
//
// What each query means here:
//   isOnNavMesh  the agent stands on the current mesh. It is placed when enabled or moved by
//                hand, if the mesh is within (2 radius, 1.5 height, 2 radius) of it; otherwise it
//                stays off (logged once) and ignores destinations until it is moved near the mesh.
//   pathPending  a destination was set and its path search is waiting for budget or running.
//   hasPath      the agent holds a path toward its destination and has not yet arrived (it is
//                farther than stoppingDistance along the path). A new destination keeps the old
//                path, and hasPath, until the new one is found.
//   isPathStale  the path was made on a mesh that has since been rebaked or cleared: it no longer
//                leads anywhere. Stays true, with hasPath false, until a new path is found; the
//                agent re-requests its destination by itself when it is back on a mesh.
//   pathStatus   Complete, Partial (the destination is unreachable: the path ends at the nearest
//                reachable point) or Invalid (no path).
//   remainingDistance  length of the path from the agent to its end: exact over the next few
//                corners, the rest measured in a straight line; 0 without a path.
//   velocity     the agent's actual motion over the last update (world units per second).
//
// Hazards: speed and acceleration may be written every frame; destinations cost a path search
// each, so refresh them no more often than needed (the budget is shared by every agent).
// The module owns the Transform's position: anything else that moves it (a script, a moving
// parent) counts as a warp, which drops the path and searches it again. Keep agents as roots.
#pragma once

#include "engine/core/component.h"
#include "engine/core/vector.h"

namespace engine {

class Navigation;
struct AgentSlot;

enum class NavMeshPathStatus { Complete, Partial, Invalid };

class NavMeshAgent : public Component {
 public:
  ~NavMeshAgent() override;

  /// Top speed in units per second. [Limit: >= 0]
  float speed = 3.5f;
  /// Units per second squared, for speeding up, slowing down and turning the velocity. [Limit: >= 0]
  float acceleration = 8.0f;
  /// Degrees per second at which the body turns to face its motion, if updateRotation.
  float angularSpeed = 120.0f;
  /// Whether the agent turns its Transform toward its motion; off, the rotation is left alone.
  bool updateRotation = true;
  float radius = 0.4f;
  float height = 1.8f;
  /// The agent stops (and arrives) this far from its destination along the path.
  float stoppingDistance = 0;
  /// Slows down before the destination instead of overshooting it.
  bool autoBraking = true;
  /// When true the agent keeps its path but does not move.
  bool isStopped = false;
  /// Keeps out of other such agents (each keeps its radius clear), so that a group spreads
  /// around the point it heads for. A stopped agent still keeps others off, but is not moved.
  bool avoidOthers = true;

  /// Asks for a path to `target` (snapped to the nearest mesh point within a few metres).
  /// False, with a log line the first time, when the agent is off the mesh or the target is.
  bool SetDestination(Vector3 target);
  /// Forgets the path and the destination.
  void ResetPath();
  /// Moves the agent to `position` (snapped to the mesh); its path is searched again.
  bool Warp(Vector3 position);

  Vector3 destination() const;
  bool isOnNavMesh() const;
  bool hasPath() const;
  bool isPathStale() const;
  bool pathPending() const;
  NavMeshPathStatus pathStatus() const;
  float remainingDistance() const;
  Vector3 velocity() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Navigation;
  /// This agent's slot, placed on the mesh first if it was not yet (so Start can already ask
  /// isOnNavMesh and set a destination before the first navigation update). Null if inactive.
  AgentSlot* Slot() const;
  Navigation* nav_ = nullptr;
  int slot_ = -1;
};

}  // namespace engine
