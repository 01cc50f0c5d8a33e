// The state of a physics world, shared by the files that make up its work: the step and its
// contacts (physics_world.cpp) and the sync of colliders with their Transforms
// (physics_world_sync.cpp). Only those include it.
#pragma once

#include <box2d/b2_collision.h>
#include <box2d/b2_dynamic_tree.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/physics/collider_entry.h"
#include "engine/physics/crowd_grid.h"
#include "engine/physics/pair_cache.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/touch_list.h"

namespace engine {

class RayCast;

struct PhysicsWorld::Impl {
  struct ContactEvent {
    Handle<Collider> a, b;
    bool trigger;
    b2Vec2 point;
  };

  /// Colliders on a layer outside 0..31 touch nothing; their proxy waits in tree 0 for rays.
  static int TreeLayer(int layer) { return static_cast<unsigned>(layer) < 32u ? layer : 0; }

  explicit Impl(const PhysicsWorldDef& d) : def(d) {
    entries.reserve(static_cast<std::size_t>(std::max(16, d.capacity)));
    pairs.Reserve(static_cast<std::size_t>(std::max(64, d.capacity * 8)));
    crossQueries.reserve(static_cast<std::size_t>(std::max(64, d.capacity)));
    candidates.reserve(4096);
    events.reserve(static_cast<std::size_t>(std::max(64, d.capacity)));
    dispatching.reserve(events.capacity());
    touches.Reserve(static_cast<std::size_t>(std::max(64, d.capacity * 2)));
    grid.Reserve(static_cast<std::size_t>(std::max(16, d.capacity)));
    treeSlots.reserve(static_cast<std::size_t>(std::max(64, d.capacity)));
    movedSlots.reserve(static_cast<std::size_t>(std::max(64, d.capacity)));
    changedTrees.reserve(static_cast<std::size_t>(std::max(64, d.capacity)));
  }

  PhysicsWorldDef def;
  b2DynamicTree trees[Physics::kLayerCount];
  int treeCount[Physics::kLayerCount] = {};
  std::uint32_t presentLayers = 0;  // layers whose tree holds anything
  std::vector<int> crossQueries;
  std::vector<ColliderEntry> entries;
  std::vector<int> freeSlots;
  std::vector<int> planes;  // slots of plane colliders (no proxy)
  PairCache pairs{entries};
  CrowdGrid grid;
  TouchList touches;
  std::vector<ContactEvent> events;
  std::vector<ContactEvent> dispatching;
  std::vector<int> candidates;
  std::vector<int> treeSlots;     // this step's entries with a proxy, in slot order
  std::vector<int> movedSlots;    // entries marked `moved` in this step
  std::vector<int> changedTrees;  // this step's entries with a proxy that changed, in slot order
  int changedCrowd = 0;           // crowd entries that changed in this step
  bool gridChanged = true;        // a crowd entry changed, came or went since the grid was built
  std::uint32_t nextSerial = 1;
  std::uint32_t matrixVersion = 0;  // the layer matrix's, read once per sync pass
  int liveCount = 0;
  int pendingCount = 0;  // entries with dirty set
  int lastEventCount = 0;
  float lastDt = 0.02f;

  ColliderEntry& EntryAt(int slot) { return entries[static_cast<std::size_t>(slot)]; }
  b2DynamicTree& TreeOf(const ColliderEntry& e) { return trees[e.treeLayer]; }
  const b2AABB& FatOf(const ColliderEntry& e) const { return trees[e.treeLayer].GetFatAABB(e.proxy); }
  const b2DynamicTree* queried = nullptr;  // the tree a query callback is answering for

  void CreateProxy(ColliderEntry& e, int slot);
  void DestroyProxy(ColliderEntry& e);

  /// Collects the slots of the trees' proxies whose fat boxes overlap `box`, on the layers in
  /// `layers`, into `candidates` (cleared first).
  void QueryTrees(std::uint32_t layers, const b2AABB& box);
  /// Callback of b2DynamicTree::Query.
  bool QueryCallback(int proxy);

  // --- bodies

  static BodyKind KindOf(const Collider& c, Rigidbody*& rb, const Object*& key, bool& ownDynamic);

  static void ComputeExtents(ColliderEntry& e);

  /// After a layer, group or matrix change: drops pairs the filter now refuses, and has the
  /// broad phase report this entry's overlaps again so that newly allowed pairs are found.
  void Refilter(int slot);

  /// Brings one entry in line with its collider and Transform. Returns false when the pose,
  /// shape and filter it reads are, to the bit, those of the last sync: then nothing about
  /// the entry changed and nothing was done (most buildings at every step, and the whole crowd
  /// at a second step within one frame).
  bool Sync(ColliderEntry& e, int slot, bool stepping);

  /// Sync for an entry with `leanCircle` set, at a step: when its collider and object read as
  /// at the last sync but for the pose, it does what Resync would (the centre and height
  /// follow the Transform; a centred circle has no turn to work out) and returns 1, or 0 when
  /// the pose too is the same; -1 when anything else changed, for Sync to see to.
  [[gnu::always_inline]] int SyncCircle(ColliderEntry& e);

  /// The world pose of `t`: below a parent by one walk up the parents (where position(),
  /// rotation() and lossyScale() would walk once each), at the top as it is.
  [[gnu::always_inline]] static void ReadPose(const Transform& t, Vector3& position, Quaternion& rotation,
                                              Vector3& scale);

  /// Whether two values of floats are the same to the bit (by words, which the compiler keeps
  /// in registers, where a memcmp may call the library).
  template <class T>
  [[gnu::always_inline]] static bool SameBits(const T& a, const T& b) {
    static_assert(sizeof(T) % 4 == 0);
    constexpr std::size_t kWords = sizeof(T) / 4;
    std::uint32_t x[kWords], y[kWords];
    std::memcpy(x, &a, sizeof(T));
    std::memcpy(y, &b, sizeof(T));
    std::uint32_t diff = 0;
    for (std::size_t k = 0; k < kWords; ++k) diff |= x[k] ^ y[k];
    return diff == 0;
  }

  [[gnu::always_inline]] void Resync(ColliderEntry& e, int slot, bool stepping, Vector3 wp, Vector3 scale, Quaternion q,
                                     const ColliderShape& shape, int layer);

  void MarkMoved(ColliderEntry& e, int slot);

  /// Syncs every entry, and on the way gathers the crowd for the grid and lists the trees'.
  void SyncAll();

  void SyncPending();

  /// New pairs: every entry whose fat box changed searches the trees of the layers it touches.
  void FindPairs();

  void AddTouch(int slotA, int slotB, b2Vec2 point);

  /// Updates every pair with a side that moved, then the crowd; records the overlaps that began.
  void Collide();

  void EndStep();

  /// The crowd's part of Collide when few of the crowd changed since the last step: a touch
  /// between two colliders that did not change is the one of the last step, and only pairs with
  /// a side that changed are tested again. The touches are those a full pass would find.
  void CollideChanged(std::uint32_t fromTrees, std::uint32_t fromCrowd);

  /// A crowd collider against the trees (of `layers`) of the layers it may touch.
  void CollideWithTrees(const CrowdGrid::Item& item, std::uint32_t layers);

  /// A tree's collider against the crowd colliders that may touch it: the same tests, and the
  /// same touch, as the crowd's side would make.
  enum class CrowdSide { All, Changed, Unchanged };
  void CollideWithCrowd(int slot, CrowdSide side = CrowdSide::All);

  /// Pushes a cylinder at `position` out of every static solid that `slot`'s layer touches.
  Vector3 ResolveAt(int slot, Vector3 position, float radius, bool& pushed);

  bool Cast(RayCast& cast, Vector3 origin, Vector3 d, float reach, std::uint32_t layerMask);
};

}  // namespace engine
