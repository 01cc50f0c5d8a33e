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

}  // namespace
