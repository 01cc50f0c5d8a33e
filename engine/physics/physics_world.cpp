#include "engine/physics/physics_world.h"

#include <box2d/b2_dynamic_tree.h>
#include <box2d/b2_collision.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/prefetch.h"
#include "engine/core/spatial_hash.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"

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
// The crowd itself (small colliders on moving bodies: people and leaders) stays out of the
// trees. Every one of them moves every frame, so a tree would be rebuilt for them at every step
// and searched at a depth that grows with the crowd. They go instead into a hashed grid rebuilt
// at each step, and every pair of neighbours is tested afresh: the same cost per person for
// five hundred people or twenty thousand. They search the trees (buildings, large triggers) only
// for the layers they may touch.
//
// Beginnings are found the same way for both: each step lists the pairs that touch, sorted, and
// a pair that was not in the previous step's list has begun. A pair names both colliders by slot
// and by the serial each got when it was registered, so a reused slot begins afresh.

namespace engine {
namespace {

constexpr float kMinExtent = 0.005f;
constexpr float kPoseEpsilon = 1e-6f;

enum class BodyKind : std::uint8_t { Static, Kinematic, Dynamic };

/// One registered collider and what the world knows of it. Slots are stable (broad-phase
/// proxies name them) and reused through a free list.
struct Entry {
  // Read at every step, packed (a large crowd streams through these).
  Collider* collider = nullptr;
  const Object* object = nullptr;  // the collider's
  Rigidbody* rigidbody = nullptr;  // the one that moves it, if any
  const Object* key = nullptr;     // colliders with the same key never touch
  int proxy = b2_nullNode;
  int pairHead = -1;
  std::uint32_t serial = 0;  // new at every registration
  int treeLayer = 0;         // the layer whose tree holds its proxy
  int group = 0;
  int layer = 0;
  std::uint32_t layerMask = 0;  // the matrix row of `layer`
  std::uint32_t matrixVersion = 0;
  // What the shape was built from, to notice changes.
  ColliderShape shape{};
  Vector3 scale{};
  // The world shape as of the last sync.
  b2Vec2 pos{0, 0};     // the object's position on the plane
  b2Vec2 center{0, 0};  // the shape's centre on the plane
  b2Vec2 localCenter{0, 0};
  float cosA = 1, sinA = 0;
  float hx = 0, hz = 0;  // box half extents, or radius in hx for circles
  float yMin = 0, yMax = 0;
  BodyKind bodyKind = BodyKind::Static;
  bool inGrid = false;      // one of the crowd: filed in the grid, not in a tree
  bool ownDynamic = false;  // a dynamic Rigidbody on the collider's own object
  bool dirty = true;
  bool moved = false;       // its pose or shape changed in this step
  bool crossQuery = false;  // its fat box changed: look for new partners this step
  bool trigger = false;
};

/// Two colliders whose fat boxes overlap: a contact that may begin. Listed in both entries.
struct Pair {
  int a = -1, b = -1;
  int next[2] = {-1, -1};
  int prev[2] = {-1, -1};
  bool touching = false;
  bool fresh = true;
  bool live = false;
  b2Vec2 point{0, 0};  // where they touch, while they do
};

/// Two colliders touching in a step, lower slot first.
struct Touch {
  std::uint64_t slots;  // lower slot in the high half
  std::uint32_t serialA, serialB;
  b2Vec2 point;
  bool trigger;
};

struct ContactEvent {
  Handle<Collider> a, b;
  bool trigger;
  b2Vec2 point;
};

float ExtentClamp(float v) { return std::max(std::fabs(v), kMinExtent); }

/// The farthest a collider of the crowd grid may reach from its centre. The grid's cells are
/// as wide as the two largest reaches of the step (so two colliders that touch lie in
/// neighbouring cells), at most twice this.
constexpr float kGridReach = 1.0f;
constexpr float kGridSmallestCell = 0.25f;

/// One collider of the crowd as the grid's scans read it, packed.
struct GridItem {
  float x, z, radius;
  std::uint32_t layerMask;
  int layer;
  int group;
  const Object* key;
  int slot;
  bool box;
  bool trigger;
};

/// Whether two entries' shapes overlap on the plane; `point` is where.
bool Overlap(const Entry& a, const Entry& b, b2Vec2& point) {
  using Kind = ColliderShape::Kind;
  const bool boxA = a.shape.kind == Kind::Box, boxB = b.shape.kind == Kind::Box;
  if (!boxA && !boxB) {
    const b2Vec2 d = b.center - a.center;
    const float r = a.hx + b.hx;
    if (d.LengthSquared() >= r * r) return false;
    const float len = d.Length();
    point = len > 1e-6f ? a.center + (a.hx / len) * d : a.center;
    return true;
  }
  if (boxA != boxB) {
    const Entry& box = boxA ? a : b;
    const Entry& circle = boxA ? b : a;
    const b2Vec2 rel = circle.center - box.center;
    const float lx = box.cosA * rel.x + box.sinA * rel.y;
    const float lz = -box.sinA * rel.x + box.cosA * rel.y;
    const float cx = std::clamp(lx, -box.hx, box.hx), cz = std::clamp(lz, -box.hz, box.hz);
    const float dx = lx - cx, dz = lz - cz;
    if (dx * dx + dz * dz >= circle.hx * circle.hx) return false;
    point = box.center + b2Vec2(box.cosA * cx - box.sinA * cz, box.sinA * cx + box.cosA * cz);
    return true;
  }
  // Two oriented boxes: separating axes.
  const b2Vec2 axes[4] = {{a.cosA, a.sinA}, {-a.sinA, a.cosA}, {b.cosA, b.sinA}, {-b.sinA, b.cosA}};
  const b2Vec2 d = b.center - a.center;
  for (const b2Vec2& n : axes) {
    const float ra = a.hx * std::fabs(b2Dot(axes[0], n)) + a.hz * std::fabs(b2Dot(axes[1], n));
    const float rb = b.hx * std::fabs(b2Dot(axes[2], n)) + b.hz * std::fabs(b2Dot(axes[3], n));
    if (std::fabs(b2Dot(d, n)) >= ra + rb) return false;
  }
  point = 0.5f * (a.center + b.center);
  return true;
}

}  // namespace

struct PhysicsWorld::Impl {
  explicit Impl(const PhysicsWorldDef& d) : def(d) {
    entries.reserve(static_cast<std::size_t>(std::max(16, d.capacity)));
    pairs.reserve(static_cast<std::size_t>(std::max(64, d.capacity * 8)));
    freePairs.reserve(pairs.capacity());
    crossQueries.reserve(static_cast<std::size_t>(std::max(64, d.capacity)));
    candidates.reserve(4096);
    events.reserve(static_cast<std::size_t>(std::max(64, d.capacity)));
    dispatching.reserve(events.capacity());
    touching.reserve(static_cast<std::size_t>(std::max(64, d.capacity * 2)));
    touchingBefore.reserve(touching.capacity());
    gridItems.reserve(static_cast<std::size_t>(std::max(16, d.capacity)));
    crowd.reserve(gridItems.capacity());
  }

  PhysicsWorldDef def;
  b2DynamicTree trees[Physics::kLayerCount];
  int treeCount[Physics::kLayerCount] = {};
  std::uint32_t presentLayers = 0;  // layers whose tree holds anything
  std::vector<int> crossQueries;
  std::vector<Entry> entries;
  std::vector<int> freeSlots;
  std::vector<int> planes;  // slots of plane colliders (no proxy)
  std::vector<Pair> pairs;
  std::vector<int> freePairs;
  std::vector<ContactEvent> events;
  std::vector<ContactEvent> dispatching;
  std::vector<int> candidates;
  std::vector<Touch> touching;        // this step's, then sorted
  std::vector<Touch> touchingBefore;  // the previous step's, sorted
  std::uint32_t nextSerial = 1;
  // The crowd grid, as of the last step.
  SpatialHash grid{2 * kGridReach};
  std::vector<GridItem> crowd;      // gathered at each step, in slot order
  std::vector<GridItem> gridItems;  // the same, in the grid's order
  std::vector<int> lateGrid;        // crowd colliders registered since the grid was built
  std::uint32_t gridLayers = 0;     // layers that have a collider in the grid
  int gridCellMin[2] = {0, 0}, gridCellMax[2] = {-1, -1};  // the cells it covers (x, z)
  int liveCount = 0;
  int pendingCount = 0;  // entries with dirty set
  int lastEventCount = 0;
  float lastDt = 0.02f;

  static void* Data(int slot) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(slot)); }
  static int Slot(void* data) { return static_cast<int>(reinterpret_cast<std::intptr_t>(data)); }
  b2DynamicTree& TreeOf(const Entry& e) { return trees[e.treeLayer]; }
  const b2AABB& FatOf(const Entry& e) const { return trees[e.treeLayer].GetFatAABB(e.proxy); }
  const b2DynamicTree* queried = nullptr;  // the tree a query callback is answering for
  int SlotOfProxy(int proxy) const { return Slot(queried->GetUserData(proxy)); }

  /// Colliders on a layer outside 0..31 touch nothing; their proxy waits in tree 0 for rays.
  static int TreeLayer(int layer) { return static_cast<unsigned>(layer) < 32u ? layer : 0; }

  void CreateProxy(Entry& e, int slot) {
    e.treeLayer = TreeLayer(e.layer);
    e.proxy = trees[e.treeLayer].CreateProxy(BoxOf(e), Data(slot));
    if (treeCount[e.treeLayer]++ == 0) presentLayers |= 1u << e.treeLayer;
    e.crossQuery = true;
  }
  void DestroyProxy(Entry& e) {
    if (e.proxy == b2_nullNode) return;
    trees[e.treeLayer].DestroyProxy(e.proxy);
    if (--treeCount[e.treeLayer] == 0) presentLayers &= ~(1u << e.treeLayer);
    e.proxy = b2_nullNode;
  }

  // --- pairs

  static int Side(const Pair& p, int slot) { return p.a == slot ? 0 : 1; }

  bool Filtered(const Entry& a, const Entry& b) const {
    if (a.key == b.key) return true;
    if (a.bodyKind == BodyKind::Static && b.bodyKind == BodyKind::Static) return true;
    if (a.group != 0 && a.group == b.group) return true;
    return !(static_cast<unsigned>(b.layer) < 32u && ((a.layerMask >> b.layer) & 1u));
  }

  /// Called by the broad phase for every new overlap of fat boxes.
  void AddPair(void* dataA, void* dataB) {
    const int sa = Slot(dataA), sb = Slot(dataB);
    if (sa == sb) return;
    Entry& a = entries[static_cast<std::size_t>(sa)];
    Entry& b = entries[static_cast<std::size_t>(sb)];
    if (!a.collider || !b.collider || Filtered(a, b)) return;
    // Already paired? Walk the shorter list (a leader may have fifty partners, a person few).
    int walk = sa, other = sb;
    int lenA = 0, lenB = 0;
    for (int p = a.pairHead; p >= 0 && lenA <= lenB + 8; ++lenA) p = pairs[static_cast<std::size_t>(p)].next[Side(pairs[static_cast<std::size_t>(p)], sa)];
    for (int p = b.pairHead; p >= 0 && lenB <= lenA; ++lenB) p = pairs[static_cast<std::size_t>(p)].next[Side(pairs[static_cast<std::size_t>(p)], sb)];
    if (lenB < lenA) std::swap(walk, other);
    for (int p = entries[static_cast<std::size_t>(walk)].pairHead; p >= 0;) {
      const Pair& q = pairs[static_cast<std::size_t>(p)];
      if (q.a == other || q.b == other) return;
      p = q.next[Side(q, walk)];
    }
    int index;
    if (!freePairs.empty()) {
      index = freePairs.back();
      freePairs.pop_back();
    } else {
      index = static_cast<int>(pairs.size());
      pairs.emplace_back();
    }
    Pair& p = pairs[static_cast<std::size_t>(index)];
    p = Pair{};
    p.a = sa;
    p.b = sb;
    p.live = true;
    Link(index, sa, 0);
    Link(index, sb, 1);
  }

  void Link(int index, int slot, int side) {
    Entry& e = entries[static_cast<std::size_t>(slot)];
    Pair& p = pairs[static_cast<std::size_t>(index)];
    p.next[side] = e.pairHead;
    p.prev[side] = -1;
    if (e.pairHead >= 0) {
      Pair& head = pairs[static_cast<std::size_t>(e.pairHead)];
      head.prev[Side(head, slot)] = index;
    }
    e.pairHead = index;
  }

  void Unlink(int index, int slot, int side) {
    Pair& p = pairs[static_cast<std::size_t>(index)];
    const int n = p.next[side], pv = p.prev[side];
    if (pv >= 0) {
      Pair& q = pairs[static_cast<std::size_t>(pv)];
      q.next[Side(q, slot)] = n;
    } else {
      entries[static_cast<std::size_t>(slot)].pairHead = n;
    }
    if (n >= 0) {
      Pair& q = pairs[static_cast<std::size_t>(n)];
      q.prev[Side(q, slot)] = pv;
    }
  }

  void DestroyPair(int index) {
    Pair& p = pairs[static_cast<std::size_t>(index)];
    Unlink(index, p.a, 0);
    Unlink(index, p.b, 1);
    p.live = false;
    freePairs.push_back(index);
  }

  void DestroyPairsOf(int slot) {
    while (entries[static_cast<std::size_t>(slot)].pairHead >= 0) DestroyPair(entries[static_cast<std::size_t>(slot)].pairHead);
  }

  /// After a layer, group or matrix change: drops pairs the filter now refuses, and has the
  /// broad phase report this entry's overlaps again so that newly allowed pairs are found.
  void Refilter(int slot) {
    Entry& e = entries[static_cast<std::size_t>(slot)];
    for (int p = e.pairHead; p >= 0;) {
      Pair& q = pairs[static_cast<std::size_t>(p)];
      const int next = q.next[Side(q, slot)];
      if (Filtered(entries[static_cast<std::size_t>(q.a)], entries[static_cast<std::size_t>(q.b)])) DestroyPair(p);
      p = next;
    }
    if (e.proxy != b2_nullNode) e.crossQuery = true;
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

  void ComputeExtents(Entry& e) {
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

  b2AABB BoxOf(const Entry& e) const {
    float ex = e.hx, ez = e.hz;
    if (e.shape.kind == ColliderShape::Kind::Box) {
      ex = e.hx * std::fabs(e.cosA) + e.hz * std::fabs(e.sinA);
      ez = e.hx * std::fabs(e.sinA) + e.hz * std::fabs(e.cosA);
    }
    b2AABB box;
    box.lowerBound = e.center - b2Vec2(ex, ez);
    box.upperBound = e.center + b2Vec2(ex, ez);
    return box;
  }

  /// Brings one entry in line with its collider and Transform.
  void Sync(Entry& e, int slot, bool stepping) {
    Collider& c = *e.collider;
    Transform& t = c.gameObject().transform();
    Vector3 wp = t.position();
    const Vector3 scale = t.lossyScale();
    const ColliderShape shape = c.shape();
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
    const int layer = c.gameObject().layer();
    const bool refilter = rebuild || layer != e.layer || c.collisionGroup != e.group ||
                          e.matrixVersion != Physics::matrixVersion();
    e.layer = layer;
    e.group = c.collisionGroup;
    if (refilter) {
      e.layerMask = 0;
      for (int l = 0; l < Physics::kLayerCount; ++l)
        if (Physics::LayersCollide(layer, l)) e.layerMask |= 1u << l;
      e.matrixVersion = Physics::matrixVersion();
    }
    e.trigger = c.isTrigger;
    if (shape.kind == ColliderShape::Kind::Plane) {
      e.yMin = e.yMax = wp.y;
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
    const float oldCos = e.cosA, oldSin = e.sinA;
    if (shape.kind == ColliderShape::Kind::Box || e.localCenter.x != 0 || e.localCenter.y != 0) {
      const Vector3 r = t.rotation() * Vector3::right();
      const float len = std::sqrt(r.x * r.x + r.z * r.z);
      if (len > 1e-6f) {
        e.cosA = r.x / len;
        e.sinA = r.z / len;
      }
    } else {
      e.cosA = 1;
      e.sinA = 0;
    }
    const float cy = wp.y + shape.center.y * scale.y;
    const float hy = std::fabs(shape.size.y * scale.y) * 0.5f;
    e.yMin = cy - hy;
    e.yMax = cy + hy;
    const b2Vec2 pos(wp.x, wp.z);
    const b2Vec2 center = pos + b2Vec2(e.cosA * e.localCenter.x - e.sinA * e.localCenter.y,
                                       e.sinA * e.localCenter.x + e.cosA * e.localCenter.y);
    if (BelongsInGrid(e)) {
      if (e.proxy != b2_nullNode) {
        DestroyPairsOf(slot);
        DestroyProxy(e);
      }
      e.inGrid = true;
      e.pos = pos;
      e.center = center;
      if (!stepping) lateGrid.push_back(slot);  // queries see it before the next step files it
      return;
    }
    e.inGrid = false;
    if (e.proxy != b2_nullNode && e.treeLayer != TreeLayer(e.layer)) DestroyProxy(e);  // moved to another layer
    if (e.proxy == b2_nullNode) {
      e.pos = pos;
      e.center = center;
      CreateProxy(e, slot);
      e.moved = true;
    } else {
      const b2Vec2 displacement = center - e.center;
      const bool movedNow = shapeChanged || std::fabs(displacement.x) > kPoseEpsilon ||
                            std::fabs(displacement.y) > kPoseEpsilon || oldCos != e.cosA || oldSin != e.sinA;
      e.pos = pos;
      e.center = center;
      if (movedNow) {
        // The broad phase keeps a fat box stretched along the motion and only rebuilds the
        // tree when the shape leaves it.
        // Re-inserted with a new fat box: new partners may have come in reach.
        if (TreeOf(e).MoveProxy(e.proxy, BoxOf(e), displacement)) e.crossQuery = true;
        e.moved = true;
      }
    }
    if (refilter) Refilter(slot);
    if (e.crossQuery) crossQueries.push_back(slot);
  }

  static float GridReachOf(const Entry& e) {
    return e.shape.kind == ColliderShape::Kind::Box ? std::sqrt(e.hx * e.hx + e.hz * e.hz) : e.hx;
  }
  static bool BelongsInGrid(const Entry& e) {
    if (e.bodyKind == BodyKind::Static || static_cast<unsigned>(e.layer) >= 32u) return false;
    return GridReachOf(e) <= kGridReach;
  }

  void SyncAll() {
    // Each entry reads its collider and its object: ask for them a few entries ahead.
    constexpr std::size_t kAhead = 6;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (i + kAhead < entries.size()) {
        Prefetch(entries[i + kAhead].collider, 2);
        Prefetch(entries[i + kAhead].object, 4);
      }
      if (entries[i].collider) Sync(entries[i], static_cast<int>(i), true);
    }
  }

  void SyncPending() {
    if (pendingCount <= 0) return;
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (entries[i].collider && entries[i].dirty) Sync(entries[i], static_cast<int>(i), false);
  }

  /// New pairs: every entry whose fat box changed searches the trees of the layers it touches.
  void FindPairs() {
    for (int slot : crossQueries) {
      Entry& e = entries[static_cast<std::size_t>(slot)];
      e.crossQuery = false;
      if (!e.collider || e.proxy == b2_nullNode) continue;
      const b2AABB fat = FatOf(e);
      for (std::uint32_t bits = e.layerMask & presentLayers; bits; bits &= bits - 1) {
        const int layer = __builtin_ctz(bits);
        candidates.clear();
        queried = &trees[layer];
        trees[layer].Query(this, fat);
        for (int other : candidates) AddPair(Data(slot), Data(other));
      }
    }
    crossQueries.clear();
  }

  /// Updates every pair with a side that moved; records the overlaps that began.
  void Collide() {
    FindPairs();
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      Pair& p = pairs[i];
      if (!p.live) continue;
      const Entry& a = entries[static_cast<std::size_t>(p.a)];
      const Entry& b = entries[static_cast<std::size_t>(p.b)];
      if (p.fresh || a.moved || b.moved) {
        p.fresh = false;
        if (!b2TestOverlap(FatOf(a), FatOf(b))) {
          DestroyPair(static_cast<int>(i));
          continue;
        }
        p.touching = Overlap(a, b, p.point);
      }
      if (p.touching) AddTouch(p.a, p.b, p.point);
    }
    BuildGrid();
    CollideGrid();
    FindBeginnings();
  }

  void AddTouch(int slotA, int slotB, b2Vec2 point) {
    if (slotB < slotA) std::swap(slotA, slotB);
    const Entry& a = entries[static_cast<std::size_t>(slotA)];
    const Entry& b = entries[static_cast<std::size_t>(slotB)];
    touching.push_back({static_cast<std::uint64_t>(slotA) << 32 | static_cast<std::uint32_t>(slotB), a.serial,
                        b.serial, point, a.trigger || b.trigger});
  }

  /// Files the crowd's colliders by where they are at this step.
  void BuildGrid() {
    lateGrid.clear();
    // One pass over the entries gathers the crowd, packed; the grid then sorts the packed copy.
    // It also ends the step's `moved` marks.
    crowd.clear();
    float reach = 0;
    float lo[2] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    float hi[2] = {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    gridLayers = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      Entry& e = entries[i];
      e.moved = false;  // the tree pairs have read it
      if (!e.collider || !e.inGrid) continue;
      crowd.push_back({e.center.x, e.center.y, e.hx, e.layerMask, e.layer, e.group, e.key, static_cast<int>(i),
                       e.shape.kind == ColliderShape::Kind::Box, e.trigger});
      reach = std::max(reach, GridReachOf(e));
      gridLayers |= 1u << e.layer;
      lo[0] = std::min(lo[0], e.center.x);
      lo[1] = std::min(lo[1], e.center.y);
      hi[0] = std::max(hi[0], e.center.x);
      hi[1] = std::max(hi[1], e.center.y);
    }
    grid.SetCellSize(std::max(kGridSmallestCell, 2 * reach));
    grid.Build(crowd.size(), [&](std::size_t i, float& x, float& z) {
      x = crowd[i].x;
      z = crowd[i].z;
      return true;
    });
    const std::vector<std::uint32_t>& order = grid.order();
    gridItems.resize(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) gridItems[k] = crowd[order[k]];
    for (int k = 0; k < 2; ++k) {
      gridCellMin[k] = crowd.empty() ? 0 : grid.CellOf(lo[k]);
      gridCellMax[k] = crowd.empty() ? -1 : grid.CellOf(hi[k]);
    }
  }

  /// Every crowd collider against its neighbours in the grid (each pair once, from the one
  /// earlier in the grid's order) and against the trees of the layers it may touch.
  void CollideGrid() {
    const int count = static_cast<int>(gridItems.size());
    for (int k = 0; k < count; ++k) {
      const GridItem& a = gridItems[static_cast<std::size_t>(k)];
      SpatialHash::Range runs[6];
      const int runCount = grid.NeighbourRanges(a.x, a.z, runs);
      for (int r = 0; r < runCount; ++r) {
        for (std::uint32_t m = std::max(runs[r].begin, static_cast<std::uint32_t>(k + 1)); m < runs[r].end; ++m) {
          const GridItem& o = gridItems[m];
          if (!((a.layerMask >> o.layer) & 1u) || a.key == o.key || (a.group != 0 && a.group == o.group)) continue;
          b2Vec2 point;
          if (!a.box && !o.box) {
            const float dx = o.x - a.x, dz = o.z - a.z, r = a.radius + o.radius;
            const float d2 = dx * dx + dz * dz;
            if (d2 >= r * r) continue;
            const float len = std::sqrt(d2);
            point = len > 1e-6f ? b2Vec2(a.x + a.radius / len * dx, a.z + a.radius / len * dz) : b2Vec2(a.x, a.z);
          } else if (!Overlap(entries[static_cast<std::size_t>(a.slot)], entries[static_cast<std::size_t>(o.slot)], point)) {
            continue;
          }
          AddTouch(a.slot, o.slot, point);
        }
      }
      const std::uint32_t treeLayers = a.layerMask & presentLayers;
      if (!treeLayers) continue;
      const Entry& self = entries[static_cast<std::size_t>(a.slot)];
      const b2AABB box = BoxOf(self);
      for (std::uint32_t bits = treeLayers; bits; bits &= bits - 1) {
        candidates.clear();
        queried = &trees[__builtin_ctz(bits)];
        queried->Query(this, box);
        for (int other : candidates) {
          const Entry& e = entries[static_cast<std::size_t>(other)];
          b2Vec2 point;
          if (e.collider && !Filtered(self, e) && Overlap(self, e, point)) AddTouch(a.slot, other, point);
        }
      }
    }
  }

  /// Overlaps that began: touching now and not in the previous step.
  void FindBeginnings() {
    std::sort(touching.begin(), touching.end(), [](const Touch& x, const Touch& y) { return x.slots < y.slots; });
    std::size_t j = 0;
    for (const Touch& t : touching) {
      while (j < touchingBefore.size() && touchingBefore[j].slots < t.slots) ++j;
      const bool wentOn = j < touchingBefore.size() && touchingBefore[j].slots == t.slots &&
                           touchingBefore[j].serialA == t.serialA && touchingBefore[j].serialB == t.serialB;
      if (wentOn) continue;
      const Entry& a = entries[static_cast<std::size_t>(t.slots >> 32)];
      const Entry& b = entries[static_cast<std::size_t>(t.slots & 0xffffffffu)];
      events.push_back({Handle<Collider>(a.collider), Handle<Collider>(b.collider), t.trigger, t.point});
    }
    touchingBefore.swap(touching);
    touching.clear();
  }

  bool TriggerVisible(const Entry& e, QueryTriggerInteraction q) const {
    if (!e.trigger) return true;
    if (q == QueryTriggerInteraction::UseGlobal) return Physics::queriesHitTriggers;
    return q == QueryTriggerInteraction::Collide;
  }

  /// Where the ray (origin o, unit direction d) first meets an entry's solid, within [0, best).
  bool Intersect(const Entry& e, Vector3 o, Vector3 d, float best, float& tHit, Vector3& normal) const {
    // Into the shape's frame on the plane: relative to its centre, unrotated.
    const float rx = o.x - e.center.x, rz = o.z - e.center.y;
    const float lx = e.cosA * rx + e.sinA * rz;
    const float lz = -e.sinA * rx + e.cosA * rz;
    const float dx = e.cosA * d.x + e.sinA * d.z;
    const float dz = -e.sinA * d.x + e.cosA * d.z;
    const float ly = o.y;
    if (e.shape.kind == ColliderShape::Kind::Box) {
      float t0 = 0, t1 = best;
      int axis = -1;
      float sign = 0;
      const float lo[3] = {-e.hx, e.yMin, -e.hz}, hi[3] = {e.hx, e.yMax, e.hz};
      const float p[3] = {lx, ly, lz}, v[3] = {dx, d.y, dz};
      for (int k = 0; k < 3; ++k) {
        if (std::fabs(v[k]) < 1e-9f) {
          if (p[k] < lo[k] || p[k] > hi[k]) return false;
          continue;
        }
        float ta = (lo[k] - p[k]) / v[k], tb = (hi[k] - p[k]) / v[k];
        float s = -1;
        if (ta > tb) {
          std::swap(ta, tb);
          s = 1;
        }
        if (ta > t0) {
          t0 = ta;
          axis = k;
          sign = s;
        }
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
      }
      if (t0 >= best) return false;
      tHit = t0;
      Vector3 n{};
      if (axis == 0) n = {sign * e.cosA, 0, sign * e.sinA};
      if (axis == 1) n = {0, sign, 0};
      if (axis == 2) n = {-sign * e.sinA, 0, sign * e.cosA};
      normal = axis < 0 ? -d : n;
      return true;
    }
    // Upright cylinder: the side, then the caps.
    const float r = e.hx;
    float found = best;
    Vector3 fn{};
    const float a = dx * dx + dz * dz;
    const float b = lx * dx + lz * dz;
    const float c = lx * lx + lz * lz - r * r;
    if (c <= 0 && ly >= e.yMin && ly <= e.yMax) {  // starts inside
      tHit = 0;
      normal = -d;
      return true;
    }
    if (a > 1e-12f) {
      const float disc = b * b - a * c;
      if (disc >= 0) {
        const float t = (-b - std::sqrt(disc)) / a;
        const float y = ly + d.y * t;
        if (t >= 0 && t < found && y >= e.yMin && y <= e.yMax) {
          found = t;
          const float hx = (lx + dx * t) / r, hz = (lz + dz * t) / r;
          fn = {e.cosA * hx - e.sinA * hz, 0, e.sinA * hx + e.cosA * hz};
        }
      }
    }
    if (std::fabs(d.y) > 1e-9f) {
      for (float capY : {e.yMin, e.yMax}) {
        const float t = (capY - ly) / d.y;
        if (t < 0 || t >= found) continue;
        const float px = lx + dx * t, pz = lz + dz * t;
        if (px * px + pz * pz <= r * r) {
          found = t;
          fn = {0, capY == e.yMax ? 1.0f : -1.0f, 0};
        }
      }
    }
    if (found >= best) return false;
    tHit = found;
    normal = fn;
    return true;
  }

  // --- broad-phase query callbacks
  bool QueryCallback(int proxy) {
    candidates.push_back(SlotOfProxy(proxy));
    return true;
  }

  struct RayState {
    Vector3 origin, dir;
    float reach, best;
    int bestSlot;
    Vector3 normal;
    std::uint32_t mask;
    QueryTriggerInteraction triggers;
    // Gathering every hit: the search never narrows, and each hit is listed here.
    std::vector<RaycastHit>* all = nullptr;
  } ray{};

  bool Visible(const Entry& e, std::uint32_t mask, QueryTriggerInteraction q) const {
    return e.collider && static_cast<unsigned>(e.layer) < 32u && ((mask >> e.layer) & 1u) && TriggerVisible(e, q);
  }

  void TryRay(int slot) {
    const Entry& e = entries[static_cast<std::size_t>(slot)];
    if (!Visible(e, ray.mask, ray.triggers)) return;
    float t;
    Vector3 n;
    if (ray.all) {
      if (Intersect(e, ray.origin, ray.dir, ray.reach, t, n)) ray.all->push_back({ray.origin + ray.dir * t, n, t, e.collider});
      return;
    }
    if (Intersect(e, ray.origin, ray.dir, ray.best, t, n)) {
      ray.best = t;
      ray.bestSlot = slot;
      ray.normal = n;
    }
  }

  float RayCastCallback(const b2RayCastInput& input, int proxy) {
    TryRay(SlotOfProxy(proxy));
    return std::min(input.maxFraction, ray.best / ray.reach);  // nothing beyond the nearest hit matters
  }

  void RayThroughBuckets(float x, float z) {
    SpatialHash::Range runs[6];
    const int n = grid.NeighbourRanges(x, z, runs);
    for (int k = 0; k < n; ++k)
      for (std::uint32_t i = runs[k].begin; i < runs[k].end; ++i) TryRay(gridItems[i].slot);
  }

  /// The crowd's colliders along the ray: the cells under it in order, each with its
  /// neighbours (a collider reaches into the next cell), until the nearest hit is behind.
  void RayThroughGrid() {
    for (int slot : lateGrid) TryRay(slot);
    if (gridItems.empty() || !(ray.mask & gridLayers)) return;
    const float cell = grid.cellSize();
    const float ox = ray.origin.x, oz = ray.origin.z, dx = ray.dir.x, dz = ray.dir.z;
    if (dx * dx + dz * dz < 1e-12f) {
      RayThroughBuckets(ox, oz);
      return;
    }
    // Clip to the grid's cells, one cell wider all round.
    float t0 = 0, t1 = ray.best;
    const float lo[2] = {(gridCellMin[0] - 1) * cell, (gridCellMin[1] - 1) * cell};
    const float hi[2] = {(gridCellMax[0] + 2) * cell, (gridCellMax[1] + 2) * cell};
    const float o[2] = {ox, oz}, d[2] = {dx, dz};
    for (int k = 0; k < 2; ++k) {
      if (std::fabs(d[k]) < 1e-9f) {
        if (o[k] < lo[k] || o[k] > hi[k]) return;
        continue;
      }
      float a = (lo[k] - o[k]) / d[k], b = (hi[k] - o[k]) / d[k];
      if (a > b) std::swap(a, b);
      t0 = std::max(t0, a);
      t1 = std::min(t1, b);
    }
    if (t0 > t1) return;
    // Cell by cell (Amanatides and Woo).
    int c[2];
    float next[2], delta[2];
    int step[2];
    for (int k = 0; k < 2; ++k) {
      const float at = o[k] + d[k] * t0;
      c[k] = grid.CellOf(at);
      if (std::fabs(d[k]) < 1e-9f) {
        step[k] = 0;
        next[k] = delta[k] = std::numeric_limits<float>::infinity();
        continue;
      }
      step[k] = d[k] > 0 ? 1 : -1;
      const float boundary = (static_cast<float>(c[k]) + (d[k] > 0 ? 1.0f : 0.0f)) * cell;
      next[k] = t0 + (boundary - at) / d[k];
      delta[k] = cell / std::fabs(d[k]);
    }
    float t = t0;
    while (t <= std::min(t1, ray.best)) {
      RayThroughBuckets((static_cast<float>(c[0]) + 0.5f) * cell, (static_cast<float>(c[1]) + 0.5f) * cell);
      const int k = next[0] < next[1] ? 0 : 1;
      t = next[k];
      next[k] += delta[k];
      c[k] += step[k];
    }
  }

  /// Pushes a cylinder at `position` out of every static solid that `slot`'s layer touches.
  Vector3 ResolveAt(int slot, Vector3 position, float radius, bool& pushed);
};

Vector3 PhysicsWorld::Impl::ResolveAt(int slot, Vector3 position, float radius, bool& pushed) {
  pushed = false;
  const Entry* self = slot >= 0 ? &entries[static_cast<std::size_t>(slot)] : nullptr;
  b2Vec2 p(position.x, position.z);
  for (int pass = 0; pass < 4; ++pass) {
    candidates.clear();
    b2AABB box;
    box.lowerBound = p - b2Vec2(radius, radius);
    box.upperBound = p + b2Vec2(radius, radius);
    for (std::uint32_t bits = (self ? self->layerMask : Physics::kAllLayers) & presentLayers; bits; bits &= bits - 1) {
      queried = &trees[__builtin_ctz(bits)];
      queried->Query(this, box);
    }
    bool any = false;
    for (int other : candidates) {
      const Entry& e = entries[static_cast<std::size_t>(other)];
      if (!e.collider || e.trigger || e.bodyKind != BodyKind::Static || other == slot) continue;
      if (self) {
        if (e.key == self->key) continue;
        if (e.group != 0 && e.group == self->group) continue;
        if (!((self->layerMask >> e.layer) & 1u)) continue;
      }
      const float rx = p.x - e.center.x, rz = p.y - e.center.y;
      const float lx = e.cosA * rx + e.sinA * rz;
      const float lz = -e.sinA * rx + e.cosA * rz;
      float nx, nz, depth;
      if (e.shape.kind == ColliderShape::Kind::Box) {
        const float cx = std::clamp(lx, -e.hx, e.hx), cz = std::clamp(lz, -e.hz, e.hz);
        const float ox = lx - cx, oz = lz - cz;
        const float dist2 = ox * ox + oz * oz;
        if (dist2 >= radius * radius) continue;
        if (dist2 > 1e-12f) {
          const float dist = std::sqrt(dist2);
          nx = ox / dist;
          nz = oz / dist;
          depth = radius - dist;
        } else {
          // Centre inside the box: out through the nearest face.
          const float px = e.hx - std::fabs(lx), pz = e.hz - std::fabs(lz);
          if (px < pz) {
            nx = lx < 0 ? -1.0f : 1.0f;
            nz = 0;
            depth = px + radius;
          } else {
            nx = 0;
            nz = lz < 0 ? -1.0f : 1.0f;
            depth = pz + radius;
          }
        }
      } else {
        const float dist = std::sqrt(lx * lx + lz * lz);
        const float sum = radius + e.hx;
        if (dist >= sum) continue;
        nx = dist > 1e-6f ? lx / dist : 1.0f;
        nz = dist > 1e-6f ? lz / dist : 0.0f;
        depth = sum - dist;
      }
      const float wx = e.cosA * nx - e.sinA * nz;
      const float wz = e.sinA * nx + e.cosA * nz;
      p += (depth + 1e-4f) * b2Vec2(wx, wz);
      any = true;
    }
    if (!any) break;
    pushed = true;
  }
  position.x = p.x;
  position.z = p.y;
  return position;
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
  for (Entry& e : impl_->entries)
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
  }
  Entry& e = m.entries[static_cast<std::size_t>(slot)];
  e = Entry{};
  e.collider = &c;
  e.object = &c.gameObject();
  e.serial = m.nextSerial++;
  e.dirty = true;
  e.shape.kind = c.shape().kind;
  ++m.pendingCount;
  ++m.liveCount;
  c.world_ = this;
  c.slot_ = slot;
  if (e.shape.kind == ColliderShape::Kind::Plane) m.planes.push_back(slot);
}

void PhysicsWorld::Remove(Collider& c) {
  if (c.world_ != this || c.slot_ < 0) return;
  Impl& m = *impl_;
  Entry& e = m.entries[static_cast<std::size_t>(c.slot_)];
  m.DestroyPairsOf(c.slot_);
  m.DestroyProxy(e);
  if (e.crossQuery) std::erase(m.crossQueries, c.slot_);
  if (e.inGrid) std::erase(m.lateGrid, c.slot_);
  if (e.dirty) --m.pendingCount;
  if (e.shape.kind == ColliderShape::Kind::Plane) std::erase(m.planes, c.slot_);
  e = Entry{};
  m.freeSlots.push_back(c.slot_);
  --m.liveCount;
  c.world_ = nullptr;
  c.slot_ = -1;
}

void PhysicsWorld::MarkDirty(Collider& c) {
  if (c.world_ != this || c.slot_ < 0) return;
  Entry& e = impl_->entries[static_cast<std::size_t>(c.slot_)];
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
  hit = {};
  Impl& m = *impl_;
  const Vector3 d = direction.normalized();
  if (d.sqrMagnitude() == 0 || !(maxDistance > 0)) return false;
  m.SyncPending();
  const float reach = std::min(maxDistance, m.def.maxRayDistance);
  m.ray = {origin, d, reach, reach, -1, {}, layerMask, triggers, m.ray.all};

  for (int slot : m.planes) {
    const Entry& e = m.entries[static_cast<std::size_t>(slot)];
    if (!m.Visible(e, layerMask, triggers) || std::fabs(d.y) < 1e-9f) continue;
    const float t = (e.yMin - origin.y) / d.y;
    if (t >= 0 && m.ray.all && t < m.ray.reach) {
      m.ray.all->push_back({origin + d * t, Vector3::up(), t, e.collider});
    } else if (t >= 0 && t < m.ray.best) {
      m.ray.best = t;
      m.ray.bestSlot = slot;
      m.ray.normal = Vector3::up();
    }
  }
  const b2Vec2 p1(origin.x, origin.z);
  const b2Vec2 p2(origin.x + d.x * reach, origin.z + d.z * reach);
  if (b2DistanceSquared(p1, p2) > 1e-8f) {
    b2RayCastInput input;
    input.p1 = p1;
    input.p2 = p2;
    input.maxFraction = 1;
    for (std::uint32_t bits = layerMask & m.presentLayers; bits; bits &= bits - 1) {
      m.queried = &m.trees[__builtin_ctz(bits)];
      input.maxFraction = 1;
      m.queried->RayCast(&m, input);
    }
  } else {
    // Straight up or down: only what stands under the start.
    m.candidates.clear();
    b2AABB box;
    box.lowerBound = p1 - b2Vec2(0.01f, 0.01f);
    box.upperBound = p1 + b2Vec2(0.01f, 0.01f);
    for (std::uint32_t bits = layerMask & m.presentLayers; bits; bits &= bits - 1) {
      m.queried = &m.trees[__builtin_ctz(bits)];
      m.queried->Query(&m, box);
    }
    for (int slot : m.candidates) m.TryRay(slot);
  }
  m.RayThroughGrid();
  if (m.ray.bestSlot < 0) return false;
  hit.collider = m.entries[static_cast<std::size_t>(m.ray.bestSlot)].collider;
  hit.distance = m.ray.best;
  hit.point = origin + d * m.ray.best;
  hit.normal = m.ray.normal;
  return true;
}

int PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, std::vector<RaycastHit>& hits, float maxDistance,
                            std::uint32_t layerMask, QueryTriggerInteraction triggers) {
  hits.clear();
  impl_->ray.all = &hits;
  RaycastHit ignored;
  Raycast(origin, direction, ignored, maxDistance, layerMask, triggers);
  impl_->ray.all = nullptr;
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
