/*
 * Checks when scheduled calls and coroutines of components run, and what ends them. Tests on the
 * Scheduling fixture register work, advance the world with Step or StepSeconds, then read counters
 * or flags that the work changed. The last two tests use no world and call MoveNext themselves,
 * which exposes the wait a routine stopped at, its errors and the reuse of its memory. Time scale
 * is shared state, so a test that changes it has to put it back.
 */
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "support/test_world.h"

using engine::Component;
using engine::NextFrame;
using engine::Routine;
using engine::WaitForSeconds;
using engine::WaitUntil;

namespace {

// Keeps the game time of each Tick beside the count, so a test can tell when calls came as well as
// how many.
class Ticker : public Component {
 public:
  int ticks = 0;
  int other = 0;
  std::vector<float> tickTimes;
  void Tick() {
    ++ticks;
    tickTimes.push_back(engine::Time::time());
  }
  void Other() { ++other; }
};

class Scheduling : public TestWorld {
 protected:
  // The base class is constructed before this member, so its engine is ready to create the object.
  Ticker& ticker = engine.CreateObject("ticker").AddComponent<Ticker>();
};

}  // namespace

TEST_F(Scheduling, InvokeRunsOnceAfterItsDelay) {
  ticker.Invoke("Tick", &Ticker::Tick, 0.5f);
  StepSeconds(0.4f);
  EXPECT_EQ(ticker.ticks, 0);
  EXPECT_TRUE(ticker.IsInvoking("Tick"));
  StepSeconds(0.2f);
  EXPECT_EQ(ticker.ticks, 1);
  StepSeconds(2);
  EXPECT_EQ(ticker.ticks, 1);
  EXPECT_FALSE(ticker.IsInvoking("Tick"));
}

TEST_F(Scheduling, TwoRepeatingSchedulesOfOneNameRunSideBySideAndCancelTogether) {
  // The same name and timing twice must not replace the first schedule: one alone would give 3
  // calls below, not 6.
  ticker.InvokeRepeating("Tick", &Ticker::Tick, 2.0f, 0.5f);
  ticker.InvokeRepeating("Tick", &Ticker::Tick, 2.0f, 0.5f);
  ticker.InvokeRepeating("Other", &Ticker::Other, 0.0f, 1.0f);
  StepSeconds(1.9f);
  EXPECT_EQ(ticker.ticks, 0);
  StepSeconds(1.2f);  // 3.1 s: due at 2.0, 2.5 and 3.0, twice each
  EXPECT_EQ(ticker.ticks, 6);
  ASSERT_EQ(ticker.tickTimes.size(), 6u);
  // Calls land on frames, so the first may miss 2.0 by up to a frame. Both schedules fall due in
  // the same frame and so record the same time.
  EXPECT_NEAR(ticker.tickTimes[0], 2.0f, 1.0f / 30);
  EXPECT_FLOAT_EQ(ticker.tickTimes[0], ticker.tickTimes[1]);

  ticker.CancelInvoke("Tick");
  const int otherBefore = ticker.other;
  StepSeconds(2);
  EXPECT_EQ(ticker.ticks, 6);
  EXPECT_GT(ticker.other, otherBefore) << "cancelling one name leaves the others";
  ticker.CancelInvoke();
  EXPECT_FALSE(ticker.IsInvoking("Other"));
}

TEST_F(Scheduling, ScheduledCallsKeepRunningWhileDisabledAndEndWithTheirComponent) {
  // The count lives outside the component, so a call after its end shows in any build.
  struct Counted : Component {
    int* calls = nullptr;
    void Tick() { ++*calls; }
  };
  int calls = 0;
  Counted& counted = engine.CreateObject("counted").AddComponent<Counted>();
  counted.calls = &calls;
  counted.InvokeRepeating("Tick", &Counted::Tick, 0.0f, 0.1f);
  counted.SetEnabled(false);
  StepSeconds(0.5f);
  // Calls fall due at 0.0, 0.1, 0.2, 0.3 and 0.4 s; asking for 4 leaves room for frame rounding.
  EXPECT_GE(calls, 4);
  engine.Destroy(counted.gameObject());
  Step(1);
  // Taken one frame after Destroy, so a call made during that frame is not counted as a late one.
  const int atEnd = calls;
  Step(30);
  EXPECT_EQ(calls, atEnd) << "a scheduled call outlived its component";
}

TEST_F(Scheduling, WaitsUseScaledTime) {
  struct Flag : Component {
    bool done = false;
    Routine Run() {
      co_await WaitForSeconds{1.0f};
      done = true;
    }
  };
  Flag& f = engine.CreateObject("f").AddComponent<Flag>();
  // The scale outlives this test. The checks below use EXPECT, so a failure still reaches the line
  // that restores it.
  engine::Time::SetTimeScale(0.5f);
  f.StartCoroutine(f.Run());
  StepSeconds(1.5f);  // 0.75 s of game time
  EXPECT_FALSE(f.done);
  StepSeconds(0.6f);  // 1.05 s of game time
  EXPECT_TRUE(f.done);
  engine::Time::SetTimeScale(1);
}

TEST_F(Scheduling, RoutinesResumeOnNextFrameAndOnACondition) {
  struct Steps : Component {
    int stage = 0;
    bool gate = false;
    Routine Run() {
      stage = 1;
      co_await NextFrame{};
      stage = 2;
      // The lambda reads gate through this each time it is asked, so the test can open it later.
      co_await WaitUntil{[this] { return gate; }};
      stage = 3;
    }
  };
  Steps& s = engine.CreateObject("s").AddComponent<Steps>();
  s.StartCoroutine(s.Run());
  EXPECT_EQ(s.stage, 1) << "a routine runs to its first wait at once";
  Step();
  EXPECT_EQ(s.stage, 2);
  Step(5);
  EXPECT_EQ(s.stage, 2);
  s.gate = true;
  Step();
  EXPECT_EQ(s.stage, 3);
  EXPECT_EQ(engine.scheduler().routineCount(), 0);
}

TEST_F(Scheduling, AConditionMayHoldWhatItCapturesForAsLongAsItWaits) {
  // A condition that owns its state (a shared download, say) is kept whole until it is met.
  struct Holder : Component {
    bool done = false;
    Routine Run(std::shared_ptr<int> flag) {
      co_await WaitUntil{[flag] { return *flag == 1; }};
      done = true;
    }
  };
  auto flag = std::make_shared<int>(0);
  std::weak_ptr<int> watch = flag;
  Holder& h = engine.CreateObject("h").AddComponent<Holder>();
  h.StartCoroutine(h.Run(flag));
  Step(2);
  *flag = 1;
  flag.reset();
  // The weak pointer does not own the int, so after the reset only the suspended routine can be
  // keeping it alive.
  EXPECT_FALSE(watch.expired()) << "the waiting condition still holds its capture";
  Step();
  EXPECT_TRUE(h.done);
}

TEST_F(Scheduling, DisablingOrDestroyingTheOwnerEndsItsRoutines) {
  struct Waiter : Component {
    int* fired;
    Routine Run() {
      co_await WaitForSeconds{0.5f};
      ++*fired;
    }
  };
  int fired = 0;
  Waiter& disabled = engine.CreateObject("d").AddComponent<Waiter>();
  Waiter& destroyed = engine.CreateObject("x").AddComponent<Waiter>();
  Waiter& kept = engine.CreateObject("k").AddComponent<Waiter>();
  for (Waiter* w : {&disabled, &destroyed, &kept}) {
    w->fired = &fired;
    w->StartCoroutine(w->Run());
  }
  // Both owners go before the 0.5 s wait is over, so only the third routine adds to fired. Unlike
  // scheduled calls, routines do not survive disabling.
  disabled.SetEnabled(false);
  engine.Destroy(destroyed.gameObject());
  StepSeconds(1);
  EXPECT_EQ(fired, 1);
}

namespace {
/// Says where its local lives and what it counts; a negative start ends in an error.
Routine Counter(int start, int*& where, std::vector<int>& seen) {
  // Used on both sides of the wait, this local lives in the coroutine's frame, so its address
  // shows which memory the frame was given.
  int count = start;
  where = &count;
  seen.push_back(count);
  co_await NextFrame{};
  ++count;
  seen.push_back(count);
  if (start < 0) throw std::runtime_error("ended by its own error");
}
}  // namespace

TEST(RoutineFrames, AFrameLeftByAnEndedRoutineStartsTheNextAfresh) {
  std::vector<int> seen;
  int* firstAt = nullptr;
  {
    // The inner scope destroys the failed routine and frees its frame before the next one is made.
    // Its two steps record -5 and -4, and then it throws.
    Routine failed = Counter(-5, firstAt, seen);
    EXPECT_TRUE(failed.MoveNext());
    EXPECT_THROW(failed.MoveNext(), std::runtime_error);
  }
  int* secondAt = nullptr;
  Routine next = Counter(10, secondAt, seen);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(next.Current())) << "no wait before its first step";
  EXPECT_TRUE(next.MoveNext());
  EXPECT_EQ(secondAt, firstAt) << "the ended routine's memory is used again";
  EXPECT_TRUE(std::holds_alternative<NextFrame>(next.Current()));
  EXPECT_FALSE(next.MoveNext()) << "ends without the earlier routine's error";
  EXPECT_EQ(seen, (std::vector<int>{-5, -4, 10, 11}));

  // Frames set aside for later: the routines made for it never run.
  int* unused = nullptr;
  // Calling Counter only makes a frame; the body starts at the first MoveNext. So unused stays
  // null and 99 is not recorded.
  Routine::ReserveFrames(8, [&] { return Counter(99, unused, seen); });
  EXPECT_EQ(unused, nullptr);
  EXPECT_EQ(seen.size(), 4u);
}

TEST(RoutineEnumerator, StepsLikeAnEnumeratorAndCannotBeReset) {
  auto make = []() -> Routine { co_await WaitForSeconds{0.7f}; };
  Routine r = make();
  EXPECT_TRUE(r.MoveNext());
  ASSERT_TRUE(std::holds_alternative<WaitForSeconds>(r.Current()));
  EXPECT_FLOAT_EQ(std::get<WaitForSeconds>(r.Current()).seconds, 0.7f);
  // Stepping by hand does not wait out the 0.7 s: the second call simply resumes past the wait and
  // reaches the end.
  EXPECT_FALSE(r.MoveNext());
  EXPECT_FALSE(r.MoveNext()) << "resuming after the end does nothing";
  EXPECT_THROW(r.Reset(), engine::NotSupportedError);
}
