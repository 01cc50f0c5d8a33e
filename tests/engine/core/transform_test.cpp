#include <gtest/gtest.h>

#include "engine/core/engine.h"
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
  const Vector3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 0, 1}, {-3, 2, 5}};
  for (Vector3 d : dirs) ExpectNear(Quaternion::LookRotation(d) * Vector3::forward(), d.normalized());
  EXPECT_EQ(Quaternion::LookRotation({0, 0, 0}), Quaternion::identity());

  const Vector3 eulers[] = {{10, 20, 30}, {0, 270, 0}, {45, 0, 300}};
  for (Vector3 e : eulers) {
    const Quaternion q = Quaternion::Euler(e);
    EXPECT_LT(Quaternion::Angle(q, Quaternion::Euler(q.eulerAngles())), 0.05f);
  }
  // A yaw of 90 degrees turns forward (+z) to the right (+x).
  ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward(), {1, 0, 0});
}

TEST(Rotations, RotateTowardsStepsAtMostTheGivenAngleAndLerpStaysUnit) {
  const Quaternion a = Quaternion::identity();
  const Quaternion b = Quaternion::Euler(0, 120, 0);
  EXPECT_NEAR(Quaternion::Angle(a, Quaternion::RotateTowards(a, b, 30)), 30, 0.01f);
  EXPECT_EQ(Quaternion::RotateTowards(a, b, 500), b);
  const Quaternion half = Quaternion::Lerp(a, b, 0.5f);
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
  ExpectNear(child.position(), {14, 0, 0});
  ExpectNear(child.forward(), {1, 0, 0});
  ExpectNear(parent.InverseTransformPoint(child.position()), {0, 0, 2});

  child.SetParent(nullptr);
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
  ExpectNear(middle.position(), {12, 0, 0});
  ExpectNear(leaf.position(), {12, 0, -2});
  ExpectNear(leaf.forward(), {0, 0, -1});
  ExpectNear(leaf.lossyScale(), {2, 6, 2});
  const engine::Transform::Pose pose = leaf.worldPose();
  ExpectNear(pose.position, leaf.position());
  ExpectNear(pose.rotation * Vector3::forward(), leaf.forward());
  ExpectNear(pose.scale, {2, 6, 2});
  ExpectNear(middle.InverseTransformPoint(leaf.position()), {0, 0, 1});
  leaf.SetPosition({12, 0, -4});
  ExpectNear(leaf.localPosition(), {0, 0, 2});
}
