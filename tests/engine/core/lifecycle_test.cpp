/*
 * Checks in which order the engine calls components and modules, and when objects wake, switch
 * off, are found by type and are destroyed. Recorder and RecordingModule append a line to the
 * shared g_calls for the callbacks they override, and the tests compare that log with the expected
 * sequence. The fixture empties the log and registers the module before a test body runs; some
 * tests empty it again to look at one phase alone. Frames advance only when a test calls
 * engine.Frame or Step, so checks made between them show what happens at once.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "support/test_world.h"

using engine::Component;
using engine::Handle;
using engine::Object;

namespace {

std::vector<std::string> g_calls;

class Recorder : public Component {
 public:
  // Set by tests after AddComponent returns. On an active object outside a template Awake and
  // OnEnable have run by then, so they are logged under r; in a template they wait and are logged
  // under the new id.
  std::string id = "r";
  bool sawSibling = false;

 protected:
  void Awake() override {
    g_calls.push_back(id + ".Awake");
    // The list includes the Recorder itself, so a size above 1 means another component was already
    // there when Awake ran.
    sawSibling = gameObject().components().size() > 1;
  }
  void OnEnable() override { g_calls.push_back(id + ".OnEnable"); }
  void OnDisable() override { g_calls.push_back(id + ".OnDisable"); }
  void Start() override { g_calls.push_back(id + ".Start"); }
  void FixedUpdate() override { g_calls.push_back(id + ".FixedUpdate"); }
  void Update() override { g_calls.push_back(id + ".Update"); }
  void LateUpdate() override { g_calls.push_back(id + ".LateUpdate"); }
  void OnGUI() override { g_calls.push_back(id + ".OnGUI"); }
  void OnDestroy() override { g_calls.push_back(id + ".OnDestroy"); }
};

class Sibling : public Component {};

class RecordingModule : public engine::EngineModule {
 public:
  void OnPhysicsStep(float) override { g_calls.push_back("physics"); }
  void OnAfterPhysicsStep() override { g_calls.push_back("contacts"); }
  void OnFrameSystems() override { g_calls.push_back("systems"); }
  void OnVisibility() override { g_calls.push_back("visibility"); }
  void OnRender() override { g_calls.push_back("render"); }
};

class Lifecycle : public TestWorld {
 protected:
  Lifecycle() {
    g_calls.clear();
    engine.AddModule(module);
  }
  RecordingModule module;
};

// Recorder goes on first and Sibling second, so an Awake run straight from AddComponent would see
// one component and leave sawSibling false.
Object& RecorderTemplate() {
  Object& o = engine::CreateObject("spawned");
  o.AddComponent<Recorder>().id = "s";
  o.AddComponent<Sibling>();
  return o;
}

}  // namespace

TEST_F(Lifecycle, OneFrameRunsEveryMomentInOrder) {
  Object& o = engine.CreateObject("a");
  o.AddComponent<Recorder>();
  // Both calls come from inside AddComponent, since no frame has run yet.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  g_calls.clear();

  // 0.03 s is one fixed step of 0.02 s; the remainder carries over to the next frame.
  engine.Frame(0.03f);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Start", "r.FixedUpdate", "physics", "contacts", "r.Update", "systems",
                                               "r.LateUpdate", "visibility", "render", "r.OnGUI"}));
  g_calls.clear();
  engine.Frame(0.03f);  // 0.06 s in all: two more fixed steps
  // The first frame left 0.01 s over; with 0.03 s more that is 0.04 s, which holds two steps of
  // 0.02 s.
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "r.FixedUpdate"), 2);
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "r.Start"), 0);
}

TEST_F(Lifecycle, TemplateAwakesAfterItIsBuiltAndStartsAfterTheSpawningCall) {
  class Spawner : public Component {
   public:
    // -1 marks that nothing has been spawned yet. A count is 0 or more, so the check in Update
    // lets the spawn happen once, however many frames follow.
    int startsSeenDuringSpawn = -1;

   protected:
    void Update() override {
      if (startsSeenDuringSpawn >= 0) return;
      engine::Instantiate(RecorderTemplate, {1, 2, 3}, engine::Quaternion::identity());
      startsSeenDuringSpawn = static_cast<int>(std::count(g_calls.begin(), g_calls.end(), "s.Start"));
    }
  };
  Spawner& spawner = engine.CreateObject("spawner").AddComponent<Spawner>();
  Step();
  // 0 and not -1 also proves that Update did run and spawn.
  EXPECT_EQ(spawner.startsSeenDuringSpawn, 0);
  auto* rec = engine.FindObjectOfType<Recorder>();
  ASSERT_NE(rec, nullptr);
  EXPECT_TRUE(rec->sawSibling) << "Awake must run once the whole template is built";
  EXPECT_EQ(rec->transform().position(), (engine::Vector3{1, 2, 3}));
  Step();
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "s.Start"), 1);
}

TEST_F(Lifecycle, DeactivatingAParentDisablesTheTreeAndSearchesSkipIt) {
  Object& parent = engine.CreateObject("parent");
  Object& child = engine.CreateObject("child", &parent.transform());
  child.AddComponent<Recorder>().id = "c";
  Step();
  g_calls.clear();

  parent.SetActive(false);
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_TRUE(child.activeSelf());
  EXPECT_EQ(g_calls, (std::vector<std::string>{"c.OnDisable"}));
  EXPECT_EQ(engine.FindObjectOfType<Recorder>(), nullptr);
  g_calls.clear();
  Step();
  // The module keeps logging, so the log is not empty. Matching c. at the start, dot included,
  // leaves out its contacts line.
  EXPECT_EQ(std::count_if(g_calls.begin(), g_calls.end(), [](const std::string& c) { return c.rfind("c.", 0) == 0; }),
            0)
      << "an inactive tree gets no frame calls";

  g_calls.clear();
  parent.SetActive(true);
  // The exact match also rules out a second Awake: switching back on brings OnEnable alone.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"c.OnEnable"}));
  EXPECT_NE(engine.FindObjectOfType<Recorder>(), nullptr);
}

TEST_F(Lifecycle, ObjectCreatedInactiveAwakesOnlyWhenActivated) {
  Object& o = engine.CreateObject("dormant");
  // Must come before AddComponent, which would otherwise run Awake at once and fail the empty
  // check.
  o.SetActive(false);
  o.AddComponent<Recorder>();
  EXPECT_TRUE(g_calls.empty());
  o.SetActive(true);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
}

TEST_F(Lifecycle, FindObjectsOfTypeIsInCreationOrderAndActiveOnly) {
  for (const char* id : {"x", "y", "z"}) engine.CreateObject(id).AddComponent<Recorder>().id = id;
  // Index 1 is y, the second made; the check below then expects the others with their order
  // unchanged.
  engine.FindObjectsOfType<Recorder>()[1]->gameObject().SetActive(false);
  std::vector<std::string> ids;
  for (Recorder* r : engine.FindObjectsOfType<Recorder>()) ids.push_back(r->id);
  EXPECT_EQ(ids, (std::vector<std::string>{"x", "z"}));
}

TEST_F(Lifecycle, SearchesByBaseTypeMergeEveryDerivedTypeInCreationOrder) {
  struct Base : Component {
    int id = 0;
  };
  struct Left : Base {};
  struct Right : Base {};
  int next = 0;
  for (int i = 0; i < 3; ++i) {
    // Left gets 0, 2, 4 and Right 1, 3, 5. Joining the two types' lists end to end would give 0,
    // 2, 4, 1, 3, 5, so the expected result needs a true merge.
    engine.CreateObject("l").AddComponent<Left>().id = next++;
    engine.CreateObject("r").AddComponent<Right>().id = next++;
  }
  std::vector<int> ids;
  for (Base* b : engine.FindObjectsOfType<Base>()) ids.push_back(b->id);
  EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(engine.FindObjectOfType<Base>()->id, 0);
  EXPECT_EQ(engine.FindObjectOfType<Right>()->id, 1);
  engine.FindObjectOfType<Base>()->gameObject().SetActive(false);
  EXPECT_EQ(engine.FindObjectOfType<Base>()->id, 1);
  // A type that shows up after a search is found by the next one.
  struct Late : Base {};
  engine.CreateObject("late").AddComponent<Late>().id = 99;
  EXPECT_EQ(engine.FindObjectsOfType<Base>().back()->id, 99);
}

TEST_F(Lifecycle, SearchesFindATypeWhoseComponentsAllWentAndCameBack) {
  struct Base : Component {
    int id = 0;
  };
  struct Left : Base {};
  struct Right : Base {};
  // Left's list exists but is empty when the searches for Base are first worked out.
  Object& gone = engine.CreateObject("l");
  gone.AddComponent<Left>().id = 0;
  engine.Destroy(gone);
  engine.CreateObject("r").AddComponent<Right>().id = 1;
  std::vector<Base*> found{nullptr, nullptr, nullptr};  // left over from an earlier search
  engine.FindObjectsOfType(found);
  // The three nulls must be gone: the search replaces what the vector held instead of adding to
  // it.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->id, 1);
  EXPECT_EQ(engine.FindObjectOfType<Left>(), nullptr);
  engine.CreateObject("l2").AddComponent<Left>().id = 2;
  engine.FindObjectsOfType(found);
  std::vector<int> ids;
  for (Base* b : found) ids.push_back(b->id);
  // Left had no components at the first search for Base, yet its new one must turn up here, after
  // the older Right.
  EXPECT_EQ(ids, (std::vector<int>{1, 2}));
  EXPECT_EQ(engine.FindObjectOfType<Left>()->id, 2);
}

TEST_F(Lifecycle, MomentsAComponentDoesNotUseAreDroppedButUsedOnesKeepComing) {
  struct OnlyLate : Component {
    int late = 0;
    void LateUpdate() override { ++late; }
  };
  OnlyLate& c = engine.CreateObject("c").AddComponent<OnlyLate>();
  Step(50);
  EXPECT_EQ(c.late, 50);
  c.SetEnabled(false);
  Step(5);
  c.SetEnabled(true);
  Step(5);
  // 50 from the first run and 5 after enabling again; the 5 frames while disabled add nothing.
  EXPECT_EQ(c.late, 55);
}

TEST_F(Lifecycle, AnObjectDestroyedWhileItsTemplateIsBuiltNeverWakesAndTheRestDoes) {
  // Outside a frame destruction is at once, while the built objects still wait for Awake.
  Handle<Object> gone, kept;
  engine.Instantiate([&]() -> Object& {
    Object& root = engine::CreateObject("root");
    Object& doomed = engine::CreateObject("doomed", &root.transform());
    doomed.AddComponent<Recorder>().id = "d";
    Object& other = engine::CreateObject("other", &root.transform());
    other.AddComponent<Recorder>().id = "o";
    gone = doomed;
    kept = other;
    // Runs inside the builder, so doomed dies before its Awake was due; other must still be woken
    // afterwards.
    engine::Destroy(doomed);
    return root;
  });
  EXPECT_FALSE(gone);
  EXPECT_TRUE(kept);
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "d.Awake"), 0);
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "o.Awake"), 1);
}

TEST_F(Lifecycle, DestructionWaitsForTheEndOfTheFrameThenHandlesReadEmpty) {
  class Killer : public Component {
   public:
    Object* victim = nullptr;
    bool aliveAfterDestroy = false;

   protected:
    void Update() override {
      if (!victim) return;
      engine::Destroy(*victim);
      // A handle made after Destroy still finds the object, as the removal is pending until the
      // frame ends.
      aliveAfterDestroy = Handle<Object>(victim).Get() != nullptr;
      victim = nullptr;
    }
  };
  Object& victim = engine.CreateObject("victim");
  Object& child = engine.CreateObject("victim child", &victim.transform());
  child.AddComponent<Recorder>().id = "v";
  Handle<Object> victimHandle = victim;
  Handle<Recorder> childComponent = child.GetComponent<Recorder>();
  Killer& killer = engine.CreateObject("killer").AddComponent<Killer>();
  killer.victim = &victim;

  Step();
  EXPECT_TRUE(killer.aliveAfterDestroy) << "destroyed objects live until the frame ends";
  EXPECT_FALSE(victimHandle);
  EXPECT_FALSE(childComponent) << "children go with their parent";
  // Only the parent was passed to Destroy, but the child's component still gets its OnDestroy, and
  // just once.
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "v.OnDestroy"), 1);
  // A new object may reuse the memory; the old handle must still read empty.
  engine.CreateObject("newcomer");
  EXPECT_FALSE(victimHandle);
}
