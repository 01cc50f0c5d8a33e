#include "engine/physics/physics_world.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"

namespace engine {
namespace {

constexpr float kMinExtent = 0.005f;  // Box2D rejects degenerate polygons and circles
constexpr float kPoseEpsilon = 1e-5f;
// A move longer than this in one step is a teleport (Box2D caps a step's travel at 2 m).
constexpr float kTeleport = 1.0f;

enum class BodyKind { Static, Kinematic, Dynamic };

/// One registered collider and what the world knows of it. Slots are stable (fixtures name
/// them in their user data) and reused through a free list.
struct Entry {
  Collider* collider = nullptr;
  b2Body* body = nullptr;
  b2Fixture* fixture = nullptr;
  Rigidbody* rigidbody = nullptr;  // the one that moves it, if any
  const Object* key = nullptr;     // colliders with the same key never touch
  BodyKind bodyKind = BodyKind::Static;
  bool ownDynamic = false;  // a dynamic Rigidbody on the collider's own object: pose is written back
  bool dirty = true;
  // What the shape was built from, to notice changes.
  ColliderShape shape{};
  Vector3 scale{};
  bool trigger = false;
  int group = 0;
  int layer = 0;
  std::uint32_t layerMask = 0;  // the matrix row of `layer`: which layers it touches
  std::uint32_t matrixVersion = 0;
  // The world shape as of the last sync, for rays and the character controller.
  b2Vec2 pos{0, 0};
  float cosA = 1, sinA = 0;
  b2Vec2 localCenter{0, 0};
  float hx = 0, hz = 0;  // box half extents, or radius in hx for circles
  float yMin = 0, yMax = 0;
};

struct ContactEvent {
  Handle<Collider> a, b;
  bool trigger;
  b2Vec2 point;
};

float ExtentClamp(float v) { return std::max(std::fabs(v), kMinExtent); }

}  // namespace

struct PhysicsWorld::Impl : public b2ContactFilter, public b2ContactListener {
  explicit Impl(const PhysicsWorldDef& d) : def(d), world(b2Vec2(0, 0)) {
    world.SetAllowSleeping(false);
    world.SetContinuousPhysics(false);
    world.SetContactFilter(this);
    world.SetContactListener(this);
    entries.reserve(static_cast<std::size_t>(std::max(16, d.capacity)));
    events.reserve(static_cast<std::size_t>(std::max(64, d.capacity)));
    dispatching.reserve(events.capacity());
  }

  PhysicsWorldDef def;
  b2World world;
  std::vector<Entry> entries;
  std::vector<int> freeSlots;
  std::vector<int> planes;  // slots of plane colliders (no body)
  std::vector<ContactEvent> events;
  std::vector<ContactEvent> dispatching;
  std::vector<int> candidates;
  int liveCount = 0;
  int pendingCount = 0;  // entries with dirty set
  int lastEventCount = 0;
  float lastDt = 0.02f;

  Entry& At(b2Fixture* f) { return entries[static_cast<std::size_t>(f->GetUserData().pointer)]; }

  // --- b2ContactFilter: the layer matrix, groups and same-body exclusion.
  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
    const Entry& a = At(fa);
    const Entry& b = At(fb);
    if (a.key == b.key) return false;
    if (a.group != 0 && a.group == b.group) return false;
    return static_cast<unsigned>(b.layer) < 32u && ((a.layerMask >> b.layer) & 1u);
  }

  // --- b2ContactListener: only record; nothing of the game may run inside the step.
  void BeginContact(b2Contact* contact) override {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    const bool trigger = fa->IsSensor() || fb->IsSensor();
    b2Vec2 point = 0.5f * (fa->GetBody()->GetPosition() + fb->GetBody()->GetPosition());
    if (!trigger) {
      b2WorldManifold wm;
      contact->GetWorldManifold(&wm);
      const int n = contact->GetManifold()->pointCount;
      if (n == 1) point = wm.points[0];
      if (n == 2) point = 0.5f * (wm.points[0] + wm.points[1]);
    }
    events.push_back({Handle<Collider>(At(fa).collider), Handle<Collider>(At(fb).collider), trigger, point});
  }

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

  /// Shapes the fixture from the collider's fields and scale; true when the fixture must be
  /// made anew (it has none yet or its kind changed).
  void WriteShape(Entry& e, b2Shape& out) {
    const ColliderShape& s = e.shape;
    const Vector3 sc = e.scale;
    const b2Vec2 c(s.center.x * sc.x, s.center.z * sc.z);
    if (s.kind == ColliderShape::Kind::Box) {
      auto& poly = static_cast<b2PolygonShape&>(out);
      poly.SetAsBox(e.hx, e.hz, c, 0);
    } else {
      auto& circle = static_cast<b2CircleShape&>(out);
      circle.m_radius = e.hx;
      circle.m_p = c;
    }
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

  void DestroyBody(Entry& e) {
    if (e.body) world.DestroyBody(e.body);
    e.body = nullptr;
    e.fixture = nullptr;
  }

  void CreateBody(Entry& e, int slot) {
    b2BodyDef bd;
    bd.type = e.bodyKind == BodyKind::Static ? b2_staticBody : b2_dynamicBody;
    bd.position = e.pos;
    bd.angle = std::atan2(e.sinA, e.cosA);
    bd.fixedRotation = true;
    bd.gravityScale = 0;
    bd.allowSleep = false;
    e.body = world.CreateBody(&bd);
    CreateFixture(e, slot);
  }

  void CreateFixture(Entry& e, int slot) {
    b2FixtureDef fd;
    b2PolygonShape poly;
    b2CircleShape circle;
    b2Shape* shape = &circle;
    if (e.shape.kind == ColliderShape::Kind::Box) shape = &poly;
    WriteShape(e, *shape);
    fd.shape = shape;
    fd.isSensor = e.trigger;
    fd.density = 1;
    fd.friction = 0;
    fd.userData.pointer = static_cast<std::uintptr_t>(slot);
    e.fixture = e.body->CreateFixture(&fd);
  }

  /// Brings one entry in line with its collider and Transform.
  void Sync(Entry& e, int slot) {
    Collider& c = *e.collider;
    const Transform& t = c.gameObject().transform();
    const Vector3 wp = t.position();
    const Vector3 scale = t.lossyScale();
    const ColliderShape shape = c.shape();
    bool rebuild = e.dirty;
    if (e.dirty) {
      e.bodyKind = KindOf(c, e.rigidbody, e.key, e.ownDynamic);
      --pendingCount;
      e.dirty = false;
    }
    const bool shapeChanged = shape.kind != e.shape.kind || !(shape.center == e.shape.center) ||
                              !(shape.size == e.shape.size) || !(scale == e.scale);
    const bool kindChanged = shape.kind != e.shape.kind;
    e.shape = shape;
    e.scale = scale;
    if (shape.kind == ColliderShape::Kind::Plane) {
      e.yMin = e.yMax = wp.y;
      e.layer = c.gameObject().layer();
      return;
    }
    if (shapeChanged) ComputeExtents(e);

    // Yaw only; a circle centred on its object does not care.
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
    const b2Vec2 target(wp.x, wp.z);

    const bool trigger = c.isTrigger;
    const int layer = c.gameObject().layer();
    const bool refilter = layer != e.layer || c.collisionGroup != e.group ||
                          e.matrixVersion != Physics::matrixVersion();
    e.layer = layer;
    if (refilter || rebuild || !e.body) {
      e.layerMask = 0;
      for (int l = 0; l < Physics::kLayerCount; ++l)
        if (Physics::LayersCollide(layer, l)) e.layerMask |= 1u << l;
    }
    e.group = c.collisionGroup;
    e.matrixVersion = Physics::matrixVersion();

    if (rebuild || !e.body) {
      e.trigger = trigger;
      e.pos = target;
      DestroyBody(e);
      CreateBody(e, slot);
      return;
    }
    if (kindChanged) {
      e.body->DestroyFixture(e.fixture);
      e.trigger = trigger;
      CreateFixture(e, slot);
    } else if (shapeChanged) {
      // In place, so that contacts that already touch stay touching (and are not reported again).
      WriteShape(e, *e.fixture->GetShape());
      if (e.bodyKind == BodyKind::Dynamic) e.body->ResetMassData();
    }
    if (trigger != e.trigger) {
      e.trigger = trigger;
      e.fixture->SetSensor(trigger);
    }
    if (refilter) e.fixture->Refilter();

    if (e.ownDynamic) {
      // Moved by the solver; the Transform wins only if someone moved it since the last step.
      const b2Vec2 bp = e.body->GetPosition();
      if (std::fabs(bp.x - target.x) > kPoseEpsilon || std::fabs(bp.y - target.y) > kPoseEpsilon)
        e.body->SetTransform(target, e.body->GetAngle());
      else if (shapeChanged)
        e.body->SetTransform(bp, e.body->GetAngle());
      const Vector3 v = e.rigidbody->velocity;
      e.body->SetLinearVelocity(b2Vec2(v.x, v.z));
      e.pos = e.body->GetPosition();
      return;
    }
    const b2Vec2 bp = e.body->GetPosition();
    const float angle = std::atan2(e.sinA, e.cosA);
    const b2Vec2 delta = target - bp;
    const bool turned = std::fabs(e.body->GetAngle() - angle) > 1e-4f;
    if (e.bodyKind == BodyKind::Static || turned || shapeChanged || delta.LengthSquared() > kTeleport * kTeleport) {
      // SetTransform also refreshes the broad-phase box after an in-place shape change.
      if (turned || shapeChanged || delta.LengthSquared() > kPoseEpsilon * kPoseEpsilon) e.body->SetTransform(target, angle);
      if (e.bodyKind != BodyKind::Static) e.body->SetLinearVelocity(b2Vec2(0, 0));
    } else {
      // Moved by velocity over the step: Box2D then stretches the broad-phase box along the
      // motion, and the tree is rebuilt every few steps instead of every step. The contact
      // is seen at the next step's collide, one step later than a teleport.
      e.body->SetLinearVelocity((1.0f / lastDt) * delta);
    }
    e.pos = target;
  }

  void SyncAll() {
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (entries[i].collider) Sync(entries[i], static_cast<int>(i));
  }

  void SyncPending() {
    if (pendingCount <= 0) return;
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (entries[i].collider && entries[i].dirty) Sync(entries[i], static_cast<int>(i));
  }

  void WriteBack() {
    for (Entry& e : entries) {
      if (!e.collider || !e.ownDynamic || !e.body) continue;
      const b2Vec2 p = e.body->GetPosition();
      Transform& t = e.collider->gameObject().transform();
      Vector3 wp = t.position();
      wp.x = p.x;
      wp.z = p.y;
      t.SetPosition(wp);
      const b2Vec2 v = e.body->GetLinearVelocity();
      e.rigidbody->velocity = {v.x, e.rigidbody->velocity.y, v.y};
      e.pos = p;
    }
  }

  bool TriggerVisible(const Entry& e, QueryTriggerInteraction q) const {
    if (!e.trigger) return true;
    if (q == QueryTriggerInteraction::UseGlobal) return Physics::queriesHitTriggers;
    return q == QueryTriggerInteraction::Collide;
  }

  /// Where the ray (origin o, unit direction d) first meets an entry's solid, within [0, best).
  bool Intersect(const Entry& e, Vector3 o, Vector3 d, float best, float& tHit, Vector3& normal) const {
    // Into the shape's frame on the plane: relative to its centre, unrotated.
    const float rx = o.x - e.pos.x, rz = o.z - e.pos.y;
    float lx = e.cosA * rx + e.sinA * rz - e.localCenter.x;
    float lz = -e.sinA * rx + e.cosA * rz - e.localCenter.y;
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
};

namespace {

struct RayCandidates : public b2RayCastCallback {
  std::vector<int>* out;
  float ReportFixture(b2Fixture* f, const b2Vec2&, const b2Vec2&, float) override {
    out->push_back(static_cast<int>(f->GetUserData().pointer));
    return 1;  // keep going: the nearest in 3D is decided afterwards
  }
};

struct AabbCandidates : public b2QueryCallback {
  std::vector<int>* out;
  bool ReportFixture(b2Fixture* f) override {
    out->push_back(static_cast<int>(f->GetUserData().pointer));
    return true;
  }
};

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

PhysicsWorld::PhysicsWorld(const PhysicsWorldDef& def) : impl_(std::make_unique<Impl>(def)) {
  // A new world starts from the project defaults; the scene sets its matrix when it builds.
  Physics::ResetLayerCollisions();
  Physics::queriesHitTriggers = true;
}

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
  m.DestroyBody(e);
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
  m.SyncAll();
  m.events.clear();
  m.world.Step(dt, 4, 2);
  m.WriteBack();
  m.lastEventCount = static_cast<int>(m.events.size());
}

void PhysicsWorld::OnAfterPhysicsStep() {
  Impl& m = *impl_;
  // A callback may start another step (it cannot, but may query): dispatch from a copy.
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
  float best = std::min(maxDistance, m.def.maxRayDistance);
  const float reach = best;
  int bestSlot = -1;
  Vector3 bestNormal{};

  auto visible = [&](const Entry& e) {
    return e.collider && ((layerMask >> (e.layer & 31)) & 1u) && e.layer >= 0 && e.layer < 32 &&
           m.TriggerVisible(e, triggers);
  };
  for (int slot : m.planes) {
    const Entry& e = m.entries[static_cast<std::size_t>(slot)];
    if (!visible(e) || std::fabs(d.y) < 1e-9f) continue;
    const float t = (e.yMin - origin.y) / d.y;
    if (t >= 0 && t < best) {
      best = t;
      bestSlot = slot;
      bestNormal = Vector3::up();
    }
  }

  m.candidates.clear();
  const b2Vec2 p1(origin.x, origin.z);
  const b2Vec2 p2(origin.x + d.x * reach, origin.z + d.z * reach);
  if (b2DistanceSquared(p1, p2) > 1e-8f) {
    RayCandidates rc;
    rc.out = &m.candidates;
    m.world.RayCast(&rc, p1, p2);
  }
  {
    // Footprints that contain the start: a 2D ray cast does not report those.
    AabbCandidates qc;
    qc.out = &m.candidates;
    b2AABB box;
    box.lowerBound = p1 - b2Vec2(0.01f, 0.01f);
    box.upperBound = p1 + b2Vec2(0.01f, 0.01f);
    m.world.QueryAABB(&qc, box);
  }
  for (int slot : m.candidates) {
    const Entry& e = m.entries[static_cast<std::size_t>(slot)];
    if (!visible(e)) continue;
    float t;
    Vector3 n;
    if (m.Intersect(e, origin, d, best, t, n)) {
      best = t;
      bestSlot = slot;
      bestNormal = n;
    }
  }
  if (bestSlot < 0) return false;
  hit.collider = m.entries[static_cast<std::size_t>(bestSlot)].collider;
  hit.distance = best;
  hit.point = origin + d * best;
  hit.normal = bestNormal;
  return true;
}

Vector3 PhysicsWorld::ResolveStaticOverlap(const Collider& self, Vector3 position, float radius, bool& pushed) {
  Impl& m = *impl_;
  m.SyncPending();
  pushed = false;
  const int layer = self.gameObject().layer();
  const Object* selfKey = &self.gameObject();
  if (self.registered() && self.slot_ >= 0) selfKey = m.entries[static_cast<std::size_t>(self.slot_)].key;
  b2Vec2 p(position.x, position.z);
  for (int pass = 0; pass < 4; ++pass) {
    m.candidates.clear();
    AabbCandidates qc;
    qc.out = &m.candidates;
    b2AABB box;
    box.lowerBound = p - b2Vec2(radius, radius);
    box.upperBound = p + b2Vec2(radius, radius);
    m.world.QueryAABB(&qc, box);
    bool any = false;
    for (int slot : m.candidates) {
      const Entry& e = m.entries[static_cast<std::size_t>(slot)];
      if (!e.collider || e.trigger || e.bodyKind != BodyKind::Static || e.key == selfKey) continue;
      if (e.group != 0 && e.group == self.collisionGroup) continue;
      if (!Physics::LayersCollide(layer, e.layer)) continue;
      // Into the shape's frame.
      const float rx = p.x - e.pos.x, rz = p.y - e.pos.y;
      const float lx = e.cosA * rx + e.sinA * rz - e.localCenter.x;
      const float lz = -e.sinA * rx + e.cosA * rz - e.localCenter.y;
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
        if (dist > 1e-6f) {
          nx = lx / dist;
          nz = lz / dist;
        } else {
          nx = 1;
          nz = 0;
        }
        depth = sum - dist;
      }
      // Back to world axes.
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

}  // namespace engine
