/*
 * Checks loading scenes by name or number, and what a reload clears and what it keeps. The fixture
 * registers two builders that count their runs and make one object with a Counter each, so a test
 * can tell that a scene was built again. Nothing is loaded until a test asks for it.
 */
#include <string>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "support/test_world.h"

using engine::Component;
using engine::Handle;
using engine::Object;

namespace {

struct Counter : Component {
  static inline int survivingStatic = 0;
};

class Scenes : public TestWorld {
 protected:
  Scenes() {
    engine.RegisterScene("Boot", [this] {
      ++bootBuilds;
      engine::CreateObject("boot object").AddComponent<Counter>();
    });
    engine.RegisterScene("Game", [this] {
      ++gameBuilds;
      engine::CreateObject("game object").AddComponent<Counter>();
    });
  }
  int bootBuilds = 0;
  int gameBuilds = 0;
};

}  // namespace

TEST_F(Scenes, ReloadRebuildsTheSceneKeepsStaticsAndKeptObjects) {
  ASSERT_TRUE(engine.LoadScene("Game"));
  // Scenes are numbered from 0 in the order registered: Boot is 0, Game is 1.
  EXPECT_EQ(engine.activeSceneIndex(), 1);
  Object& kept = engine.CreateObject("kept");
  Object& keptChild = engine.CreateObject("kept child", &kept.transform());
  engine.DontDestroyOnLoad(keptChild);  // keeps its whole tree
  Handle<Object> sceneObject = engine.FindObjectOfType<Counter>()->gameObject();
  Counter::survivingStatic = 42;
  StepSeconds(2);
  EXPECT_GT(engine::Time::time(), 1.9f);

  // Requested inside a frame, the load happens at its end.
  struct Reloader : Component {
    void Update() override { gameObject().engine().ReloadActiveScene(); }
  };
  Object& reloader = engine.CreateObject("reloader");
  reloader.AddComponent<Reloader>();
  Step();

  // One build from LoadScene and one from the reload at the frame's end.
  EXPECT_EQ(gameBuilds, 2);
  EXPECT_FALSE(sceneObject);
  EXPECT_NE(engine.FindObjectOfType<Counter>(), nullptr) << "the builder ran again";
  EXPECT_EQ(kept.name, "kept");
  EXPECT_EQ(keptChild.transform().parent(), &kept.transform());
  EXPECT_EQ(Counter::survivingStatic, 42);
  EXPECT_FLOAT_EQ(engine::Time::time(), 0.0f) << "time counts from the scene load";
  // The reloader was not kept, so it went with the old scene; otherwise the count would be 4.
  EXPECT_EQ(engine.objectCount(), 3);  // kept, its child, the new game object
}

TEST_F(Scenes, UnknownScenesAreRefusedWithALogLine) {
  engine::ScopedLogCapture log;
  EXPECT_FALSE(engine.LoadScene("Nowhere"));
  EXPECT_FALSE(engine.LoadScene(7));
  EXPECT_EQ(log.lines().size(), 2u);
  // Neither refused load made a scene active.
  EXPECT_TRUE(engine.activeSceneName().empty());
  EXPECT_TRUE(engine.LoadScene(0));
  EXPECT_EQ(engine.activeSceneName(), "Boot");
}
