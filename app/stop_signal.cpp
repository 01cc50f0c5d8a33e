#include "app/stop_signal.h"

#include <signal.h>
#include <time.h>

#include <csignal>
#include <cstdio>

namespace {
// A process group's signal reaches each member as well as the one sent to it alone (timeout(1)
// sends both): a repeat from the same sender this soon is that echo, not a second request.
constexpr long kEchoNanoseconds = 1'000'000'000;

volatile std::sig_atomic_t g_signal = 0;
volatile pid_t g_sender = 0;
volatile long long g_firstAt = 0;

long long NowNanoseconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

extern "C" void OnStopSignal(int signal, siginfo_t* info, void*) {
  const bool fromProcess = info && info->si_code == SI_USER;
  const pid_t sender = fromProcess ? info->si_pid : 0;
  if (g_signal == 0) {
    g_signal = signal;
    g_sender = sender;
    g_firstAt = NowNanoseconds();
    return;
  }
  if (fromProcess && signal == g_signal && sender == g_sender && NowNanoseconds() - g_firstAt < kEchoNanoseconds)
    return;
  // Asked again: end now, as if nothing caught the signal.
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  sigaction(signal, &plain, nullptr);
  raise(signal);
}
}  // namespace

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_sigaction = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // Either signal waits while the other's handler runs, so the first one seen is the one kept.
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  action.sa_flags = SA_SIGINFO;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int StopSignal() { return g_signal; }

const char* StopSignalName(int signal) {
  if (signal == SIGINT) return "SIGINT";
  if (signal == SIGTERM) return "SIGTERM";
  static char other[24];
  std::snprintf(other, sizeof other, "signal %d", signal);
  return other;
}
