// The stop signal: the first asks the run to end; the echo of a process group's signal does
// not end it at once, a second request does.
#include "app/stop_signal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

/// Forks a child that catches the stop signals, says when it has seen the first, and exits 0
/// a moment later; returns its wait status after `first`, then (once it has seen it) `second`
/// after `pause`.
int StatusAfter(int first, int second, std::chrono::milliseconds pause) {
  int seen[2];
  if (pipe(seen) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(seen[0]);
    CatchStopSignals();
    const char ready = 1;
    if (write(seen[1], &ready, 1) != 1) _exit(90);
    while (!StopSignal()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const char byte = static_cast<char>(StopSignal());
    if (write(seen[1], &byte, 1) != 1) _exit(91);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    _exit(0);
  }
  close(seen[1]);
  char byte = 0;
  int status = -1;
  if (read(seen[0], &byte, 1) == 1) {
    kill(child, first);
    if (read(seen[0], &byte, 1) == 1 && byte == first) {
      std::this_thread::sleep_for(pause);
      kill(child, second);
    }
  }
  close(seen[0]);
  waitpid(child, &status, 0);
  return status;
}

TEST(StopSignal, TheEchoOfTheFirstIsIgnoredAndASecondRequestEndsTheRun) {
  using std::chrono::milliseconds;
  const struct {
    const char* what;
    int first, second;
    milliseconds pause;
    int killedBy;  // 0: the run ended by itself
  } cases[] = {
      {"the same signal from the same process at once", SIGTERM, SIGTERM, milliseconds(0), 0},
      {"the same signal much later", SIGTERM, SIGTERM, milliseconds(1500), SIGTERM},
      {"the other signal at once", SIGTERM, SIGINT, milliseconds(0), SIGINT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int status = StatusAfter(c.first, c.second, c.pause);
    if (c.killedBy) {
      ASSERT_TRUE(WIFSIGNALED(status)) << "the run went on to its end";
      EXPECT_EQ(WTERMSIG(status), c.killedBy);
    } else {
      ASSERT_TRUE(WIFEXITED(status)) << "the echo killed the run";
      EXPECT_EQ(WEXITSTATUS(status), 0);
    }
  }
}

}  // namespace
