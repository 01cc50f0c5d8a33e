// Contacts, triggers, layers, ray casts and the character controller on tiny scenes stepped
// through the engine at the fixed step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/quaternion.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/circle_collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/plane_collider.h"
#include "engine/physics/rigidbody.h"
#include "support/test_sequence.h"

namespace engine {
namespace {

/// What a scan of every pair expects of the physics: each pair that touches now and did not at
/// the last scan is an enter for both sides.
struct EveryPairScan {
  explicit EveryPairScan(std::size_t n) : expected(n), before(n, std::vector<char>(n, 0)) {}
  /// Pair (i, j), i < j, of objects named `a` and `b`, touches `now`.
  void See(std::size_t i, std::size_t j, bool now, const std::string& a, const std::string& b) {
    char& was = before[i][j];
    if (now && !was) {
      expected[i].push_back(b);
      expected[j].push_back(a);
    }
    was = now;
  }
  /// Object `i` left the world: its touches begin afresh when it is back.
  void Forget(std::size_t i) {
    for (std::size_t j = 0; j < before.size(); ++j) before[std::min(i, j)][std::max(i, j)] = 0;
  }
  std::vector<std::vector<std::string>> expected;
  std::vector<std::vector<char>> before;
};

/// Writes down every contact callback its object receives.
class Recorder : public Component {
 public:
  std::vector<std::string> triggers;
  std::vector<std::string> collisions;
  void OnTriggerEnter(Collider& other) override { triggers.push_back(other.gameObject().name); }
  void OnCollisionEnter(Collision& c) override { collisions.push_back(c.gameObject().name); }
};

/// Deactivates its own object at its first trigger contact.
class DeactivateOnTrigger : public Component {
 public:
  int calls = 0;
  void OnTriggerEnter(Collider&) override {
    ++calls;
    gameObject().SetActive(false);
  }
};

/// Destroys the other object at every trigger contact.
class DestroyOther : public Component {
 public:
  int calls = 0;
  void OnTriggerEnter(Collider& other) override {
    ++calls;
    Destroy(other.gameObject());
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override { engine.AddModule(world); }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Frame(0.02f);
  }

  Object& Person(const std::string& name, Vector3 at, int layer = 0, bool trigger = true) {
    Object& o = engine.CreateObject(name);
    o.SetLayer(layer);
    o.transform().SetPosition(at);
    auto& c = o.AddComponent<CircleCollider>();
    c.radius = 0.4f;
    c.height = 1.8f;
    c.center = {0, 0.9f, 0};
    c.isTrigger = trigger;
    o.AddComponent<Rigidbody>();
    o.AddComponent<Recorder>();
    return o;
  }

  Object& Building(const std::string& name, Vector3 at, Vector3 size, bool trigger = false) {
    Object& o = engine.CreateObject(name);
    o.tag = "buildings";
    o.transform().SetPosition(at);
    auto& b = o.AddComponent<BoxCollider>();
    b.size = size;
    b.center = {0, size.y / 2, 0};
    b.isTrigger = trigger;
    o.AddComponent<Recorder>();
    return o;
  }

  static Recorder& Rec(Object& o) { return *o.GetComponent<Recorder>(); }
  // Built by appending: g++ 12 warns falsely (-Wrestrict) on "P" + std::to_string(i) in a loop.
  static std::string Numbered(int i) {
    std::string name = "P";
    name += std::to_string(i);
    return name;
  }

  Engine engine;
  PhysicsWorld world;
};

TEST_F(PhysicsTest, TriggerReportsAnOverlapOnceToBothSides) {
  Object& volume = Building("Volume", {0, 0, 0}, {4, 3, 4}, /*trigger=*/true);
  Object& person = Person("Walker", {-6, 0, 0}, 0, /*trigger=*/false);
  // Walk through the volume and out the other side, 0.2 m per step.
  for (int i = 0; i < 60; ++i) {
    person.transform().Translate({0.2f, 0, 0});
    Step();
  }
  EXPECT_EQ(Rec(volume).triggers, std::vector<std::string>{"Walker"});
  EXPECT_EQ(Rec(person).triggers, std::vector<std::string>{"Volume"});
  EXPECT_TRUE(Rec(person).collisions.empty());
  // Walking back in is a new overlap.
  for (int i = 0; i < 30; ++i) {
    person.transform().Translate({-0.2f, 0, 0});
    Step();
  }
  EXPECT_EQ(Rec(volume).triggers.size(), 2u);
}

TEST_F(PhysicsTest, SolidBodiesReportCollisionsNotTriggers) {
  Object& a = Person("A", {0, 0, 0}, 0, false);
  Object& b = Person("B", {3, 0, 0}, 0, false);
  Step();
  b.transform().SetPosition({0.5f, 0, 0});
  Step(3);
  EXPECT_EQ(Rec(a).collisions, std::vector<std::string>{"B"});
  EXPECT_EQ(Rec(b).collisions, std::vector<std::string>{"A"});
  EXPECT_TRUE(Rec(a).triggers.empty());
}

struct LayerCase {
  const char* name;
  int layerA, layerB;
  int ignoreA, ignoreB;  // pair to ignore, -1 for none
  int groupA, groupB;
  bool touch;
};

/// A case prints as its name, so that test lists name it rather than dump its bytes.
void PrintTo(const LayerCase& c, std::ostream* os) { *os << c.name; }

class PhysicsLayerTest : public PhysicsTest, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(PhysicsLayerTest, MatrixAndGroupsDecideWhoTouches) {
  const LayerCase& c = GetParam();
  if (c.ignoreA >= 0) Physics::IgnoreLayerCollision(c.ignoreA, c.ignoreB, true);
  Object& a = Person("A", {0, 0, 0}, c.layerA);
  Object& b = Person("B", {5, 0, 0}, c.layerB);
  a.GetComponent<CircleCollider>()->collisionGroup = c.groupA;
  b.GetComponent<CircleCollider>()->collisionGroup = c.groupB;
  Step();
  b.transform().SetPosition({0.3f, 0, 0});
  Step(3);
  EXPECT_EQ(Rec(a).triggers.size(), c.touch ? 1u : 0u);
  EXPECT_EQ(Rec(b).triggers.size(), c.touch ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, PhysicsLayerTest,
                         ::testing::Values(LayerCase{"defaults", 0, 0, -1, -1, 0, 0, true},
                                           LayerCase{"ignoredPair", 8, 9, 9, 8, 0, 0, false},
                                           LayerCase{"otherPairIgnored", 8, 9, 8, 10, 0, 0, true},
                                           LayerCase{"sameGroupLayer", 12, 12, 12, 12, 0, 0, false},
                                           LayerCase{"differentGroupLayers", 12, 13, 12, 12, 0, 0, true},
                                           LayerCase{"layer31", 31, 0, 31, 0, 0, 0, false},
                                           LayerCase{"sameCollisionGroup", 0, 0, -1, -1, 3, 3, false},
                                           LayerCase{"differentCollisionGroups", 0, 0, -1, -1, 3, 4, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ChangingLayerToAnIgnoredOneEndsTheContactAndReentryIsReported) {
  Physics::IgnoreLayerCollision(12, 12, true);
  Object& a = Person("A", {0, 0, 0}, 12);
  Object& b = Person("B", {0.3f, 0, 0}, 11);
  Step(2);
  ASSERT_EQ(Rec(a).triggers.size(), 1u);
  b.SetLayer(12);  // joins A's group: no more contact
  Step(2);
  b.SetLayer(11);  // and leaves it again while still overlapping
  Step(2);
  EXPECT_EQ(Rec(a).triggers.size(), 2u);
}

// A scanner stands alone (static) or rides a leader's body; on a body it starts as small as a
// person and grows far beyond, which moves it between the world's two ways of finding pairs.
class GrowingTriggerTest : public PhysicsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(GrowingTriggerTest, CatchesWhatItsNewSizeReaches) {
  Object& scanner = engine.CreateObject("Scanner");
  auto& volume = scanner.AddComponent<CircleCollider>();
  volume.isTrigger = true;
  volume.radius = 1;
  if (GetParam()) scanner.AddComponent<Rigidbody>();
  scanner.AddComponent<Recorder>();
  Person("Near", {0.5f, 0, 0});
  Person("Far", {3.5f, 0, 0});
  Step(2);
  EXPECT_EQ(Rec(scanner).triggers, std::vector<std::string>{"Near"});
  scanner.transform().SetLocalScale({2, 2, 2});
  Step();
  EXPECT_EQ(Rec(scanner).triggers, std::vector<std::string>{"Near"}) << "radius 2 does not reach 3.5";
  scanner.transform().SetLocalScale({4, 4, 4});
  Step();
  // Far is caught, and Near (inside all along) is not reported a second time.
  EXPECT_EQ(Rec(scanner).triggers, (std::vector<std::string>{"Near", "Far"}));
  scanner.transform().SetLocalScale({1, 1, 1});
  Step(2);
  EXPECT_EQ(Rec(scanner).triggers.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Scanner, GrowingTriggerTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("onABody") : std::string("alone"); });

TEST_F(PhysicsTest, AColliderInAFreedSlotBeginsAfresh) {
  Object& stayer = Person("Stayer", {0, 0, 0});
  Object& first = Person("First", {0.3f, 0, 0});
  Step(2);
  ASSERT_EQ(Rec(stayer).triggers, std::vector<std::string>{"First"});
  Destroy(first);
  Person("Second", {0.3f, 0, 0});  // takes the freed place, on the same spot, before the next step
  Step(2);
  EXPECT_EQ(Rec(stayer).triggers, (std::vector<std::string>{"First", "Second"}));
}

// A crowd of a few hundred, on the game's kind of matrix (each group ignores itself, leaders
// ignore leaders), milling about, some changing sides: every overlap that begins is reported
// exactly when a plain scan of all pairs says it begins.
TEST_F(PhysicsTest, CrowdBeginningsMatchAScanOfEveryPair) {
  constexpr int kPeople = 300, kSteps = 40;
  constexpr int kLeaderLayer = 19, kNeutral = 20, kFirstGroup = 9;
  for (int g = kFirstGroup; g < kFirstGroup + 4; ++g) Physics::IgnoreLayerCollision(g, g, true);
  Physics::IgnoreLayerCollision(kLeaderLayer, kLeaderLayer, true);
  Physics::IgnoreLayerCollision(kNeutral, kNeutral, true);
  TestSequence next(12345);
  const int layerChoices[] = {kNeutral, kFirstGroup, kFirstGroup + 1, kFirstGroup + 2, kFirstGroup + 3, kLeaderLayer};
  std::vector<Object*> people;
  std::vector<float> radius;
  for (int i = 0; i < kPeople; ++i) {
    // Packed into 24 x 24 m, so that many pairs straddle cells and share buckets.
    Object& o =
        Person(Numbered(i), {next() * 24 - 12, 0, next() * 24 - 12}, layerChoices[static_cast<int>(next() * 6) % 6]);
    const float r = i % 7 == 0 ? 0.9f : 0.4f;
    o.GetComponent<CircleCollider>()->radius = r;
    people.push_back(&o);
    radius.push_back(r);
  }
  EveryPairScan scan(kPeople);
  for (int step = 0; step < kSteps; ++step) {
    for (int i = 0; i < kPeople; ++i) {
      Transform& t = people[static_cast<std::size_t>(i)]->transform();
      t.Translate({(next() - 0.5f) * 0.6f, 0, (next() - 0.5f) * 0.6f});
      if (next() < 0.02f) people[static_cast<std::size_t>(i)]->SetLayer(layerChoices[static_cast<int>(next() * 6) % 6]);
    }
    for (int i = 0; i < kPeople; ++i)
      for (int j = i + 1; j < kPeople; ++j) {
        const Object& a = *people[static_cast<std::size_t>(i)];
        const Object& b = *people[static_cast<std::size_t>(j)];
        const Vector3 d = a.transform().position() - b.transform().position();
        const float r = radius[static_cast<std::size_t>(i)] + radius[static_cast<std::size_t>(j)];
        const bool now = Physics::LayersCollide(a.layer(), b.layer()) && d.x * d.x + d.z * d.z < r * r;
        scan.See(static_cast<std::size_t>(i), static_cast<std::size_t>(j), now, a.name, b.name);
      }
    world.OnPhysicsStep(0.02f);
    world.OnAfterPhysicsStep();
  }
  int reported = 0;
  for (int i = 0; i < kPeople; ++i) {
    std::vector<std::string> got = Rec(*people[static_cast<std::size_t>(i)]).triggers;
    std::vector<std::string>& want = scan.expected[static_cast<std::size_t>(i)];
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << people[static_cast<std::size_t>(i)]->name;
    reported += static_cast<int>(got.size());
  }
  EXPECT_GT(reported, 200) << "the crowd should meet often enough to prove something";
}

// The crowd among the trees' colliders, on the game's kind of matrix: leaders carrying scanner
// triggers (larger than the crowd's grid takes) that look only for people, buildings that only
// a player's leader touches, people that ignore both buildings and their own kind. Scanners
// outnumbered by the people search the crowd; the one player searches the buildings. Every
// overlap that begins is reported exactly when a plain scan of every pair says it begins.
TEST_F(PhysicsTest, ScannersAndBuildingsMeetTheCrowdExactlyWhenAScanSaysSo) {
  constexpr int kPeople = 400, kLeaders = 6, kBuildings = 12, kSteps = 40;
  constexpr int kPlayer = 7, kScanner = 8, kFirstGroup = 9, kLeader = 19, kNeutral = 20;
  Physics::IgnoreLayerCollision(kNeutral, kNeutral, true);
  Physics::IgnoreLayerCollision(kNeutral, 0, true);
  for (int g = kFirstGroup; g < kFirstGroup + 3; ++g) {
    Physics::IgnoreLayerCollision(g, g, true);
    Physics::IgnoreLayerCollision(g, 0, true);
  }
  for (int l = 0; l < Physics::kLayerCount; ++l)
    if (l != kNeutral && (l < kFirstGroup || l >= kFirstGroup + 3)) Physics::IgnoreLayerCollision(kScanner, l, true);
  Physics::IgnoreLayerCollision(kLeader, kLeader, true);
  Physics::IgnoreLayerCollision(kLeader, 0, true);
  TestSequence next(777);
  // What the scan knows of each collider: a circle (centre from its object) or a static box.
  struct Shape {
    Object* object;
    const Object* body;  // colliders of one body never touch
    float radius;        // 0 for a box
    Vector3 half;        // a box's half extents
    bool moving;
  };
  std::vector<Shape> shapes;
  std::vector<Object*> walkers;  // what moves: people, leaders (scanners ride them), the player
  for (int b = 0; b < kBuildings; ++b) {
    const Vector3 size{2 + next() * 6, 10, 2 + next() * 6};
    Object& o = Building("B" + std::to_string(b), {next() * 40 - 20, 0, next() * 40 - 20}, size);
    shapes.push_back({&o, &o, 0, size * 0.5f, false});
  }
  const int peopleLayers[] = {kNeutral, kFirstGroup, kFirstGroup + 1, kFirstGroup + 2};
  for (int i = 0; i < kPeople; ++i) {
    Object& o = Person(Numbered(i), {next() * 40 - 20, 0, next() * 40 - 20}, peopleLayers[i % 4]);
    o.GetComponent<CircleCollider>()->radius = 0.55f;
    shapes.push_back({&o, &o, 0.55f, {}, true});
    walkers.push_back(&o);
  }
  for (int k = 0; k < kLeaders; ++k) {
    Object& leader = Person("L" + std::to_string(k), {next() * 40 - 20, 0, next() * 40 - 20}, kLeader);
    leader.GetComponent<CircleCollider>()->radius = 0.8f;
    Object& scanner = engine.CreateObject("S" + std::to_string(k));
    scanner.transform().SetParent(&leader.transform());
    scanner.transform().SetLocalPosition({0, 0, 0});
    scanner.SetLayer(kScanner);
    auto& volume = scanner.AddComponent<CircleCollider>();
    volume.isTrigger = true;
    volume.radius = 2;
    scanner.AddComponent<Recorder>();
    shapes.push_back({&leader, &leader, 0.8f, {}, true});
    shapes.push_back({&scanner, &leader, 2, {}, true});
    walkers.push_back(&leader);
  }
  // The player runs straight into the first building.
  const Shape target = shapes.front();
  const Vector3 door = target.object->transform().position() + Vector3{target.half.x + 1.5f, 0, 0};
  Object& player = Person("Player", door, kPlayer, /*trigger=*/false);
  player.GetComponent<CircleCollider>()->radius = 0.8f;
  shapes.push_back({&player, &player, 0.8f, {}, true});

  auto overlap = [](const Shape& a, const Shape& b) {
    const Vector3 pa = a.object->transform().position(), pb = b.object->transform().position();
    const float dx = pa.x - pb.x, dz = pa.z - pb.z;
    if (a.radius > 0 && b.radius > 0) return dx * dx + dz * dz < (a.radius + b.radius) * (a.radius + b.radius);
    const Shape& box = a.radius > 0 ? b : a;
    const Shape& circle = a.radius > 0 ? a : b;
    const Vector3 c = circle.object->transform().position(), o = box.object->transform().position();
    const float ox = std::fabs(c.x - o.x) - box.half.x, oz = std::fabs(c.z - o.z) - box.half.z;
    const float ex = std::max(ox, 0.0f), ez = std::max(oz, 0.0f);
    return ex * ex + ez * ez < circle.radius * circle.radius;
  };
  const std::size_t n = shapes.size();
  EveryPairScan scan(n);
  for (int step = 0; step < kSteps; ++step) {
    for (Object* w : walkers) {
      w->transform().Translate({(next() - 0.5f) * 0.8f, 0, (next() - 0.5f) * 0.8f});
      if (w->layer() != kLeader && w->layer() != kPlayer && next() < 0.02f)
        w->SetLayer(peopleLayers[static_cast<int>(next() * 4) % 4]);
    }
    player.transform().Translate({-0.1f, 0, 0});
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = i + 1; j < n; ++j) {
        const Shape& a = shapes[i];
        const Shape& b = shapes[j];
        const bool now = a.body != b.body && (a.moving || b.moving) &&
                         Physics::LayersCollide(a.object->layer(), b.object->layer()) && overlap(a, b);
        scan.See(i, j, now, a.object->name, b.object->name);
      }
    world.OnPhysicsStep(0.02f);
    world.OnAfterPhysicsStep();
  }
  int scanned = 0, built = 0;
  for (std::size_t i = 0; i < n; ++i) {
    Recorder& r = Rec(*shapes[i].object);
    std::vector<std::string> got = r.triggers;
    got.insert(got.end(), r.collisions.begin(), r.collisions.end());
    std::vector<std::string>& want = scan.expected[i];
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << shapes[i].object->name;
    if (shapes[i].object->layer() == kScanner) scanned += static_cast<int>(got.size());
    if (shapes[i].radius == 0) built += static_cast<int>(got.size());
  }
  EXPECT_GT(scanned, 50) << "the scanners should catch enough people to prove something";
  EXPECT_GT(built, 0) << "the player should run into a building";
}

// Each way of finding pairs (two people in the grid, a person and a scanner-sized trigger from
// the trees, two scanner-sized triggers in the trees): a collider that stands still is reported
// the touch of one that comes to it, and a touch that ends while both stand still (they shrink,
// then grow again) begins again.
class StillTouchTest : public PhysicsTest, public ::testing::WithParamInterface<std::pair<float, float>> {};

TEST_P(StillTouchTest, TheStillSideIsToldAndATouchEndsWithoutAMove) {
  const auto [radiusA, radiusB] = GetParam();
  Object& a = Person("A", {0, 0, 0});
  Object& b = Person("B", {10, 0, 0});
  a.GetComponent<CircleCollider>()->radius = radiusA;
  b.GetComponent<CircleCollider>()->radius = radiusB;
  Step(2);
  const float close = (radiusA + radiusB) * 0.8f;
  b.transform().SetPosition({close, 0, 0});
  Step(2);
  EXPECT_EQ(Rec(a).triggers, std::vector<std::string>{"B"}) << "A stood still while B came to it";
  EXPECT_EQ(Rec(b).triggers, std::vector<std::string>{"A"});
  // Both stand still from here on; each shrinks within its own kind of size.
  auto shrunk = [](float r) { return r > 1 ? 1.2f : 0.1f; };
  a.GetComponent<CircleCollider>()->radius = shrunk(radiusA);
  b.GetComponent<CircleCollider>()->radius = shrunk(radiusB);
  Step(2);
  a.GetComponent<CircleCollider>()->radius = radiusA;
  b.GetComponent<CircleCollider>()->radius = radiusB;
  Step(2);
  EXPECT_EQ(Rec(a).triggers, (std::vector<std::string>{"B", "B"})) << "the touch ended and began again";
  EXPECT_EQ(Rec(b).triggers, (std::vector<std::string>{"A", "A"}));
  Step(3);
  EXPECT_EQ(Rec(a).triggers.size(), 2u) << "an unchanged touch is not reported again";
}

INSTANTIATE_TEST_SUITE_P(Ways, StillTouchTest,
                         ::testing::Values(std::pair{0.4f, 0.4f}, std::pair{0.4f, 2.0f}, std::pair{2.0f, 0.4f},
                                           std::pair{2.0f, 2.0f}),
                         [](const auto& info) {
                           auto size = [](float r) { return r > 1 ? std::string("Scanner") : std::string("Person"); };
                           return size(info.param.first) + "And" + size(info.param.second);
                         });

// A step reads again only what changed since the last one. A still scene for many steps, then
// one change (some of which no move of the collider's own Transform announces): the person
// beside the wall, standing still too, is told at once, and a ray finds the wall where it now is.
struct StillChange {
  const char* name;
  Vector3 size;  // the wall's at first
  void (*change)(Object& wall);
  friend void PrintTo(const StillChange& c, std::ostream* out) { *out << c.name; }
};

class StillChangeTest : public PhysicsTest, public ::testing::WithParamInterface<StillChange> {};

TEST_P(StillChangeTest, IsSeenAtTheNextStepAfterManyStillOnes) {
  Object& block = engine.CreateObject("Block");  // the wall's parent
  Object& wall = Building("Wall", {0, 0, 0}, GetParam().size);
  wall.transform().SetParent(&block.transform());
  Object& person = Person("Person", {3, 0, 0}, 0, /*trigger=*/false);
  // Beside the person, inside the wall's footprint after the change only.
  const Vector3 above{3.2f, 10, 0.45f};
  Step(50);
  ASSERT_TRUE(Rec(person).collisions.empty());
  RaycastHit hit;
  ASSERT_FALSE(Physics::Raycast(above, Vector3{0, -1, 0}, hit));
  GetParam().change(wall);
  Step();
  EXPECT_EQ(Rec(person).collisions, std::vector<std::string>{"Wall"});
  EXPECT_EQ(Rec(wall).collisions, std::vector<std::string>{"Person"});
  ASSERT_TRUE(Physics::Raycast(above, Vector3{0, -1, 0}, hit));
  EXPECT_EQ(&hit.collider->gameObject(), &wall);
  Step(5);
  EXPECT_EQ(Rec(person).collisions.size(), 1u) << "a touch that goes on is not reported again";
}

INSTANTIATE_TEST_SUITE_P(Changes, StillChangeTest,
                         ::testing::Values(StillChange{"Moved",
                                                       {2, 4, 2},
                                                       [](Object& w) {
                                                         w.transform().SetPosition({2.5f, 0, 0});
                                                       }},
                                           StillChange{"MovedByItsParent",
                                                       {2, 4, 2},
                                                       [](Object& w) {
                                                         w.transform().parent()->SetPosition({2.5f, 0, 0});
                                                       }},
                                           StillChange{"Turned",
                                                       {1, 4, 7},
                                                       [](Object& w) {
                                                         w.transform().SetRotation(Quaternion::Euler(0, 90, 0));
                                                       }},
                                           StillChange{"Resized",
                                                       {2, 4, 2},
                                                       [](Object& w) {
                                                         w.GetComponent<BoxCollider>()->size = {7, 4, 2};
                                                       }},
                                           StillChange{"Rescaled",
                                                       {2, 4, 2},
                                                       [](Object& w) {
                                                         w.transform().SetLocalScale({4, 1, 1});
                                                       }},
                                           StillChange{"RescaledByItsParent",
                                                       {2, 4, 2},
                                                       [](Object& w) {
                                                         w.transform().parent()->SetLocalScale({4, 1, 1});
                                                       }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ALayerOrGroupChangeAfterStillStepsIsRefilteredBothWays) {
  constexpr int kIgnoring = 5;
  Physics::IgnoreLayerCollision(kIgnoring, kIgnoring, true);
  Object& a = Person("A", {0, 0, 0}, kIgnoring);
  Object& b = Person("B", {0.5f, 0, 0}, kIgnoring);
  Step(40);
  ASSERT_TRUE(Rec(a).triggers.empty());
  b.SetLayer(0);  // now they may touch
  Step();
  EXPECT_EQ(Rec(a).triggers, std::vector<std::string>{"B"});
  Step(40);
  b.SetLayer(kIgnoring);  // the touch ends without a move
  Step(40);
  b.SetLayer(0);
  Step();
  EXPECT_EQ(Rec(b).triggers, (std::vector<std::string>{"A", "A"})) << "the touch ended and began again";
  Step(40);
  // One non-zero group: they may not touch; a different one: they touch again.
  a.GetComponent<CircleCollider>()->collisionGroup = 3;
  b.GetComponent<CircleCollider>()->collisionGroup = 3;
  Step(40);
  b.GetComponent<CircleCollider>()->collisionGroup = 4;
  Step();
  EXPECT_EQ(Rec(b).triggers, (std::vector<std::string>{"A", "A", "A"}));
}

// A person on the move is synced on a short path while only its pose changes. A change of its
// layer, group, trigger flag, shape or scale made on the way (none announced) must still be
// seen: walking up beside a still one, it meets it exactly as the change says, among a still
// crowd or alone.
struct WalkerChange {
  const char* name;
  void (*before)(Object& still, Object& walker);  // sets up the two apart
  void (*change)(Object& walker);                 // made while the walker is far away
  bool solid;                                     // the contact the two then report
  friend void PrintTo(const WalkerChange& c, std::ostream* out) { *out << c.name; }
};

constexpr int kSelfIgnoring = 5;

const WalkerChange kWalkerChanges[] = {
    {"LayerNowTouched",
     [](Object& s, Object& w) {
       Physics::IgnoreLayerCollision(kSelfIgnoring, kSelfIgnoring, true);
       s.SetLayer(kSelfIgnoring);
       w.SetLayer(kSelfIgnoring);
     },
     [](Object& w) { w.SetLayer(0); }, false},
    {"GroupNowOther",
     [](Object& s, Object& w) {
       s.GetComponent<CircleCollider>()->collisionGroup = 3;
       w.GetComponent<CircleCollider>()->collisionGroup = 3;
     },
     [](Object& w) { w.GetComponent<CircleCollider>()->collisionGroup = 4; }, false},
    {"TriggerNowSolid", [](Object& s, Object&) { s.GetComponent<CircleCollider>()->isTrigger = false; },
     [](Object& w) { w.GetComponent<CircleCollider>()->isTrigger = false; }, true},
    {"Grown", [](Object&, Object& w) { w.GetComponent<CircleCollider>()->radius = 0.2f; },
     [](Object& w) { w.GetComponent<CircleCollider>()->radius = 0.8f; }, false},
    {"Rescaled", [](Object&, Object& w) { w.GetComponent<CircleCollider>()->radius = 0.2f; },
     [](Object& w) {
       w.transform().SetLocalScale({4, 1, 4});
     },
     false},
    {"CentreMoved", [](Object&, Object& w) { w.GetComponent<CircleCollider>()->radius = 0.2f; },
     [](Object& w) {
       w.GetComponent<CircleCollider>()->center = {-0.6f, 0.9f, 0};
     },
     false},
};

class WalkerChangeTest : public PhysicsTest, public ::testing::WithParamInterface<std::tuple<WalkerChange, bool>> {};

TEST_P(WalkerChangeTest, IsSeenOnTheWay) {
  const auto& [c, crowd] = GetParam();
  if (crowd)  // still bystanders far away, so that a step tests only the pairs of who changed
    for (int i = 0; i < 12; ++i) Person(Numbered(i), {40.0f + static_cast<float>(i) * 3, 0, 0});
  Object& still = Person("Still", {0, 0, 0});
  Object& walker = Person("Walker", {3, 0, 0});
  walker.GetComponent<CircleCollider>()->radius = 0.7f;  // reaches the still one at 1 m
  c.before(still, walker);
  // From 3 m away to 1 m, then on the spot; every step moves it a little.
  for (int i = 0; i < 40; ++i) {
    walker.transform().SetPosition({std::max(1.0f, 3 - 0.1f * static_cast<float>(i)), 0, 0.001f * i});
    if (i == 8) {
      ASSERT_TRUE(Rec(still).triggers.empty() && Rec(still).collisions.empty());
      c.change(walker);
    }
    Step();
  }
  const std::vector<std::string> met{"Walker"};
  EXPECT_EQ(c.solid ? Rec(still).collisions : Rec(still).triggers, met);
  EXPECT_EQ(c.solid ? Rec(still).triggers : Rec(still).collisions, std::vector<std::string>{});
  EXPECT_EQ(c.solid ? Rec(walker).collisions : Rec(walker).triggers, std::vector<std::string>{"Still"});
}

INSTANTIATE_TEST_SUITE_P(Changes, WalkerChangeTest,
                         ::testing::Combine(::testing::ValuesIn(kWalkerChanges), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "InACrowd" : "Alone");
                         });

// A collider that comes between two steps, and that a ray cast (which brings the world up to
// date) sees before the next step, still begins its touches in that step, among a still crowd.
TEST_F(PhysicsTest, ANewcomerSeenByARayBeforeItsFirstStepBeginsItsTouches) {
  std::vector<Object*> crowd;
  for (int i = 0; i < 12; ++i) crowd.push_back(&Person(Numbered(i), {static_cast<float>(i) * 3, 0, 0}));
  Step(10);
  Object& newcomer = Person("Newcomer", {6.3f, 0, 0});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({6.3f, 10, 0}, Vector3{0, -1, 0}, hit));
  EXPECT_EQ(&hit.collider->gameObject(), &newcomer);
  Step();
  EXPECT_EQ(Rec(newcomer).triggers, std::vector<std::string>{"P2"});
  EXPECT_EQ(Rec(*crowd[2]).triggers, std::vector<std::string>{"Newcomer"});
}

// A still crowd where only a few move at a step, the others touching or not as they stood,
// with some changing sides, leaving and coming back where they stood, and trigger volumes that
// move now and then; at some steps everyone moves. Every overlap that begins is reported exactly
// when a plain scan of every pair says it begins.
TEST_F(PhysicsTest, AFewChangesInAStillCrowdBeginExactlyWhenAScanSaysSo) {
  constexpr int kPeople = 240, kVolumes = 4, kSteps = 120;
  constexpr int kNeutral = 20, kFirstGroup = 9;
  Physics::IgnoreLayerCollision(kNeutral, kNeutral, true);
  for (int g = kFirstGroup; g < kFirstGroup + 3; ++g) Physics::IgnoreLayerCollision(g, g, true);
  const int layers[] = {kNeutral, kFirstGroup, kFirstGroup + 1, kFirstGroup + 2};
  TestSequence next(4242);
  struct Shape {
    Object* object;
    float radius;  // 0 for a box
    Vector3 half;  // a box's half extents
  };
  std::vector<Shape> shapes;
  for (int v = 0; v < kVolumes; ++v) {
    const Vector3 size{1 + next() * 4, 3, 1 + next() * 4};
    Object& o = Building("V" + std::to_string(v), {next() * 20 - 10, 0, next() * 20 - 10}, size, /*trigger=*/true);
    shapes.push_back({&o, 0, size * 0.5f});
  }
  for (int i = 0; i < kPeople; ++i) {
    Object& o = Person(Numbered(i), {next() * 20 - 10, 0, next() * 20 - 10}, layers[i % 4]);
    const float r = i % 9 == 0 ? 0.9f : 0.4f;
    o.GetComponent<CircleCollider>()->radius = r;
    shapes.push_back({&o, r, {}});
  }
  auto overlap = [](const Shape& a, const Shape& b) {
    const Vector3 pa = a.object->transform().position(), pb = b.object->transform().position();
    const float dx = pb.x - pa.x, dz = pb.z - pa.z;
    if (a.radius > 0 && b.radius > 0) return dx * dx + dz * dz < (a.radius + b.radius) * (a.radius + b.radius);
    if (a.radius == 0 && b.radius == 0) return false;  // two static volumes never touch
    const Shape& box = a.radius > 0 ? b : a;
    const Shape& circle = a.radius > 0 ? a : b;
    const Vector3 c = circle.object->transform().position(), o = box.object->transform().position();
    const float ex = std::max(std::fabs(c.x - o.x) - box.half.x, 0.0f);
    const float ez = std::max(std::fabs(c.z - o.z) - box.half.z, 0.0f);
    return ex * ex + ez * ez < circle.radius * circle.radius;
  };
  const std::size_t n = shapes.size();
  EveryPairScan scan(n);
  std::vector<std::size_t> away;  // people who left, to come back where they stood
  for (int step = 0; step < kSteps; ++step) {
    auto person = [&] { return kVolumes + static_cast<std::size_t>(next() * kPeople) % kPeople; };
    if (step % 15 == 14) {
      for (std::size_t i = kVolumes; i < n; ++i)
        shapes[i].object->transform().Translate({(next() - 0.5f) * 0.5f, 0, (next() - 0.5f) * 0.5f});
    } else {
      const int movers = static_cast<int>(next() * 5);
      for (int k = 0; k < movers; ++k)
        shapes[person()].object->transform().Translate({(next() - 0.5f) * 1.5f, 0, (next() - 0.5f) * 1.5f});
    }
    if (next() < 0.3f) shapes[person()].object->SetLayer(layers[static_cast<int>(next() * 4) % 4]);
    if (next() < 0.2f) {
      const std::size_t i = person();
      if (shapes[i].object->activeSelf()) {
        shapes[i].object->SetActive(false);
        away.push_back(i);
      }
    }
    if (!away.empty() && next() < 0.25f) {
      // Back in the world afresh: its touches begin again, even when it left in this step.
      const std::size_t i = away.front();
      shapes[i].object->SetActive(true);
      away.erase(away.begin());
      scan.Forget(i);
    }
    if (step % 10 == 5) {
      const std::size_t v = static_cast<std::size_t>(next() * kVolumes) % kVolumes;
      shapes[v].object->transform().Translate({(next() - 0.5f) * 3, 0, (next() - 0.5f) * 3});
    }
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = i + 1; j < n; ++j) {
        const Shape& a = shapes[i];
        const Shape& b = shapes[j];
        const bool now = a.object->activeSelf() && b.object->activeSelf() &&
                         Physics::LayersCollide(a.object->layer(), b.object->layer()) && overlap(a, b);
        scan.See(i, j, now, a.object->name, b.object->name);
      }
    world.OnPhysicsStep(0.02f);
    world.OnAfterPhysicsStep();
  }
  int reported = 0, byVolumes = 0;
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<std::string> got = Rec(*shapes[i].object).triggers;
    std::vector<std::string>& want = scan.expected[i];
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << shapes[i].object->name;
    reported += static_cast<int>(got.size());
    if (i < kVolumes) byVolumes += static_cast<int>(got.size());
  }
  EXPECT_GT(reported, 200) << "the crowd should meet often enough to prove something";
  EXPECT_GT(byVolumes, 10) << "the volumes should catch people as they move";
}

TEST_F(PhysicsTest, CallbacksThatDeactivateOrDestroyDoNotBreakTheDispatch) {
  Object& volume = Building("Volume", {0, 0, 0}, {4, 3, 4}, true);
  auto& off = volume.AddComponent<DeactivateOnTrigger>();
  Object& killer = Person("Killer", {20, 0, 0});
  auto& destroyer = killer.AddComponent<DestroyOther>();
  for (int i = 0; i < 5; ++i) Person("P" + std::to_string(i), {static_cast<float>(i) * 0.3f - 0.6f, 0, 0.5f});
  Step();
  // All five began in one step; the volume switched itself off at the first.
  EXPECT_EQ(off.calls, 1);
  EXPECT_FALSE(volume.activeSelf());
  // The killer walks into the people and destroys each it touches; none is reported twice.
  killer.transform().SetPosition({0, 0, 0.5f});
  Step();
  EXPECT_GE(destroyer.calls, 1);
  EXPECT_LE(destroyer.calls, 5);
  Step(3);
  EXPECT_EQ(world.colliderCount(), 1 + 1 + 5 - destroyer.calls - 1);
}

TEST_F(PhysicsTest, RayReturnsTheFirstHitAndHonoursTheLayerMask) {
  Object& ground = engine.CreateObject("Ground");
  ground.AddComponent<PlaneCollider>();
  Object& building = Building("Tower", {0, 0, 10}, {4, 12, 4});
  Object& person = Person("Person", {0, 0, 5}, 8, /*trigger=*/false);
  Step();
  const Vector3 eye{0, 1, 0};
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(eye, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, person.GetComponent<CircleCollider>());
  EXPECT_NEAR(hit.distance, 4.6f, 1e-3f);
  // Layer 8 left out: the building behind the person is the first hit.
  ASSERT_TRUE(Physics::Raycast(eye, {0, 0, 1}, hit, Physics::kInfinity, ~(1u << 8)));
  EXPECT_EQ(hit.collider, building.GetComponent<BoxCollider>());
  EXPECT_NEAR(hit.distance, 8.0f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
  // Too short to reach anything.
  EXPECT_FALSE(Physics::Raycast(eye, {0, 0, 1}, hit, 4.0f));
  // Over the person's head (1.8 m) the building is first; over the roof (12 m) the ground is.
  ASSERT_TRUE(Physics::Raycast({0, 2.5f, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->gameObject().name, "Tower");
  // From above, inside the footprint, straight down: the roof.
  ASSERT_TRUE(Physics::Raycast({0.5f, 30, 10}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider->gameObject().name, "Tower");
  EXPECT_NEAR(hit.point.y, 12.0f, 1e-3f);
  // A camera above and behind, looking down past everything, reaches the ground.
  ASSERT_TRUE(Physics::Raycast({20, 10, 0}, Vector3{1, -1, 0}, hit));
  EXPECT_EQ(hit.collider, ground.GetComponent<PlaneCollider>());
  EXPECT_NEAR(hit.point.x, 30.0f, 1e-3f);
  EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {0, 0, -1}, hit, Physics::kInfinity, ~1u));
}

// Rays at head height through a crowd, in every direction and from inside and outside it: the
// nearest person is the one a plain test of every person finds.
TEST_F(PhysicsTest, RayAllListsEveryColliderOnTheRayOnceNearestFirst) {
  Object& ground = engine.CreateObject("Ground");
  ground.AddComponent<PlaneCollider>();
  Building("Far", {0, 0, 30}, {4, 12, 4});
  Building("Near", {0, 0, 10}, {4, 12, 4});
  Person("Person", {0, 0, 5}, 8, /*trigger=*/false);
  Building("Aside", {10, 0, 10}, {4, 12, 4});
  Step();
  std::vector<RaycastHit> hits;
  auto names = [&] {
    std::string s;
    for (const RaycastHit& h : hits) s += (s.empty() ? "" : " ") + h.collider->gameObject().name;
    return s;
  };
  EXPECT_EQ(Physics::RaycastAll({0, 1, 0}, {0, 0, 1}, hits), 3);
  EXPECT_EQ(names(), "Person Near Far");
  EXPECT_NEAR(hits[1].distance, 8.0f, 1e-3f);
  // Only as far as asked, only the layers asked, and the ground where the ray comes down.
  EXPECT_EQ(Physics::RaycastAll({0, 1, 0}, {0, 0, 1}, hits, 20.0f, ~(1u << 8)), 1);
  EXPECT_EQ(names(), "Near");
  Physics::RaycastAll({0, 6, 0}, {0, -0.3f, 1}, hits);
  EXPECT_EQ(names(), "Near Ground");
  EXPECT_EQ(Physics::RaycastAll({0, 1, 0}, {0, 0, 0}, hits), 0);
  // A single ray still finds the nearest afterwards.
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->gameObject().name, "Person");
}

TEST_F(PhysicsTest, RayThroughACrowdHitsTheNearestPerson) {
  TestSequence next(99);
  std::vector<Vector3> at;
  for (int i = 0; i < 200; ++i) {
    at.push_back({next() * 60 - 30, 0, next() * 60 - 30});
    Person(Numbered(i), at.back());
  }
  Step();
  int hits = 0;
  for (int r = 0; r < 60; ++r) {
    const Vector3 origin{next() * 100 - 50, 1, next() * 100 - 50};
    const float angle = next() * 6.2831853f;
    const Vector3 dir{std::cos(angle), r % 5 == 0 ? -0.01f : 0.0f, std::sin(angle)};
    const Vector3 unit = dir.normalized();
    float best = Physics::kInfinity;
    for (const Vector3& p : at) {
      // Side of the upright cylinder of radius 0.4 (the ray stays between its caps here).
      const float ox = origin.x - p.x, oz = origin.z - p.z;
      const float a = unit.x * unit.x + unit.z * unit.z, b = ox * unit.x + oz * unit.z;
      const float c = ox * ox + oz * oz - 0.16f, disc = b * b - a * c;
      if (c <= 0) best = 0;
      else if (disc >= 0 && (-b - std::sqrt(disc)) / a >= 0) best = std::min(best, (-b - std::sqrt(disc)) / a);
    }
    RaycastHit hit;
    const bool got = Physics::Raycast(origin, dir, hit, 200.0f);
    ASSERT_EQ(got, best < 200.0f) << "ray " << r;
    if (got) {
      EXPECT_NEAR(hit.distance, best, 1e-3f) << "ray " << r;
      ++hits;
    }
  }
  EXPECT_GT(hits, 10);
}

TEST_F(PhysicsTest, RaySeesTriggersOnlyWhenAsked) {
  Object& volume = Building("Volume", {0, 0, 5}, {2, 2, 2}, true);
  Building("Wall", {0, 0, 10}, {2, 2, 2});
  Step();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->gameObject().name, volume.name);
  ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit, Physics::kInfinity, Physics::kAllLayers,
                               QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider->gameObject().name, "Wall");
  Physics::SetQueriesHitTriggers(false);
  ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->gameObject().name, "Wall");
}

TEST_F(PhysicsTest, RayAgainstARotatedBuilding) {
  Object& b = Building("Diamond", {0, 0, 10}, {2, 2, 2});
  b.transform().SetRotation(Quaternion::Euler(0, 45, 0));
  Step();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 10.0f - std::sqrt(2.0f), 1e-3f);  // meets the corner
  EXPECT_FALSE(Physics::Raycast({1.5f, 1, 0}, {0, 0, 1}, hit));
}

// A building that only turns, in place, between steps: its footprint turns with it, for the
// people it reaches and for rays, each time it turns.
TEST_F(PhysicsTest, ABuildingTurnedInPlaceTouchesAndBlocksWithItsNewFootprint) {
  Object& wall = Building("Wall", {0, 0, 0}, {8, 2, 1}, /*trigger=*/true);
  Object& person = Person("Stander", {0, 0, 3});
  RaycastHit hit;
  Step(2);
  EXPECT_TRUE(Rec(person).triggers.empty());
  ASSERT_TRUE(Physics::Raycast({-10, 1, 0}, {1, 0, 0}, hit, Physics::kInfinity, Physics::kAllLayers,
                               QueryTriggerInteraction::Collide));
  EXPECT_NEAR(hit.distance, 6.0f, 1e-3f);
  for (int turn = 0; turn < 2; ++turn) {
    wall.transform().SetRotation(Quaternion::Euler(0, 90, 0));  // now 1 x 8, along z: reaches the stander
    Step(2);
    EXPECT_EQ(Rec(person).triggers.size(), static_cast<std::size_t>(turn + 1)) << "turn " << turn;
    ASSERT_TRUE(Physics::Raycast({-10, 1, 0}, {1, 0, 0}, hit, Physics::kInfinity, Physics::kAllLayers,
                                 QueryTriggerInteraction::Collide));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    wall.transform().SetRotation(Quaternion::identity());  // and back
    Step(2);
    ASSERT_TRUE(Physics::Raycast({-10, 1, 0}, {1, 0, 0}, hit, Physics::kInfinity, Physics::kAllLayers,
                                 QueryTriggerInteraction::Collide));
    EXPECT_NEAR(hit.distance, 6.0f, 1e-3f);
  }
  EXPECT_EQ(Rec(wall).triggers, (std::vector<std::string>{"Stander", "Stander"}));
}

TEST_F(PhysicsTest, CharacterControllerSlidesAlongAWallAndNeverEntersIt) {
  Building("Wall", {0, 0, 5}, {20, 4, 2});  // x -10..10, z 4..6
  Object& player = engine.CreateObject("Player");
  auto& cc = player.AddComponent<CharacterController>();
  cc.radius = 0.5f;
  Step();
  // Run diagonally into the wall: it stops at the face and keeps sliding along x.
  bool touched = false;
  auto gap = [&] {  // distance from the controller's centre to the wall's footprint
    const Vector3 p = player.transform().position();
    const float dx = std::max(std::fabs(p.x) - 10.0f, 0.0f);
    const float dz = std::max(std::max(4.0f - p.z, p.z - 6.0f), 0.0f);
    return std::sqrt(dx * dx + dz * dz);
  };
  for (int i = 0; i < 40; ++i) {
    const std::uint32_t flags = cc.Move(Vector3{1, 0, 1}.normalized() * 0.3f);
    touched = touched || (flags & CharacterController::Sides);
    ASSERT_GE(gap(), 0.5f - 1e-3f) << "entered the wall at step " << i;
    Step();
  }
  EXPECT_TRUE(touched);
  EXPECT_NEAR(player.transform().position().z, 3.5f, 1e-2f);
  EXPECT_GT(player.transform().position().x, 7.0f) << "slid along the wall";
  // Past the end it rounds the corner and never cuts into it.
  for (int i = 0; i < 40; ++i) {
    cc.Move(Vector3{0.2f, 0, 1}.normalized() * 0.3f);
    ASSERT_GE(gap(), 0.5f - 1e-3f) << "cut the corner at step " << i;
  }
  EXPECT_GT(player.transform().position().z, 6.0f);
  // One huge move straight through the wall stops in front of it.
  player.transform().SetPosition({0, 0, 0});
  cc.Move({0, 0, 50});
  EXPECT_LT(player.transform().position().z, 3.5f + 1e-3f);
}

TEST_F(PhysicsTest, CharacterControllerLooksAheadForWhatWouldStopItWithoutMoving) {
  Building("Wall", {0, 0, 5}, {20, 4, 2});  // face at z = 4
  Building("Gate", {20, 0, 5}, {20, 4, 2}, /*trigger=*/true);
  Person("Bystander", {0, 0, 2}, 0, /*trigger=*/false);  // a moving body: never in the way
  Object& player = engine.CreateObject("Player");
  auto& cc = player.AddComponent<CharacterController>();
  cc.radius = 0.5f;
  player.transform().SetPosition({0, 0, 3});  // a metre from the face: half a metre of room
  Step();
  struct Case {
    Vector3 from, move;
    bool blocked;
  };
  for (const Case& c : {Case{{0, 0, 3}, {0, 0, 0.4f}, false}, Case{{0, 0, 3}, {0, 0, 0.6f}, true},
                        Case{{0, 0, 3}, {5, 0, 0.4f}, false}, Case{{0, 0, 3}, {0, 0, -1}, false},
                        Case{{-11, 0, 3}, {0, 0, 0.6f}, false}, Case{{20, 0, 3}, {0, 0, 3}, false}}) {
    player.transform().SetPosition(c.from);
    EXPECT_EQ(cc.WouldBeBlocked(c.move), c.blocked) << "from x " << c.from.x << " by " << c.move.x << ", " << c.move.z;
    EXPECT_EQ(player.transform().position(), c.from) << "a look ahead moves nothing";
  }
}

TEST_F(PhysicsTest, CharacterControllerIgnoresTriggersAndMovingBodies) {
  Building("Gate", {0, 0, 5}, {20, 4, 2}, /*trigger=*/true);
  Person("Bystander", {0, 0, 2}, 0, /*trigger=*/false);
  Object& player = engine.CreateObject("Player");
  auto& cc = player.AddComponent<CharacterController>();
  Step();
  cc.Move({0, 0, 10});
  EXPECT_NEAR(player.transform().position().z, 10.0f, 1e-4f);
}

TEST_F(PhysicsTest, CharacterControllerReportsThePeopleItRunsInto) {
  Object& player = engine.CreateObject("Player");
  player.SetLayer(7);
  auto& cc = player.AddComponent<CharacterController>();
  player.AddComponent<Recorder>();
  Object& standing = Person("Standing", {0, 0, 3}, 20);
  Object& walking = Person("Walking", {-5, 0, 6}, 20);
  Step();
  for (int i = 0; i < 30; ++i) {
    cc.Move({0, 0, 0.2f});
    walking.transform().Translate({0.2f, 0, 0});
    Step();
  }
  EXPECT_EQ(Rec(player).triggers, (std::vector<std::string>{"Standing", "Walking"}));
  EXPECT_EQ(Rec(standing).triggers, std::vector<std::string>{"Player"});
  EXPECT_EQ(Rec(walking).triggers, std::vector<std::string>{"Player"});
}

TEST_F(PhysicsTest, DynamicBodyIsStoppedByABuildingAndWritesItsPoseBack) {
  Building("Wall", {0, 0, 5}, {20, 4, 2});
  Object& ball = engine.CreateObject("Ball");
  auto& c = ball.AddComponent<CircleCollider>();
  c.radius = 0.5f;
  auto& rb = ball.AddComponent<Rigidbody>();
  rb.isKinematic = false;
  for (int i = 0; i < 100; ++i) {
    rb.velocity = {0, 0, 5};
    Step();
  }
  EXPECT_GT(ball.transform().position().z, 3.0f);
  EXPECT_LT(ball.transform().position().z, 3.6f);
}

TEST_F(PhysicsTest, BadInputIsLoggedAndSafe) {
  ScopedLogCapture log;
  Physics::IgnoreLayerCollision(40, 2, true);
  EXPECT_EQ(log.lines().size(), 1u);
  Object& flat = Building("Flat", {0, 0, 0}, {0, 0, 0});
  Step();
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({0, 1, -5}, {0, 0, 0}, hit));
  EXPECT_TRUE(flat.GetComponent<BoxCollider>()->registered());
}

}  // namespace
}  // namespace engine
