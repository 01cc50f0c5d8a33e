// A scene wired wrong: one log line, the handler (a stop in the debug build), a safe return.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/wiring_check.h"
#include "support/wiring_faults.h"

namespace {

// Counts calls to Message, to show whether a check evaluated its message argument.
int built = 0;
std::string Message(const char* text) {
  ++built;
  return text;
}

// Returns -1 for a missing reference, else the value behind it.
int ValueOf(const int* ref) {
  // The third argument is what the function returns on a fault, so the dereference below is not
  // reached with null.
  ENGINE_CHECK_WIRING(ref != nullptr, Message("Holder: no value wired"), -1);
  return *ref;
}

bool reached = false;
void Touch(const int* ref) {
  reached = false;
  // Without a third argument the check returns nothing, as a void function needs.
  ENGINE_CHECK_WIRING(ref, "Toucher: nothing to touch");
  reached = true;
}

TEST(WiringCheck, AFaultLogsOneLineCallsTheHandlerAndReturnsTheSafeValue) {
  engine::Log::SetStderr(false);
  engine::ScopedLogCapture log;
  ExpectWiringFaults faults;
  // The counter is shared by the tests in this file, so it starts from zero here.
  built = 0;
  const int seven = 7;
  EXPECT_EQ(ValueOf(&seven), 7);
  EXPECT_EQ(built, 0) << "the message is built only when the check fails";
  EXPECT_TRUE(faults.messages().empty());

  EXPECT_EQ(ValueOf(nullptr), -1);
  Touch(nullptr);
  EXPECT_FALSE(reached) << "a void function returns at the check";
  Touch(&seven);
  EXPECT_TRUE(reached);

  EXPECT_EQ(faults.messages(), (std::vector<std::string>{"Holder: no value wired", "Toucher: nothing to touch"}));
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Error);
  EXPECT_EQ(log.lines()[0].text, "Holder: no value wired");
  engine::Log::SetStderr(true);
}

TEST(WiringCheck, TheHandlerBeforeComesBackAtTheEndOfTheScope) {
  engine::Log::SetStderr(false);
  ExpectWiringFaults outer;
  {
    ExpectWiringFaults inner;
    ValueOf(nullptr);
    EXPECT_EQ(inner.messages().size(), 1u);
  }
  // The inner scope has ended, so this fault must reach the outer handler, whose list was empty
  // until now.
  ValueOf(nullptr);
  EXPECT_EQ(outer.messages().size(), 1u) << "the inner scope's fault went to the inner handler only";
  engine::Log::SetStderr(true);
}

#ifndef NDEBUG
TEST(WiringCheckDeathTest, TheDebugBuildStopsAtAFaultNobodyExpects) {
  // The threadsafe style runs the test afresh in a child process. No ExpectWiringFaults is in
  // scope, so the fault meets the default handler.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(ValueOf(nullptr), "wired wrong: Holder: no value wired");
}
#endif

}  // namespace
