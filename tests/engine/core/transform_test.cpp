/*
 * Checks rotations, parent and child transforms, and the world poses and versions that transforms
 * keep between reads. Hand-worked cases come first: +z is forward, and a parent scales, then
 * turns, then shifts its child. The cache tests change poses and compare what is read back with
 * Composed, which climbs the parents and works everything out again. The version tests look only
 * at whether a version differs after a change, not by how much. Steps within a test build on the
 * poses left by earlier ones.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <random>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/quaternion.h"
#include "engine/core/vector.h"

using engine::Quaternion;
using engine::Vector3;

namespace {
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Rotations, LookRotationFacesTheDirectionAndEulerRoundTrips) {
  // The directions differ in length, so the result is compared with the unit vector. None is
  // straight up or down, where a direction alone leaves the turn about it open.
  const Vector3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 0, 1}, {-3, 2, 5}};
  for (Vector3 d : dirs) ExpectNear(Quaternion::LookRotation(d) * Vector3::forward(), d.normalized());
  EXPECT_EQ(Quaternion::LookRotation({0, 0, 0}), Quaternion::identity());

  const Vector3 eulers[] = {{10, 20, 30}, {0, 270, 0}, {45, 0, 300}};
  for (Vector3 e : eulers) {
    const Quaternion q = Quaternion::Euler(e);
    // Several angle triples can give one rotation, so the rotations are compared by the angle
    // between them, not the triples.
    EXPECT_LT(Quaternion::Angle(q, Quaternion::Euler(q.eulerAngles())), 0.05f);
  }
  // A yaw of 90 degrees turns forward (+z) to the right (+x).
  ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward(), {1, 0, 0});
}

TEST(Rotations, RotateTowardsStepsAtMostTheGivenAngleAndLerpStaysUnit) {
  const Quaternion a = Quaternion::identity();
  const Quaternion b = Quaternion::Euler(0, 120, 0);
  // The whole way is 120 degrees. A step of 30 ends 30 from the start; one of 500 must land on b,
  // not beyond it.
  EXPECT_NEAR(Quaternion::Angle(a, Quaternion::RotateTowards(a, b, 30)), 30, 0.01f);
  EXPECT_EQ(Quaternion::RotateTowards(a, b, 500), b);
  const Quaternion half = Quaternion::Lerp(a, b, 0.5f);
  // Mixing component by component shortens a quaternion: halfway through this 120 degree turn the
  // plain mean has length about 0.87. It has to be brought back to 1.
  EXPECT_NEAR(Quaternion::Dot(half, half), 1.0f, 1e-5f);
  EXPECT_NEAR(Quaternion::Angle(a, half), 60, 0.5f);
  EXPECT_EQ(Quaternion::Lerp(a, b, 7), Quaternion::Lerp(a, b, 1)) << "the factor is clamped";
}

TEST(Transforms, ChildrenFollowTheirParentAndReparentingKeepsTheWorldPose) {
  engine::Engine e;
  auto& parent = e.CreateObject("parent").transform();
  auto& child = e.CreateObject("child", &parent).transform();
  child.SetLocalPosition({0, 0, 2});
  parent.SetPosition({10, 0, 0});
  parent.SetRotation(Quaternion::Euler(0, 90, 0));
  parent.SetLocalScale({2, 2, 2});
  // The child's offset of 2 is doubled to 4, turned from +z to +x and added to the parent's x: 10
  // + 4 = 14. InverseTransformPoint goes back: 14 - 10 = 4, turned to +z, halved to 2.
  ExpectNear(child.position(), {14, 0, 0});
  ExpectNear(child.forward(), {1, 0, 0});
  ExpectNear(parent.InverseTransformPoint(child.position()), {0, 0, 2});

  child.SetParent(nullptr);
  // Detaching has to rewrite the local values: with its old local (0, 0, 2) the child would jump
  // to that place in the world.
  ExpectNear(child.position(), {14, 0, 0});
  ExpectNear(child.forward(), {1, 0, 0});
  EXPECT_EQ(parent.childCount(), 0);
  parent.SetParent(&child);
  child.SetParent(&parent);  // a cycle is refused
  EXPECT_EQ(child.parent(), nullptr);
}

TEST(Transforms, AThreeLevelChainComposesPositionRotationAndScale) {
  engine::Engine e;
  auto& top = e.CreateObject("top").transform();
  auto& middle = e.CreateObject("middle", &top).transform();
  auto& leaf = e.CreateObject("leaf", &middle).transform();
  top.SetPosition({10, 0, 0});
  top.SetRotation(Quaternion::Euler(0, 90, 0));
  top.SetLocalScale({2, 2, 2});
  middle.SetLocalPosition({0, 0, 1});
  middle.SetLocalRotation(Quaternion::Euler(0, 90, 0));
  middle.SetLocalScale({1, 3, 1});
  leaf.SetLocalPosition({0, 0, 1});
  // The middle lies 1 * 2 along +x from 10, so at 12. Its world yaw is 90 + 90 = 180, which turns
  // the leaf's +z to -z, and its world z scale is 2, so the leaf lies at z -2.
  ExpectNear(middle.position(), {12, 0, 0});
  ExpectNear(leaf.position(), {12, 0, -2});
  ExpectNear(leaf.forward(), {0, 0, -1});
  ExpectNear(leaf.lossyScale(), {2, 6, 2});
  const engine::Transform::Pose pose = leaf.worldPose();
  ExpectNear(pose.position, leaf.position());
  ExpectNear(pose.rotation * Vector3::forward(), leaf.forward());
  ExpectNear(pose.scale, {2, 6, 2});
  ExpectNear(middle.InverseTransformPoint(leaf.position()), {0, 0, 1});
  // A world position is taken back through the parents: -4 from the middle, turned by 180 degrees
  // to +4, divided by the scale of 2, gives a local z of 2.
  leaf.SetPosition({12, 0, -4});
  ExpectNear(leaf.localPosition(), {0, 0, 2});
}

namespace {

// The world pose composed afresh up the parents, with no kept state: what a kept pose must
// always equal (as floats compare: a zero's sign aside).
engine::Transform::Pose Composed(const engine::Transform& t) {
  if (!t.parent()) return {t.localPosition(), t.localRotation(), t.localScale()};
  const engine::Transform::Pose up = Composed(*t.parent());
  // The order counts: the parent's scale stretches the offset before its rotation turns it, and
  // the parent's rotation stands on the left. Scales multiply axis by axis, without regard to
  // rotation.
  return {up.position + up.rotation * Vector3::Scale(up.scale, t.localPosition()), up.rotation * t.localRotation(),
          Vector3::Scale(up.scale, t.localScale())};
}

// Compares with no tolerance, so the kept pose has to come from the same float steps as Composed:
// a formula equal on paper may differ in the last bit.
void ExpectKeptPoseIsCurrent(const engine::Transform& t, int step) {
  const engine::Transform::Pose want = Composed(t);
  EXPECT_EQ(t.position(), want.position) << t.gameObject().name << " after step " << step;
  EXPECT_EQ(t.rotation(), want.rotation) << t.gameObject().name << " after step " << step;
  EXPECT_EQ(t.lossyScale(), want.scale) << t.gameObject().name << " after step " << step;
}

}  // namespace

TEST(TransformCache, EveryChangeAnywhereAboveReachesTheKeptWorldPose) {
  // A small forest changed at random: each change is followed by reading a few poses, so that
  // kept poses are warm when the next change comes, and every pose is checked against one
  // composed afresh.
  engine::Engine e;
  std::vector<engine::Transform*> nodes;
  const char* names[] = {"a", "a.b", "a.c", "a.c.d", "e", "e.f", "e.g", "e.g.h"};
  // The index of each node's parent, -1 for a root. A parent must come before its children,
  // because the loop looks it up in nodes while still filling it.
  const int parents[] = {-1, 0, 0, 2, -1, 4, 4, 6};
  for (int i = 0; i < 8; ++i) {
    engine::Transform* parent = parents[i] < 0 ? nullptr : nodes[static_cast<std::size_t>(parents[i])];
    nodes.push_back(&e.CreateObject(names[i], parent).transform());
  }
  std::mt19937 rng(11);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  // Gives -10 to 10 in steps of 0.01; times 18, that is -180 to 180 degrees.
  auto any = [&] { return static_cast<float>(pick(2001) - 1000) / 100.0f; };
  auto node = [&]() -> engine::Transform& { return *nodes[static_cast<std::size_t>(pick(8))]; };
  for (int step = 0; step < 600; ++step) {
    engine::Transform& t = node();
    switch (pick(9)) {
      case 0: t.SetLocalPosition({any(), any(), any()}); break;
      case 1: t.SetLocalRotation(Quaternion::Euler(any() * 18, any() * 18, any() * 18)); break;
      // Each factor stays between 1 and 2, so no scale reaches zero and a world position can be
      // divided back into a local one.
      case 2: t.SetLocalScale({1 + pick(3) * 0.5f, 1 + pick(3) * 0.25f, 2 - pick(2) * 0.5f}); break;
      case 3: t.SetPosition({any(), any(), any()}); break;
      case 4: t.SetPositionAndRotation({any(), 0, any()}, Quaternion::Euler(0, any() * 18, 0)); break;
      case 5: t.Translate({any(), 0, any()}); break;
      case 6: t.LookAt({any(), any(), any()}); break;
      // One time in four the node is detached. Otherwise the new parent is any of the eight, so it
      // may be the node itself or one below it, which would make a cycle.
      case 7: t.SetParent(pick(4) == 0 ? nullptr : &node(), pick(2) == 0); break;
      default: t.Rotate({0, any() * 9, 0}); break;
    }
    // With only two draws a step, other nodes may gather several changes before they are read.
    for (int k = 0; k < 2; ++k) ExpectKeptPoseIsCurrent(node(), step);
    if (step % 25 == 0)
      for (const engine::Transform* n : nodes) ExpectKeptPoseIsCurrent(*n, step);
    // Stops at the first bad step, as one stale pose could fail many later ones too.
    if (HasFailure()) return;
  }
}

TEST(TransformCache, AChildOnItsParentsOriginFollowsItAndLeavesItForAnyLocalChange) {
  // A figure's body sits on the person at no offset: its pose is the person's, until any one
  // part of its own local pose moves away from nothing (and comes back).
  engine::Engine e;
  auto& person = e.CreateObject("person").transform();
  auto& body = e.CreateObject("body", &person).transform();
  auto& hand = e.CreateObject("hand", &body).transform();
  hand.SetLocalPosition({0.5f, 1, 0});
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  // The changes add up in order. Each change to the body is undone before the next kind, so only
  // one part of its local pose is off at a time.
  const Change changes[] = {
      {"the person moved",
       [&] {
         person.SetPosition({3, 0, -2});
       }},
      {"the person turned", [&] { person.SetRotation(Quaternion::Euler(0, 70, 0)); }},
      {"the person grew",
       [&] {
         person.SetLocalScale({2, 2, 2});
       }},
      {"the body moved off",
       [&] {
         body.SetLocalPosition({0, 0.25f, 0});
       }},
      {"the body moved back", [&] { body.SetLocalPosition({}); }},
      {"the body turned", [&] { body.SetLocalRotation(Quaternion::Euler(10, 0, 0)); }},
      {"the body turned back", [&] { body.SetLocalRotation(Quaternion::identity()); }},
      {"the body grew",
       [&] {
         body.SetLocalScale({1, 3, 1});
       }},
      {"the body shrank back", [&] { body.SetLocalScale(Vector3::one()); }},
      {"the person moved and turned",
       [&] {
         person.SetPositionAndRotation({-5, 1, 4}, Quaternion::Euler(0, -30, 0));
       }},
  };
  for (int step = 0; step < static_cast<int>(std::size(changes)); ++step) {
    changes[step].apply();
    SCOPED_TRACE(changes[step].what);
    ExpectKeptPoseIsCurrent(body, step);
    ExpectKeptPoseIsCurrent(hand, step);
  }
  // Sitting on the origin, the body reads the person's pose as it is.
  EXPECT_EQ(body.position(), person.position());
  EXPECT_EQ(body.rotation(), person.rotation());
  EXPECT_EQ(body.lossyScale(), person.lossyScale());
}

TEST(TransformCache, TheWorldVersionMovesWithTheTransformAndWhatIsAboveItOnly) {
  engine::Engine e;
  auto& root = e.CreateObject("root").transform();
  auto& body = e.CreateObject("body", &root).transform();
  auto& hat = e.CreateObject("hat", &body).transform();
  auto& sibling = e.CreateObject("sibling", &root).transform();
  auto& stranger = e.CreateObject("stranger").transform();
  const engine::Transform* all[] = {&root, &body, &hat, &sibling, &stranger};
  auto versions = [&] {
    std::vector<std::uint64_t> v;
    for (const engine::Transform* t : all) {
      (void)t->position();  // what a renderer does before keeping its bounds
      v.push_back(t->worldVersion());
    }
    return v;
  };
  struct Case {
    const char* change;
    std::function<void()> apply;
    std::vector<bool> moved;  // root, body, hat, sibling, stranger
  };
  const Case cases[] = {
      {"nothing", [] {}, {false, false, false, false, false}},
      {"the root moves",
       [&] {
         root.SetPosition({3, 0, 1});
       },
       {true, true, true, true, false}},
      {"the root turns", [&] { root.SetRotation(Quaternion::Euler(0, 40, 0)); }, {true, true, true, true, false}},
      {"the root grows",
       [&] {
         root.SetLocalScale({2, 2, 2});
       },
       {true, true, true, true, false}},
      {"the body moves and turns",
       [&] {
         body.SetPositionAndRotation({1, 2, 3}, Quaternion::Euler(0, 10, 0));
       },
       {false, true, true, false, false}},
      {"the hat grows",
       [&] {
         hat.SetLocalScale({1, 3, 1});
       },
       {false, false, true, false, false}},
      {"the hat moves to the sibling", [&] { hat.SetParent(&sibling); }, {false, false, true, false, false}},
      {"the sibling turns, with the hat on it",
       [&] {
         // The hat now hangs from the sibling: it follows its new parent here, and must no longer
         // follow the body in the next case.
         sibling.Rotate({0, 30, 0});
       },
       {false, false, true, true, false}},
      {"the body moves without the hat",
       [&] {
         body.Translate({0, 0, 5});
       },
       {false, true, false, false, false}},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint64_t> before = versions();
    c.apply();
    // Several changes before anyone reads count as one; the version still differs.
    if (c.moved[0]) root.Translate({0, 0, 0});
    const std::vector<std::uint64_t> after = versions();
    // Checked both ways: a version that fails to move would leave a reader with stale bounds, and
    // one that moves for nothing would cost it needless work.
    for (std::size_t i = 0; i < before.size(); ++i)
      EXPECT_EQ(after[i] != before[i], c.moved[i]) << c.change << ": " << all[i]->gameObject().name;
  }
}

TEST(TransformCache, SettingWhatATransformHoldsKeepsItsVersionAndAnyOtherValueMovesIt) {
  // A still crowd sets its pose every frame: only a real change may cost the world pose and
  // what is kept on it (a renderer's bounds). A zero's sign is a change: a reader may see it.
  engine::Engine e;
  auto& root = e.CreateObject("root").transform();
  auto& body = e.CreateObject("body", &root).transform();
  root.SetPosition({2, 0, -3});
  root.SetRotation({0, 1, 0, 0});  // a half turn, unit to the last bit
  body.SetLocalPosition({0, 1, 0});
  body.SetLocalScale({1.25f, 1.25f, 1.25f});
  struct Case {
    const char* change;
    std::function<void()> apply;
    bool moves;
  };
  // The first four cases set what is already held and so leave the starting pose as it is; the
  // last four each change it.
  const Case cases[] = {
      {"the root set where it stands",
       [&] {
         root.SetPosition({2, 0, -3});
       },
       false},
      {"the root turned as it faces",
       [&] {
         root.SetRotation({0, 1, 0, 0});
       },
       false},
      {"the root set to its own pose", [&] { root.SetPositionAndRotation(root.position(), root.rotation()); }, false},
      {"the body set to its own local place and size",
       [&] {
         body.SetLocalPosition({0, 1, 0});
         body.SetLocalScale({1.25f, 1.25f, 1.25f});
       },
       false},
      {"the root moved a little",
       [&] {
         root.SetPosition({2, 0, -3.001f});
       },
       true},
      {"the root turned a little", [&] { root.SetRotation(Quaternion::Euler(0, 179, 0)); }, true},
      {"the body grown a little",
       [&] {
         body.SetLocalScale({1.25f, 1.3f, 1.25f});
       },
       true},
      {"the body's zero x given a sign",
       [&] {
         // -0.0f == 0.0f is true, so a plain comparison would take this for no change.
         body.SetLocalPosition({-0.0f, 1, 0});
       },
       true},
  };
  for (const Case& c : cases) {
    const std::uint64_t rootBefore = root.worldVersion(), bodyBefore = body.worldVersion();
    c.apply();
    // Either version may be the one to move: a change to the root reaches the body, but one to the
    // body leaves the root's version alone.
    EXPECT_EQ(root.worldVersion() != rootBefore || body.worldVersion() != bodyBefore, c.moves) << c.change;
    // Whatever was skipped, the kept pose is the one composed afresh.
    ExpectNear(body.position(), root.position() + root.rotation() * body.localPosition());
  }
}

TEST(TransformCache, DestroyedChildrenAndFormerParentsLeaveNothingBehind) {
  // Under the address sanitizer, a pose kept from or passed to a destroyed transform shows here.
  engine::Engine e;
  auto& a = e.CreateObject("a").transform();
  auto& b = e.CreateObject("b").transform();
  auto& kept = e.CreateObject("kept", &a).transform();
  auto& doomed = e.CreateObject("doomed", &a).transform();
  kept.SetLocalPosition({0, 0, 1});
  (void)doomed.position();
  // The doomed child has been read, so it goes with a pose already kept. The parent's move then
  // has to reach kept without touching it.
  e.Destroy(doomed.gameObject());
  a.SetPosition({5, 0, 0});
  ExpectNear(kept.position(), {5, 0, 1});

  // Done before a is destroyed, so that kept no longer hangs from it. The world place (5, 0, 1) is
  // held while b is at the origin; raising b by 7 then gives (5, 7, 1).
  kept.SetParent(&b);
  e.Destroy(a.gameObject());
  b.SetPosition({0, 7, 0});
  ExpectNear(kept.position(), {5, 7, 1});
  ExpectKeptPoseIsCurrent(kept, 0);
}
