// The yaw-only turn a body makes on the ground against the general turn toward a look rotation.
#include "engine/core/quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace engine {
namespace {

/// The largest difference between two quaternions' components, taken with the sign that
/// makes them closest (q and -q are one rotation).
float Gap(Quaternion a, Quaternion b) {
  const float s = Quaternion::Dot(a, b) < 0 ? -1.0f : 1.0f;
  return std::fmax(std::fmax(std::fabs(a.x - s * b.x), std::fabs(a.y - s * b.y)),
                   std::fmax(std::fabs(a.z - s * b.z), std::fabs(a.w - s * b.w)));
}

TEST(QuaternionTest, AYawOnlyTurnEqualsTheGeneralTurnForLevelDirections) {
  const Vector3 directions[] = {{1, 0, 0},   {0, 0, 1},      {0, 0, -1},      {-1, 0, 0},      {3, 0, -4},
                                {-2, 0, -7}, {1e-3f, 0, -1}, {-1e-3f, 0, -1}, {0.7f, 0, 0.7f}, {5, 2, 1}};
  const float fromYaws[] = {0, 30, -120, 179, 180, 271};
  const float turns[] = {0.5f, 4, 12, 90, 400};
  for (const Vector3 d : directions)
    for (const float yaw : fromYaws)
      for (const float maxDeg : turns) {
        const Quaternion from = Quaternion::Euler(0, yaw, 0);
        const Quaternion general = Quaternion::RotateTowards(from, Quaternion::LookRotation({d.x, 0, d.z}), maxDeg);
        const Quaternion yawOnly = Quaternion::YawTowards(from, d, maxDeg);
        EXPECT_LT(Gap(yawOnly, general), 1e-4f)
            << "toward (" << d.x << ", " << d.z << ") from yaw " << yaw << " by at most " << maxDeg;
        EXPECT_EQ(yawOnly.x, 0.0f);
        EXPECT_EQ(yawOnly.z, 0.0f);
        EXPECT_NEAR(Quaternion::Dot(yawOnly, yawOnly), 1.0f, 1e-5f);
      }
}

TEST(QuaternionTest, AYawOnlyTurnStopsAtItsLimitAndReachesItsTarget) {
  struct Case {
    Vector3 toward;
    float maxDeg;
    Vector3 faces;  // where the turned body's forward points
  };
  const float s30 = 0.5f, c30 = std::sqrt(3.0f) / 2;
  const Case cases[] = {
      {{1, 0, 0}, 200, {1, 0, 0}},       // within reach: faces the target
      {{1, 0, 0}, 30, {s30, 0, c30}},    // a third of the way, toward +x
      {{-1, 0, 0}, 30, {-s30, 0, c30}},  // the other way round
      {{0, 0, -1}, 360, {0, 0, -1}},     // right about
      {{0, 0, 0}, 30, {0, 0, 1}},        // no direction: no turn
  };
  for (const Case& c : cases) {
    const Vector3 f = Quaternion::YawTowards(Quaternion::identity(), c.toward, c.maxDeg) * Vector3::forward();
    EXPECT_NEAR(f.x, c.faces.x, 1e-5f) << "toward (" << c.toward.x << ", " << c.toward.z << ") by " << c.maxDeg;
    EXPECT_NEAR(f.y, c.faces.y, 1e-5f);
    EXPECT_NEAR(f.z, c.faces.z, 1e-5f);
  }
}

TEST(QuaternionTest, NormalizingKeepsAUnitRotationToTheBitAndScalesAnyOther) {
  struct Case {
    Quaternion q;
    Quaternion unit;
  };
  const Case cases[] = {
      {{0, 0, 0, 1}, {0, 0, 0, 1}},         {{0, 1, 0, 0}, {0, 1, 0, 0}},
      {{0, -1, 0, 0}, {0, -1, 0, 0}},  // -q stays -q: the same rotation, kept as given
      {{0, 0, 0, 2}, {0, 0, 0, 1}},         {{1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 0.5f}},
      {{0, 3, 0, -4}, {0, 0.6f, 0, -0.8f}}, {{0, 0, 0, 0}, {0, 0, 0, 1}},  // no rotation at all: the identity
  };
  // Unit to the last bit: handed back as it is.
  for (const Quaternion q : {cases[0].q, cases[1].q, cases[2].q, Quaternion{0.5f, -0.5f, 0.5f, 0.5f}}) {
    const Quaternion n = q.normalized();
    EXPECT_EQ(std::memcmp(&q, &n, sizeof q), 0) << q.x << " " << q.y << " " << q.z << " " << q.w;
  }
  for (const Case& c : cases) {
    const Quaternion n = c.q.normalized();
    EXPECT_LT(Gap(n, c.unit), 1e-6f) << c.q.x << " " << c.q.y << " " << c.q.z << " " << c.q.w;
    EXPECT_GT(Quaternion::Dot(n, c.unit), 0.0f) << "the sign is kept";
    EXPECT_NEAR(Quaternion::Dot(n, n), 1.0f, 1e-6f);
  }
}

TEST(QuaternionTest, ATiltedBodyTakesTheGeneralTurn) {
  const Quaternion tilted = Quaternion::Euler(20, 40, 5);
  const Vector3 d{1, 0, -2};
  EXPECT_EQ(Quaternion::YawTowards(tilted, d, 10), Quaternion::RotateTowards(tilted, Quaternion::LookRotation(d), 10));
}

}  // namespace
}  // namespace engine
