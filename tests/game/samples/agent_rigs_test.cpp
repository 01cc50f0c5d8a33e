// The navigation test rigs follow their targets on a small baked square.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/navigation.h"
#include "game/samples/agent_target.h"
#include "game/samples/kw_agent_test.h"
#include "game/samples/nav_mesh_agent_simple_tartet.h"
#include "support/test_world.h"

using engine::Vector3;

namespace {

// A level square of 40 by 40 units around the origin, baked once for each test, on which rigs and
// targets are placed by hand.
class AgentRigs : public TestWorld {
 protected:
  AgentRigs() {
    engine.AddModule(navigation);
    engine::NavMeshBakeSettings bake;
    bake.boundsMin = {-20, 0, -20};
    bake.boundsMax = {20, 0, 20};
    // An EXPECT and not an ASSERT, since a fatal assertion returns from its function and cannot be
    // used in a constructor.
    EXPECT_TRUE(engine::NavMesh::Bake(bake, {}));
  }
  engine::Object& Target(Vector3 at) {
    engine::Object& o = engine.CreateObject("target");
    o.transform().SetPosition(at);
    return o;
  }
  engine::NavMeshAgent& Agent(engine::Object& o, Vector3 at) {
    // Placed before the agent is added, so that the agent begins at this spot on the mesh.
    o.transform().SetPosition(at);
    return o.AddComponent<engine::NavMeshAgent>();
  }
  // Distance on the ground only; a difference in height between agent and target does not count.
  static float Flat(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

  engine::Navigation navigation;
};

TEST_F(AgentRigs, SimpleRigsFollowTheLastStartedTargetAndResendItEveryFrame) {
  engine::Object& first = Target({-10, 0, 10});
  first.AddComponent<agentTarget>();
  engine::Object& second = Target({10, 0, 10});
  second.AddComponent<agentTarget>();
  std::vector<navMeshAgentSimpleTartet*> rigs;
  for (float x : {-8.0f, 0.0f, 8.0f}) {
    engine::Object& o = engine.CreateObject("rig");
    auto& rig = o.AddComponent<navMeshAgentSimpleTartet>();
    rig.thisAgent = Agent(o, {x, 0, -10});
    rigs.push_back(&rig);
  }
  // The targets register themselves when they start, in this first frame. Both write the same
  // static, so the later one replaces the earlier.
  Step();
  ASSERT_EQ(agentTarget::thisTransform.Get(), &second) << "the last one started wins";
  // The longest way is from (-8, -10) to (10, 10), about 27 units, so 12 s ask for a little over 2
  // units a second. The 1.5 units allowed below leave room for three agents crowding around one
  // point.
  StepSeconds(12);
  for (navMeshAgentSimpleTartet* rig : rigs) EXPECT_LT(Flat(rig->transform().position(), {10, 0, 10}), 1.5f);

  // The target moves: they follow it.
  second.transform().SetPosition({-10, 0, -10});
  StepSeconds(12);
  for (navMeshAgentSimpleTartet* rig : rigs) EXPECT_LT(Flat(rig->transform().position(), {-10, 0, -10}), 1.5f);

  // Unchanged, the destination is still sent each frame: a path dropped is asked for again.
  for (navMeshAgentSimpleTartet* rig : rigs) rig->thisAgent->ResetPath();
  // A single frame is enough only if the rig sends its destination without first checking whether
  // the target has moved.
  Step();
  for (navMeshAgentSimpleTartet* rig : rigs) EXPECT_LT(Flat(rig->thisAgent->destination(), {-10, 0, -10}), 0.1f);
}

TEST_F(AgentRigs, SimpleRigsStandStillWithNoTarget) {
  engine::Object& o = engine.CreateObject("rig");
  auto& rig = o.AddComponent<navMeshAgentSimpleTartet>();
  rig.thisAgent = Agent(o, {3, 0, 3});
  StepSeconds(2);
  EXPECT_LT(Flat(o.transform().position(), {3, 0, 3}), 0.01f);
  // A target that is gone leaves them standing too.
  engine::Object& t = Target({-10, 0, 10});
  t.AddComponent<agentTarget>();
  Step();
  // The static still refers to this object. After the frames below it must read as empty, not as a
  // pointer to something destroyed.
  engine.Destroy(t);
  StepSeconds(2);
  EXPECT_FALSE(agentTarget::thisTransform);
}

TEST_F(AgentRigs, TheCharacterRigRunsToItsTargetAndIdlesWithinTwoUnits) {
  engine::Object& target = Target({0, 0, 12});
  engine::Object& o = engine.CreateObject("character rig");
  auto& animator = o.AddComponent<engine::Animator>(Kw_AgentTest::RigController());
  // Keeps the animation from moving the object, so that the agent alone decides where it is.
  animator.applyRootMotion = false;
  // Added before the rig, which looks for an agent on its own object when it starts.
  Agent(o, {0, 0, -12});
  auto& rig = o.AddComponent<Kw_AgentTest>();
  rig.target = target;
  rig.charAnimator = animator;
  // Six frames, 0.2 s, cover the start and the blend into running.
  Step(6);
  ASSERT_TRUE(rig.thisAgent) << "its own agent, taken at start";
  EXPECT_EQ(animator.currentStateName(), "Running");
  float closest = 1e9f;
  bool idledEarly = false;
  // At most 600 frames, or 20 s, for a way of 24 units; the loop ends early once the rig is idle.
  for (int i = 0; i < 20 * 30 && animator.currentStateName() != "Idle"; ++i) {
    Step();
    const float d = Flat(o.transform().position(), target.transform().position());
    closest = std::min(closest, d);
    // Half a unit more than the idle distance, as slack around the switch. Idling farther out
    // would mean that the trigger was fired too soon.
    if (animator.currentStateName() == "Idle" && d > 2.5f) idledEarly = true;
  }
  EXPECT_EQ(animator.currentStateName(), "Idle");
  EXPECT_LT(closest, 2.0f);
  EXPECT_FALSE(idledEarly);
  // While it stays close the trigger is fired again every frame: sent running, it is back to idle.
  animator.ResetTrigger("Idle");
  // The pending idle trigger was cleared first, so that it cannot compete with this one.
  animator.SetTrigger("Run");
  bool ran = false;
  for (int i = 0; i < 15; ++i) {
    Step();
    // The run may be cut short while it is still being blended in, so the state being entered
    // counts as well as the current one.
    ran = ran || animator.currentStateName() == "Running" || animator.GetNextState().name == "Running";
  }
  EXPECT_TRUE(ran);
  EXPECT_EQ(animator.currentStateName(), "Idle");
  EXPECT_FALSE(animator.IsInTransition());
}

}  // namespace
