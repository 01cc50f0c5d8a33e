// throng: the game. A window where there is a display, or a headless match with --headless.
#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/batch_command.h"
#include "app/log_file.h"
#include "app/options.h"
#include "app/session.h"
#include "app/stop_signal.h"
#include "engine/core/file_write.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/window.h"

namespace {
/// Writes `text` to stdout and flushes it; false (with a line on stderr) when it did not all
/// arrive, as on a full disk or a closed stream.
bool Print(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "throng: cannot write to stdout: %s\n", std::strerror(errno));
    return false;
  }
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  // A closed stdout would hand its descriptor to the next file opened (the log), and the result
  // would land in it.
  if (fcntl(1, F_GETFD) == -1) {
    std::fprintf(stderr, "throng: stdout is closed; nowhere to print the result\n");
    return 1;
  }
  // A --sweep value is tried on the settings reader, whose complaints would be a second line
  // beside the command line's own.
  engine::Log::SetStderr(false);
  const ParseResult parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  engine::Log::SetStderr(true);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "throng: %s\n%s", parsed.error.c_str(), Usage().c_str());
    return 2;
  }
  const Options& options = parsed.options;
  if (options.help) return Print(Usage()) ? 0 : 1;
  CatchStopSignals();
  if (!options.mergeFiles.empty()) return RunMergeCommand(options);
  if (options.batch > 0) return RunBatchCommand(options);

  LogFile logFile;
  if (std::string why; !options.logFile.empty() && !logFile.Open(options.logFile, why)) {
    std::fprintf(stderr, "throng: cannot write the log file '%s': it %s\n", options.logFile.c_str(), why.c_str());
    return 2;
  }
  engine::Log::SetClock([] { return engine::Time::realtimeSinceStartup(); });

  try {
    if (options.probeWindow) return engine::Window::CanOpen() ? 0 : 1;
    Session session(options);
    int rc = options.headless ? session.RunHeadless() : session.RunWindowed();
    if (!session.error().empty()) std::fprintf(stderr, "throng: %s\n", session.error().c_str());
    if (options.frameTimes) engine::Log::Info(session.frameTimes().Summary());
    if (rc == 1) return rc;  // nothing was played to the end worth reporting
    const MatchReport report = session.Report();
    if (!Print(options.json ? report.Json() + "\n" : report.Text())) rc = 1;
    if (logFile.failed()) {
      std::fprintf(stderr, "throng: the log file '%s' could not be written in full\n", options.logFile.c_str());
      rc = rc ? rc : 1;
    }
    return rc;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "throng: %s\n", e.what());
    return 1;
  }
}
