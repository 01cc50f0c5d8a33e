#include "engine/physics/physics_world.h"

#include <box2d/b2_collision.h>
#include <box2d/b2_dynamic_tree.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/crowd_loop.h"
#include "engine/core/prefetch.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/circle_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider_entry.h"
#include "engine/physics/collision.h"
#include "engine/physics/crowd_grid.h"
#include "engine/physics/pair_cache.h"
#include "engine/physics/ray_cast.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/shape_overlap.h"
#include "engine/physics/touch_list.h"

// How a step works, and why not b2World::Step.
//
// Everything that moves here is moved by its Transform (navigation, the character controller)
// or by a velocity we integrate ourselves; nothing needs Box2D's solver. What a crowd needs is
// the broad phase and a begin-overlap test, and b2World::Step costs far more than that for
// thousands of sensors: each awake body is an island of its own (with its timers), and every
// sensor pair is tested with the general GJK distance. So the world keeps Box2D's broad phase
// (a dynamic AABB tree with fat boxes stretched along the motion) and does the rest itself:
// pairs of overlapping fat boxes are kept like Box2D's contacts, tested exactly (circles and
// oriented boxes) only when one side moved, and reported when they begin to touch. The same
// tree answers ray casts and the character controller's queries.
// Each physics layer has a tree of its own. A collider whose fat box was rebuilt searches only
// the trees of the layers it may touch: members of a group (one layer, which ignores itself)
// never even meet each other in a search, and people that ignore buildings never walk them.
//
// The crowd itself stays out of the trees, in a grid rebuilt at each step (crowd_grid.h) from
// the same pass that syncs it. The crowd and the trees' colliders (buildings, large triggers)
// meet from the smaller side of each layer: a person searches the trees of the layers it may
// touch unless those hold only a few colliders that many people may touch, which then search
// the grid instead (nine scanners, not twenty thousand people, make the searches).
//
// The parts, each in a file of its own: the world's record of a collider (collider_entry.h),
// the contact filter and shape tests every path calls (shape_overlap.h), the pairs of the trees
// (pair_cache.h), the crowd grid (crowd_grid.h), begin detection (touch_list.h) and ray casts
// (ray_cast.h). This file keeps the sync of colliders with their Transforms, the step, the
// static push-out and the dispatch of contacts.

namespace engine {
namespace {

constexpr float kMinExtent = 0.005f;
constexpr float kPoseEpsilon = 1e-6f;
/// A tree's colliders search the crowd, instead of the crowd searching the tree, when the crowd
/// colliders that may touch them outnumber them by more than this.
constexpr int kTreeSideRatio = 4;
/// A step tests again only the pairs with a side that changed when at most one in this many
/// of the crowd changed; else every pair, which then costs less than the bookkeeping.
constexpr int kIncrementalShare = 4;

struct ContactEvent {
  Handle<Collider> a, b;
  bool trigger;
  b2Vec2 point;
};

float ExtentClamp(float v) { return std::max(std::fabs(v), kMinExtent); }

void* Data(int slot) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(slot)); }
int Slot(void* data) { return static_cast<int>(reinterpret_cast<std::intptr_t>(data)); }

/// The bytes at the start of a collider that Sync never reads (its vtable and handle words).
constexpr std::size_t kColliderSkip = 16;
/// At most how far an object's end lies from its Transform (a pointer comes before it): what
/// Sync reads of an object lies in between.
constexpr std::size_t kTransformToObjectEnd = sizeof(Object) - sizeof(void*);

/// Colliders on a layer outside 0..31 touch nothing; their proxy waits in tree 0 for rays.
int TreeLayer(int layer) { return static_cast<unsigned>(layer) < 32u ? layer : 0; }

}  // namespace

struct PhysicsWorld::Impl {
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

  void CreateProxy(ColliderEntry& e, int slot) {
    e.treeLayer = TreeLayer(e.layer);
    e.proxy = trees[e.treeLayer].CreateProxy(BoxOf(e), Data(slot));
    if (treeCount[e.treeLayer]++ == 0) presentLayers |= 1u << e.treeLayer;
    e.crossQuery = true;
  }
  void DestroyProxy(ColliderEntry& e) {
    if (e.proxy == b2_nullNode) return;
    trees[e.treeLayer].DestroyProxy(e.proxy);
    if (--treeCount[e.treeLayer] == 0) presentLayers &= ~(1u << e.treeLayer);
    e.proxy = b2_nullNode;
  }

  /// Collects the slots of the trees' proxies whose fat boxes overlap `box`, on the layers in
  /// `layers`, into `candidates` (cleared first).
  void QueryTrees(std::uint32_t layers, const b2AABB& box) {
    candidates.clear();
    for (std::uint32_t bits = layers & presentLayers; bits; bits &= bits - 1) {
      queried = &trees[__builtin_ctz(bits)];
      queried->Query(this, box);
    }
  }
  /// Callback of b2DynamicTree::Query.
  bool QueryCallback(int proxy) {
    candidates.push_back(Slot(queried->GetUserData(proxy)));
    return true;
  }

  // --- bodies

  static BodyKind KindOf(const Collider& c, Rigidbody*& rb, const Object*& key, bool& ownDynamic) {
    rb = nullptr;
    ownDynamic = false;
    key = &c.gameObject();
    for (const Transform* t = &c.gameObject().transform(); t; t = t->parent()) {
      Rigidbody* r = t->gameObject().GetComponent<Rigidbody>();
      if (r && r->isActiveAndEnabled()) {
        rb = r;
        key = &t->gameObject();
        ownDynamic = !r->isKinematic && t == &c.gameObject().transform();
        return r->isKinematic ? BodyKind::Kinematic : BodyKind::Dynamic;
      }
    }
    return BodyKind::Static;
  }

  static void ComputeExtents(ColliderEntry& e) {
    const ColliderShape& s = e.shape;
    const Vector3 sc = e.scale;
    e.localCenter = b2Vec2(s.center.x * sc.x, s.center.z * sc.z);
    if (s.kind == ColliderShape::Kind::Box) {
      e.hx = ExtentClamp(s.size.x * sc.x) * 0.5f;
      e.hz = ExtentClamp(s.size.z * sc.z) * 0.5f;
    } else {
      e.hx = ExtentClamp(s.size.x * std::max(std::fabs(sc.x), std::fabs(sc.z))) * 0.5f;
      e.hz = e.hx;
    }
  }

  /// After a layer, group or matrix change: drops pairs the filter now refuses, and has the
  /// broad phase report this entry's overlaps again so that newly allowed pairs are found.
  void Refilter(int slot) {
    pairs.Refilter(slot);
    ColliderEntry& e = EntryAt(slot);
    if (e.proxy != b2_nullNode) e.crossQuery = true;
  }

  /// Brings one entry in line with its collider and Transform. Returns false when the pose,
  /// shape and filter it reads are, to the bit, those of the last sync: then nothing about
  /// the entry changed and nothing was done (most buildings at every step, and the whole crowd
  /// at a second step within one frame).
  bool Sync(ColliderEntry& e, int slot, bool stepping) {
    Collider& c = *e.collider;
    // The object from the entry, not through the collider: both loads start at once.
    Vector3 wp, scale;
    Quaternion q;
    ReadPose(e.object->transform(), wp, q, scale);
    // Plain circles and boxes (the crowd, the buildings) are read without a virtual call.
    const ColliderShape shape = e.plain == PlainShape::Circle
                                    ? static_cast<const CircleCollider&>(c).CircleCollider::shape()
                                : e.plain == PlainShape::Box ? static_cast<const BoxCollider&>(c).BoxCollider::shape()
                                                             : c.shape();
    const int layer = e.object->layer();
    // A dynamic body moves by its velocity at every step, whatever its Transform says.
    // The position first: it is what differs when anything does.
    if (SameBits(wp, e.seenPosition) && !e.dirty && !(stepping && e.ownDynamic && e.rigidbody) &&
        e.matrixVersion == matrixVersion && layer == e.layer && c.collisionGroup == e.group &&
        c.isTrigger == e.trigger && shape.kind == e.shape.kind && SameBits(shape.center, e.shape.center) &&
        SameBits(shape.size, e.shape.size) && SameBits(scale, e.scale) && SameBits(q, e.turn))
      return false;
    e.seenPosition = wp;
    const bool wasInGrid = e.inGrid;
    Resync(e, slot, stepping, wp, scale, q, shape, layer);
    if (wasInGrid || e.inGrid) gridChanged = true;
    return true;
  }

  /// Sync for an entry with `leanCircle` set, at a step: when its collider and object read as
  /// at the last sync but for the pose, it does what Resync would (the centre and height
  /// follow the Transform; a centred circle has no turn to work out) and returns 1, or 0 when
  /// the pose too is the same; -1 when anything else changed, for Sync to see to.
  [[gnu::always_inline]] int SyncCircle(ColliderEntry& e) {
    const auto& c = static_cast<const CircleCollider&>(*e.collider);
    Vector3 wp, scale;
    Quaternion q;
    ReadPose(e.object->transform(), wp, q, scale);
    const ColliderShape shape = c.CircleCollider::shape();
    if (e.dirty || e.matrixVersion != matrixVersion || e.object->layer() != e.layer || c.collisionGroup != e.group ||
        c.isTrigger != e.trigger || !SameBits(shape.center, e.shape.center) || !SameBits(shape.size, e.shape.size) ||
        !SameBits(scale, e.scale))
      return -1;
    if (SameBits(wp, e.seenPosition) && SameBits(q, e.turn)) return 0;
    e.seenPosition = wp;
    e.turn = q;
    const float cy = wp.y + shape.center.y * scale.y;
    const float hy = std::fabs(shape.size.y * scale.y) * 0.5f;
    e.yMin = cy - hy;
    e.yMax = cy + hy;
    e.pos = b2Vec2(wp.x, wp.z);
    e.center = e.pos + ToWorld(e.rot, e.localCenter);
    gridChanged = true;
    return 1;
  }

  /// The world pose of `t`: below a parent by one walk up the parents (where position(),
  /// rotation() and lossyScale() would walk once each), at the top as it is.
  [[gnu::always_inline]] static void ReadPose(const Transform& t, Vector3& position, Quaternion& rotation,
                                              Vector3& scale) {
    if (t.parent()) {
      const Transform::Pose& pose = t.worldPose();
      position = pose.position;
      rotation = pose.rotation;
      scale = pose.scale;
    } else {
      position = t.localPosition();
      rotation = t.localRotation();
      scale = t.localScale();
    }
  }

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
                                     const ColliderShape& shape, int layer) {
    Collider& c = *e.collider;
    Transform& t = c.gameObject().transform();
    const Quaternion oldTurn = e.turn;
    e.turn = q;
    const bool rebuild = e.dirty;
    if (e.dirty) {
      e.bodyKind = KindOf(c, e.rigidbody, e.key, e.ownDynamic);
      --pendingCount;
      e.dirty = false;
    }
    const bool shapeChanged = shape.kind != e.shape.kind || !(shape.center == e.shape.center) ||
                              !(shape.size == e.shape.size) || !(scale == e.scale);
    e.shape = shape;
    e.scale = scale;
    const bool refilter =
        rebuild || layer != e.layer || c.collisionGroup != e.group || e.matrixVersion != matrixVersion;
    e.layer = layer;
    e.group = c.collisionGroup;
    if (refilter) {
      e.layerMask = 0;
      for (int l = 0; l < Physics::kLayerCount; ++l)
        if (Physics::LayersCollide(layer, l)) e.layerMask |= 1u << l;
      e.matrixVersion = matrixVersion;
    }
    e.trigger = c.isTrigger;
    if (shape.kind == ColliderShape::Kind::Plane) {
      e.yMin = e.yMax = wp.y;
      e.leanCircle = false;
      return;
    }
    if (shapeChanged) ComputeExtents(e);

    if (stepping && e.ownDynamic && e.rigidbody) {
      // Moved by its velocity; a solid one is pushed out of static solids on the way.
      const Vector3 v = e.rigidbody->velocity;
      Vector3 next = wp + Vector3{v.x, 0, v.z} * lastDt;
      if (!e.trigger) {
        bool pushed = false;
        next = ResolveAt(slot, next, std::max(e.hx, e.hz), pushed);
      }
      e.rigidbody->velocity = {(next.x - wp.x) / lastDt, v.y, (next.z - wp.z) / lastDt};
      t.SetPosition(next);
      wp = next;
    }

    // Yaw only; a circle centred on its object does not care.
    const b2Rot oldRot = e.rot;
    if (shape.kind == ColliderShape::Kind::Box || e.localCenter.x != 0 || e.localCenter.y != 0) {
      // Most boxes are buildings that never turn: the yaw is worked out again only when the
      // rotation differs, to the bit, from the one it was worked out from.
      if (!e.turned || !SameBits(q, oldTurn)) {
        const Vector3 r = q * Vector3::right();
        const float len = std::sqrt(r.x * r.x + r.z * r.z);
        if (len > 1e-6f) {
          e.rot.c = r.x / len;
          e.rot.s = r.z / len;
        }
        e.turned = true;
      }
    } else {
      e.rot = IdentityYaw();
      e.turned = false;
    }
    const float cy = wp.y + shape.center.y * scale.y;
    const float hy = std::fabs(shape.size.y * scale.y) * 0.5f;
    e.yMin = cy - hy;
    e.yMax = cy + hy;
    const b2Vec2 pos(wp.x, wp.z);
    const b2Vec2 center = pos + ToWorld(e.rot, e.localCenter);
    e.leanCircle = false;
    if (CrowdGrid::Belongs(e)) {
      if (e.proxy != b2_nullNode) {
        pairs.DestroyAllOf(slot);
        DestroyProxy(e);
      }
      e.inGrid = true;
      e.leanCircle = e.plain == PlainShape::Circle && !(e.ownDynamic && e.rigidbody) && e.localCenter.x == 0 &&
                     e.localCenter.y == 0;
      e.pos = pos;
      e.center = center;
      if (!stepping) grid.AddLate(slot);  // queries see it before the next step files it
      return;
    }
    e.inGrid = false;
    if (e.proxy != b2_nullNode && e.treeLayer != TreeLayer(e.layer)) DestroyProxy(e);  // moved to another layer
    if (e.proxy == b2_nullNode) {
      e.pos = pos;
      e.center = center;
      CreateProxy(e, slot);
      MarkMoved(e, slot);
    } else {
      const b2Vec2 displacement = center - e.center;
      const bool movedNow = shapeChanged || std::fabs(displacement.x) > kPoseEpsilon ||
                            std::fabs(displacement.y) > kPoseEpsilon || oldRot.c != e.rot.c || oldRot.s != e.rot.s;
      e.pos = pos;
      e.center = center;
      if (movedNow) {
        // The broad phase keeps a fat box stretched along the motion and only rebuilds the
        // tree when the shape leaves it.
        // Re-inserted with a new fat box: new partners may have come in reach.
        if (TreeOf(e).MoveProxy(e.proxy, BoxOf(e), displacement)) e.crossQuery = true;
        MarkMoved(e, slot);
      }
    }
    if (refilter) Refilter(slot);
    if (e.crossQuery) crossQueries.push_back(slot);
  }

  void MarkMoved(ColliderEntry& e, int slot) {
    if (!e.moved) movedSlots.push_back(slot);
    e.moved = true;
  }

  /// Syncs every entry, and on the way gathers the crowd for the grid and lists the trees'.
  void SyncAll() {
    matrixVersion = Physics::matrixVersion();
    grid.BeginGather();
    treeSlots.clear();
    changedTrees.clear();
    changedCrowd = 0;
    // Each entry reads its collider and its object, wherever they were allocated: ask for
    // them far enough ahead that memory has answered when the loop gets there.
    auto sync = [this](std::size_t i) {
      ColliderEntry& e = entries[i];
      if (!e.collider) return;
      const int lean = e.leanCircle ? SyncCircle(e) : -1;
      e.changed = (lean < 0 ? Sync(e, static_cast<int>(i), true) : lean > 0) || e.changedLate;
      e.changedLate = false;
      if (e.inGrid) {
        grid.Gather(e, static_cast<int>(i));
        changedCrowd += e.changed;
      } else if (e.proxy != b2_nullNode) {
        treeSlots.push_back(static_cast<int>(i));
        if (e.changed) changedTrees.push_back(static_cast<int>(i));
      }
    };
    LoopAhead(
        entries.size(), [this](std::size_t j) -> const ColliderEntry& { return entries[j]; }, sync,
        PrefetchAhead<12>([](const ColliderEntry& ahead) {
          if (!ahead.collider) return;
          // What Sync reads: the collider's fields after its bases' first words, and the
          // object's Transform and the layer after it.
          const char* collider = reinterpret_cast<const char*>(ahead.collider);
          PrefetchSpan<sizeof(CircleCollider) - kColliderSkip>(collider + kColliderSkip);
          const char* transform = reinterpret_cast<const char*>(&ahead.object->transform());
          PrefetchSpan<kTransformToObjectEnd>(transform);
        }));
  }

  void SyncPending() {
    if (pendingCount <= 0) return;
    matrixVersion = Physics::matrixVersion();
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (entries[i].collider && entries[i].dirty && Sync(entries[i], static_cast<int>(i), false))
        entries[i].changedLate = true;
  }

  /// New pairs: every entry whose fat box changed searches the trees of the layers it touches.
  void FindPairs() {
    for (int slot : crossQueries) {
      ColliderEntry& e = EntryAt(slot);
      e.crossQuery = false;
      if (!e.collider || e.proxy == b2_nullNode) continue;
      const b2AABB fat = FatOf(e);
      for (std::uint32_t bits = e.layerMask & presentLayers; bits; bits &= bits - 1) {
        QueryTrees(1u << __builtin_ctz(bits), fat);
        for (int other : candidates) pairs.Add(slot, other);
      }
    }
    crossQueries.clear();
  }

  void AddTouch(int slotA, int slotB, b2Vec2 point) {
    const ColliderEntry& a = EntryAt(slotA);
    const ColliderEntry& b = EntryAt(slotB);
    touches.Add(slotA, a.serial, slotB, b.serial, point, a.trigger || b.trigger);
  }

  /// Updates every pair with a side that moved, then the crowd; records the overlaps that began.
  void Collide() {
    FindPairs();
    std::vector<Pair>& list = pairs.pairs();
    for (std::size_t i = 0; i < list.size(); ++i) {
      Pair& p = list[i];
      if (!p.live) continue;
      const ColliderEntry& a = EntryAt(p.a);
      const ColliderEntry& b = EntryAt(p.b);
      if (p.fresh || a.moved || b.moved) {
        p.fresh = false;
        if (!b2TestOverlap(FatOf(a), FatOf(b))) {
          pairs.Destroy(static_cast<int>(i));
          continue;
        }
        p.touching = Overlap(a, b, p.point);
      }
      if (p.touching) AddTouch(p.a, p.b, p.point);
    }
    for (int slot : movedSlots) EntryAt(slot).moved = false;
    movedSlots.clear();
    // A grid filed from the same crowd as the last one would be the same grid.
    if (gridChanged) grid.Build();
    gridChanged = false;
    // The crowd meets the trees' colliders from whichever side is the smaller: a few scanners
    // search the grid, while the one player's leader searches the buildings' tree.
    std::uint32_t fromTrees = 0;
    for (std::uint32_t bits = presentLayers; bits; bits &= bits - 1) {
      const int l = __builtin_ctz(bits);
      if (treeCount[l] * kTreeSideRatio < grid.TouchersOf(l)) fromTrees |= 1u << l;
    }
    const std::uint32_t fromCrowd = presentLayers & ~fromTrees;
    if (changedCrowd * kIncrementalShare <= grid.size()) {
      CollideChanged(fromTrees, fromCrowd);
      return;
    }
    grid.Collide(entries, touches,
                 [this, fromCrowd](const CrowdGrid::Item& item) { CollideWithTrees(item, fromCrowd); });
    if (fromTrees)
      for (int slot : treeSlots)
        if ((fromTrees >> EntryAt(slot).treeLayer) & 1u) CollideWithCrowd(slot);
    EndStep();
  }

  void EndStep() {
    touches.EndStep([this](const TouchList::Touch& t) {
      const ColliderEntry& a = EntryAt(TouchList::SlotA(t));
      const ColliderEntry& b = EntryAt(TouchList::SlotB(t));
      events.push_back({Handle<Collider>(a.collider), Handle<Collider>(b.collider), t.trigger, t.point});
    });
  }

  /// The crowd's part of Collide when few of the crowd changed since the last step: a touch
  /// between two colliders that did not change is the one of the last step, and only pairs with
  /// a side that changed are tested again. The touches are those a full pass would find.
  void CollideChanged(std::uint32_t fromTrees, std::uint32_t fromCrowd) {
    touches.CarryOver([this](const TouchList::Touch& t) {
      const ColliderEntry& a = EntryAt(TouchList::SlotA(t));
      const ColliderEntry& b = EntryAt(TouchList::SlotB(t));
      // The trees' own pairs were added again above; a touch with the crowd was not.
      return a.collider && b.collider && a.serial == t.serialA && b.serial == t.serialB && !a.changed && !b.changed &&
             (a.inGrid || b.inGrid);
    });
    // Each side as a full pass takes it: the changed crowd searches the trees of `fromCrowd`,
    // the trees' colliders of `fromTrees` search the grid for the changed crowd (all of it when
    // they changed themselves), and the changed colliders of `fromCrowd` the unchanged crowd.
    if (changedCrowd > 0)
      grid.CollideChanged(entries, touches,
                          [this, fromCrowd](const CrowdGrid::Item& item) { CollideWithTrees(item, fromCrowd); });
    if (fromTrees && changedCrowd > 0)
      for (int slot : treeSlots)
        if ((fromTrees >> EntryAt(slot).treeLayer) & 1u && !EntryAt(slot).changed)
          CollideWithCrowd(slot, CrowdSide::Changed);
    for (int slot : changedTrees)
      CollideWithCrowd(slot, (fromTrees >> EntryAt(slot).treeLayer) & 1u ? CrowdSide::All : CrowdSide::Unchanged);
    EndStep();
  }

  /// A crowd collider against the trees (of `layers`) of the layers it may touch.
  void CollideWithTrees(const CrowdGrid::Item& item, std::uint32_t layers) {
    const std::uint32_t treeLayers = item.layerMask & layers;
    if (!treeLayers) return;
    const ColliderEntry& self = EntryAt(item.slot);
    const b2AABB box = BoxOf(self);
    for (std::uint32_t bits = treeLayers; bits; bits &= bits - 1) {
      QueryTrees(1u << __builtin_ctz(bits), box);
      for (int other : candidates) {
        const ColliderEntry& e = EntryAt(other);
        b2Vec2 point;
        if (e.collider && MayTouch(self, e) && Overlap(self, e, point)) AddTouch(item.slot, other, point);
      }
    }
  }

  /// A tree's collider against the crowd colliders that may touch it: the same tests, and the
  /// same touch, as the crowd's side would make.
  enum class CrowdSide { All, Changed, Unchanged };
  void CollideWithCrowd(int slot, CrowdSide side = CrowdSide::All) {
    const ColliderEntry& e = EntryAt(slot);
    if (static_cast<unsigned>(e.layer) >= 32u) return;  // touches nothing
    const b2AABB box = BoxOf(e);
    // The item holds what the tests read of a crowd circle (the grid holds no static collider,
    // so the filter alone decides): its entry is read only for a box, or for whether it
    // changed (an item filed at an earlier step may say otherwise).
    grid.VisitBox(box.lowerBound, box.upperBound, [&](const CrowdGrid::Item& item) {
      if (!((item.layerMask >> e.layer) & 1u)) return;
      if (side != CrowdSide::All && EntryAt(item.slot).changed != (side == CrowdSide::Changed)) return;
      if (!ShouldCollide(item.filter(), e.filter())) return;
      b2Vec2 point;
      const b2Vec2 center(item.x, item.z);
      const bool touch = item.box  ? Overlap(EntryAt(item.slot), e, point)
                         : e.box() ? BoxCircleOverlap(e.center, e.rot, e.hx, e.hz, center, item.radius, point)
                                   : CircleOverlap(center, item.radius, e.center, e.hx, point);
      if (touch) touches.Add(item.slot, item.serial, slot, e.serial, point, item.trigger || e.trigger);
    });
  }

  /// Pushes a cylinder at `position` out of every static solid that `slot`'s layer touches.
  Vector3 ResolveAt(int slot, Vector3 position, float radius, bool& pushed) {
    pushed = false;
    const ColliderEntry* self = slot >= 0 ? &EntryAt(slot) : nullptr;
    b2Vec2 p(position.x, position.z);
    for (int pass = 0; pass < 4; ++pass) {
      b2AABB box;
      box.lowerBound = p - b2Vec2(radius, radius);
      box.upperBound = p + b2Vec2(radius, radius);
      QueryTrees(self ? self->layerMask : Physics::kAllLayers, box);
      bool any = false;
      for (int other : candidates) {
        const ColliderEntry& e = EntryAt(other);
        if (!e.collider || e.trigger || e.bodyKind != BodyKind::Static || other == slot) continue;
        if (self && !ShouldCollide(self->filter(), e.filter())) continue;
        b2Vec2 direction;
        float depth;
        if (!PushOut(e.center, e.rot, e.hx, e.hz, e.box(), p, radius, direction, depth)) continue;
        p += (depth + 1e-4f) * direction;
        any = true;
      }
      if (!any) break;
      pushed = true;
    }
    position.x = p.x;
    position.z = p.y;
    return position;
  }

  bool Cast(RayCast& cast, Vector3 origin, Vector3 d, float reach, std::uint32_t layerMask);
};

/// Feeds a ray cast the planes, then what the trees and the crowd grid hold along the ray.
bool PhysicsWorld::Impl::Cast(RayCast& cast, Vector3 origin, Vector3 d, float reach, std::uint32_t layerMask) {
  for (int slot : planes) cast.TryPlane(slot);
  const b2Vec2 p1(origin.x, origin.z);
  const b2Vec2 p2(origin.x + d.x * reach, origin.z + d.z * reach);
  if (b2DistanceSquared(p1, p2) > 1e-8f) {
    b2RayCastInput input;
    input.p1 = p1;
    input.p2 = p2;
    input.maxFraction = 1;
    for (std::uint32_t bits = layerMask & presentLayers; bits; bits &= bits - 1) {
      cast.tree = &trees[__builtin_ctz(bits)];
      input.maxFraction = 1;
      cast.tree->RayCast(&cast, input);
    }
  } else {
    // Straight up or down: only what stands under the start.
    b2AABB box;
    box.lowerBound = p1 - b2Vec2(0.01f, 0.01f);
    box.upperBound = p1 + b2Vec2(0.01f, 0.01f);
    for (std::uint32_t bits = layerMask & presentLayers; bits; bits &= bits - 1) {
      cast.tree = &trees[__builtin_ctz(bits)];
      cast.tree->Query(&cast, box);
    }
  }
  grid.VisitAlongRay(origin.x, origin.z, d.x, d.z, layerMask, cast.best, &RayCast::Visit, &cast);
  return cast.bestSlot >= 0;
}

namespace {

/// Calls every live component of `o` with `call`; stops once `other` or `self` is gone.
template <class Fn>
void SendToObject(Object& o, const Handle<Collider>& self, const Handle<Collider>& other, Fn&& call) {
  const auto& comps = o.components();
  for (std::size_t k = 0; k < comps.size(); ++k) {
    Collider* s = self.Get();
    Collider* x = other.Get();
    if (!s || !x || !s->isActiveAndEnabled() || !x->isActiveAndEnabled() || o.destroyed()) return;
    Component* c = comps[k].get();
    if (c->isActiveAndEnabled()) call(*c, *x);
  }
}

}  // namespace

PhysicsWorld::PhysicsWorld(const PhysicsWorldDef& def) : impl_(std::make_unique<Impl>(def)) {}

PhysicsWorld::~PhysicsWorld() {
  for (ColliderEntry& e : impl_->entries)
    if (e.collider) {
      e.collider->world_ = nullptr;
      e.collider->slot_ = -1;
    }
}

void PhysicsWorld::Add(Collider& c) {
  if (c.world_ == this) return;
  Impl& m = *impl_;
  int slot;
  if (!m.freeSlots.empty()) {
    slot = m.freeSlots.back();
    m.freeSlots.pop_back();
  } else {
    slot = static_cast<int>(m.entries.size());
    m.entries.emplace_back();
    // Room for every slot to come free, so a removal in the middle of a match allocates nothing.
    m.freeSlots.reserve(m.entries.capacity());
  }
  ColliderEntry& e = m.entries[static_cast<std::size_t>(slot)];
  e = ColliderEntry{};
  e.collider = &c;
  e.object = &c.gameObject();
  e.serial = m.nextSerial++;
  e.dirty = true;
  e.shape.kind = c.shape().kind;
  e.plain = typeid(c) == typeid(CircleCollider) ? PlainShape::Circle
            : typeid(c) == typeid(BoxCollider)  ? PlainShape::Box
                                                : PlainShape::None;
  ++m.pendingCount;
  ++m.liveCount;
  c.world_ = this;
  c.slot_ = slot;
  if (e.shape.kind == ColliderShape::Kind::Plane) m.planes.push_back(slot);
}

void PhysicsWorld::Remove(Collider& c) {
  if (c.world_ != this || c.slot_ < 0) return;
  Impl& m = *impl_;
  ColliderEntry& e = m.entries[static_cast<std::size_t>(c.slot_)];
  m.pairs.DestroyAllOf(c.slot_);
  m.DestroyProxy(e);
  if (e.crossQuery) std::erase(m.crossQueries, c.slot_);
  if (e.inGrid) {
    m.grid.Forget(c.slot_);
    m.gridChanged = true;
  }
  if (e.dirty) --m.pendingCount;
  if (e.shape.kind == ColliderShape::Kind::Plane) std::erase(m.planes, c.slot_);
  e = ColliderEntry{};
  m.freeSlots.push_back(c.slot_);
  --m.liveCount;
  c.world_ = nullptr;
  c.slot_ = -1;
}

void PhysicsWorld::MarkDirty(Collider& c) {
  if (c.world_ != this || c.slot_ < 0) return;
  ColliderEntry& e = impl_->entries[static_cast<std::size_t>(c.slot_)];
  if (!e.dirty) ++impl_->pendingCount;
  e.dirty = true;
}

void PhysicsWorld::OnPhysicsStep(float dt) {
  Impl& m = *impl_;
  m.lastDt = dt > 1e-6f ? dt : 0.02f;
  m.events.clear();
  m.SyncAll();
  m.Collide();
  m.lastEventCount = static_cast<int>(m.events.size());
}

void PhysicsWorld::OnAfterPhysicsStep() {
  Impl& m = *impl_;
  m.dispatching.swap(m.events);
  m.events.clear();
  for (const ContactEvent& ev : m.dispatching) {
    Collider* a = ev.a.Get();
    Collider* b = ev.b.Get();
    if (!a || !b || !a->isActiveAndEnabled() || !b->isActiveAndEnabled()) continue;
    if (ev.trigger) {
      SendToObject(a->gameObject(), ev.a, ev.b, [](Component& c, Collider& other) { c.OnTriggerEnter(other); });
      if (!ev.a.Get() || !ev.b.Get()) continue;
      SendToObject(b->gameObject(), ev.b, ev.a, [](Component& c, Collider& other) { c.OnTriggerEnter(other); });
    } else {
      SendToObject(a->gameObject(), ev.a, ev.b, [&](Component& c, Collider& other) {
        Collision col{&other, {ev.point.x, a->transform().position().y, ev.point.y}};
        c.OnCollisionEnter(col);
      });
      if (!ev.a.Get() || !ev.b.Get()) continue;
      SendToObject(b->gameObject(), ev.b, ev.a, [&](Component& c, Collider& other) {
        Collision col{&other, {ev.point.x, b->transform().position().y, ev.point.y}};
        c.OnCollisionEnter(col);
      });
    }
  }
  m.dispatching.clear();
}

void PhysicsWorld::OnSceneUnloaded() {
  impl_->events.clear();
  impl_->dispatching.clear();
}

int PhysicsWorld::colliderCount() const { return impl_->liveCount; }
int PhysicsWorld::lastStepEventCount() const { return impl_->lastEventCount; }

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                           std::uint32_t layerMask, QueryTriggerInteraction triggers) {
  return Cast(origin, direction, hit, maxDistance, layerMask, triggers, nullptr);
}

bool PhysicsWorld::Cast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, std::uint32_t layerMask,
                        QueryTriggerInteraction triggers, std::vector<RaycastHit>* all) {
  hit = {};
  Impl& m = *impl_;
  const Vector3 d = direction.normalized();
  if (d.sqrMagnitude() == 0 || !(maxDistance > 0)) return false;
  m.SyncPending();
  const float reach = std::min(maxDistance, m.def.maxRayDistance);
  RayCast cast(m.entries, origin, d, reach, layerMask, triggers, all);
  if (!m.Cast(cast, origin, d, reach, layerMask)) return false;
  hit.collider = m.entries[static_cast<std::size_t>(cast.bestSlot)].collider;
  hit.distance = cast.best;
  hit.point = origin + d * cast.best;
  hit.normal = cast.normal;
  return true;
}

int PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, std::vector<RaycastHit>& hits, float maxDistance,
                             std::uint32_t layerMask, QueryTriggerInteraction triggers) {
  hits.clear();
  RaycastHit ignored;
  Cast(origin, direction, ignored, maxDistance, layerMask, triggers, &hits);
  // The crowd's grid visits a collider from every neighbouring cell: keep each once.
  std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
    return a.collider != b.collider ? a.collider < b.collider : a.distance < b.distance;
  });
  hits.erase(std::unique(hits.begin(), hits.end(),
                         [](const RaycastHit& a, const RaycastHit& b) { return a.collider == b.collider; }),
             hits.end());
  std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return static_cast<int>(hits.size());
}

Vector3 PhysicsWorld::ResolveStaticOverlap(const Collider& self, Vector3 position, float radius, bool& pushed) {
  Impl& m = *impl_;
  m.SyncPending();
  const int slot = self.world_ == this ? self.slot_ : -1;
  return m.ResolveAt(slot, position, radius, pushed);
}

}  // namespace engine
