#include "support/match_scene.h"

using engine::Vector3;

TEST(CameraDistance, GrowsWithWhatIsOnScreenUpToTheFarthest) {
  const engine::Vector2 remap{10, 30};
  struct Case {
    int count;
    float distance;
  };
  for (Case c : {Case{0, 10}, Case{50, 20}, Case{100, 30}, Case{250, 30}, Case{-20, 6}})
    EXPECT_FLOAT_EQ(Kw_CamFollower::DistanceFor(c.count, remap), c.distance) << c.count;
}

class Camera : public MatchScene {
 protected:
  Kw_CamFollower& cam() { return *manager().camScript; }
};

TEST_F(Camera, KeepsStillBeforeTheMatchThenEasesAboveAndBehindThePlayer) {
  Build();
  cam().remapDistance = {10, 30};
  const Vector3 start = cam().transform().position();
  StepSeconds(1);
  EXPECT_EQ(cam().transform().position(), start);

  manager().StartGame();
  row(0)->groupLeader->transform().SetPosition({5, 0, 5});
  Kw_OnScreenObjsCount::ObjectCount = 0;
  engine.Frame(0.06f);  // a frame longer than 0.05 s lands on the target
  EXPECT_EQ(cam().positionOffset, (Vector3{0, 10, -15}));
  EXPECT_EQ(cam().transform().position(), (Vector3{5, 10, -10}));
  Kw_OnScreenObjsCount::ObjectCount = 100;
  engine.Frame(0.06f);
  EXPECT_EQ(cam().transform().position(), (Vector3{5, 30, -40}));
}

TEST_F(Camera, WithoutAPlayerItLogsAndStaysPut) {
  Build();
  manager().StartGame();
  engine.Destroy(row(0)->groupLeader.Get()[0]);
  Step();
  engine::ScopedLogCapture log;
  const Vector3 at = cam().transform().position();
  Step();
  EXPECT_EQ(log.Count("Player Not Found"), 1);
  EXPECT_EQ(cam().transform().position(), at);
}
