// SIGINT and SIGTERM end a run at the next frame, headless or in a window, so that the run
// finishes its frame, writes its log and exits with the conventional 128 + signal number.
// A second signal ends the process at once, as if nothing caught it, unless it is the echo of
// the first: the same signal kind from the same process within a second (a signal sent both to
// the process and to its process group, as timeout(1) does).
#pragma once

/// Installs the handlers (before any window opens, so that SDL leaves them in place).
void CatchStopSignals();
/// The signal that asked the run to stop, or 0.
int StopSignal();
/// "SIGINT", "SIGTERM" or "signal N".
const char* StopSignalName(int signal);
