#include <cmath>

#include "tests/engine/render/render_fixture.h"

using engine::Camera;
using engine::Vector3;

namespace {

float DistanceToRay(const engine::Ray& r, Vector3 p) {
  const Vector3 v = p - r.origin;
  return (v - r.direction * Vector3::Dot(v, r.direction)).magnitude();
}

using RenderCamera = RenderScene;

TEST_F(RenderCamera, ProjectsTheLookAtPointToTheScreenCentreAtItsDistance) {
  const Vector3 s = camera->WorldToScreenPoint({0, 0, 0});
  EXPECT_NEAR(s.x, 360.0f, 0.01f);
  EXPECT_NEAR(s.y, 640.0f, 0.01f);
  EXPECT_NEAR(s.z, std::sqrt(20.0f * 20.0f + 30.0f * 30.0f), 1e-3f);
}

TEST_F(RenderCamera, ScreenAxesFollowTheCameraAndOriginIsBottomLeft) {
  const Vector3 c = camera->WorldToScreenPoint({0, 0, 0});
  EXPECT_GT(camera->WorldToScreenPoint({5, 0, 0}).x, c.x);  // world +x is screen right
  EXPECT_GT(camera->WorldToScreenPoint({0, 0, 5}).y, c.y);  // farther away is higher up
  EXPECT_GT(camera->WorldToScreenPoint({0, 5, 0}).y, c.y);
  // The top of the vertical field of view lands on the top edge.
  camera->transform().SetPosition({0, 0, 0});
  camera->transform().SetRotation(engine::Quaternion::identity());
  const float t = std::tan(30.0f * 3.14159265f / 180.0f);
  EXPECT_NEAR(camera->WorldToScreenPoint({0, 10 * t, 10}).y, 1280.0f, 0.05f);
  EXPECT_NEAR(camera->WorldToScreenPoint({10 * t * 720.0f / 1280.0f, 0, 10}).x, 720.0f, 0.05f);
}

TEST_F(RenderCamera, PointsBehindTheCameraHaveNegativeDepthAndMirroredPosition) {
  camera->transform().SetPosition({0, 0, 0});
  camera->transform().SetRotation(engine::Quaternion::identity());
  const Vector3 front = camera->WorldToScreenPoint({3, 2, 10});
  const Vector3 behind = camera->WorldToScreenPoint({3, 2, -10});
  EXPECT_NEAR(behind.z, -10.0f, 1e-4f);
  EXPECT_NEAR(behind.x - 360.0f, -(front.x - 360.0f), 0.01f);
  EXPECT_NEAR(behind.y - 640.0f, -(front.y - 640.0f), 0.01f);
}

TEST_F(RenderCamera, ScreenPointRaysPassThroughTheProjectedPoint) {
  const Vector3 points[] = {{0, 0, 0}, {12, 0, 7}, {-8, 3, 25}, {2, 9, -4}};
  for (const Vector3& p : points) {
    const engine::Ray ray = camera->ScreenPointToRay(camera->WorldToScreenPoint(p));
    EXPECT_LT(DistanceToRay(ray, p), 1e-3f) << p.x << "," << p.y << "," << p.z;
    EXPECT_NEAR(ray.direction.magnitude(), 1.0f, 1e-5f);
    EXPECT_NEAR(Vector3::Distance(ray.origin, camera->transform().position()), camera->nearClipPlane, 0.1f);
  }
}

TEST_F(RenderCamera, ProjectionFollowsTheScreenSize) {
  engine::Screen::SetResolution(1080, 1920);
  const Vector3 s = camera->WorldToScreenPoint({0, 0, 0});
  EXPECT_NEAR(s.x, 540.0f, 0.01f);
  EXPECT_NEAR(s.y, 960.0f, 0.01f);
}

TEST_F(RenderCamera, MainCameraPrefersTheTaggedOneAndSkipsDisabledOnes) {
  engine::Object& other = engine.CreateObject("Other");
  Camera& second = other.AddComponent<Camera>();
  second.depth = -5;
  EXPECT_EQ(Camera::main(), camera);
  camera->SetEnabled(false);
  EXPECT_EQ(Camera::main(), &second);
  second.gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST(ViewVolume, ABoxIsInUnlessItLiesWhollyOutsideOnePlane) {
  // Clip space itself: the volume is the cube from -1 to 1 on each axis, one plane per face.
  const engine::Frustum cube(engine::Matrix4x4::identity());
  struct Case {
    Vector3 center, extents;
    bool in;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0.1f, 0.1f, 0.1f}, true},          // inside
      {{0, 0, 0}, {5, 5, 5}, true},                   // holds the whole volume
      {{1, 0, 0}, {0, 0, 0}, true},                   // a point on a face
      {{0.5f, 0.5f, 0.5f}, {2, 2, 2}, true},          // over a corner
      {{1.3f, 1.3f, 0}, {0.4f, 0.4f, 0.4f}, true},    // over an edge
      {{1.3f, 1.3f, 0}, {0.25f, 0.4f, 0.4f}, false},  // past one face, over another
  };
  for (const Case& c : cases)
    EXPECT_EQ(cube.Intersects({c.center, c.extents}), c.in) << c.center.x << " " << c.center.y;
  // Just past each face and just over it, one face at a time: every plane counts.
  const Vector3 axes[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vector3 a : axes) {
    const Vector3 e{0.25f, 0.25f, 0.25f};
    EXPECT_FALSE(cube.Intersects({a * 1.3f, e})) << "past the face toward " << a.x << a.y << a.z;
    EXPECT_TRUE(cube.Intersects({a * 1.2f, e})) << "over the face toward " << a.x << a.y << a.z;
    EXPECT_TRUE(cube.Contains(a * 0.99f));
    EXPECT_FALSE(cube.Contains(a * 1.01f));
  }
  // A volume never set up holds everything.
  EXPECT_TRUE(engine::Frustum().Intersects({{1e6f, -1e6f, 3}, {0, 0, 0}}));
}

}  // namespace
