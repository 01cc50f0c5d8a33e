// throng: the game. A window where there is a display, or a headless match with --headless.
#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/balance_report.h"
#include "app/balance_table.h"
#include "app/log_file.h"
#include "app/batch.h"
#include "app/scratch_data_folder.h"
#include "app/batch_match.h"
#include "app/options.h"
#include "app/session.h"
#include "app/stop_signal.h"
#include "engine/core/file_write.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/window.h"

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

/// Plays the batch of the command line and prints its table (or its rows); 130 or 143 when a
/// signal stopped it (what was played is still printed), 1 when a match failed or the output
/// could not be written.
int RunBatchCommand(const Options& options) {
  BatchDef def;
  def.matches = options.batch;
  def.firstSeed = options.seed;
  def.jobs = options.jobs;
  def.matchTimeout = options.matchTimeout;
  def.progress = stderr;
  // Found now, not after the whole batch has played.
  if (!options.reportFile.empty()) {
    const engine::FileWriteResult writable = engine::CheckWritable(options.reportFile);
    if (!writable.ok) {
      std::fprintf(stderr, "throng: the report '%s' %s\n", options.reportFile.c_str(), writable.reason.c_str());
      return 2;
    }
  }
  const ScratchDataFolder folder;
  if (folder.path().empty()) {
    std::fprintf(stderr, "throng: %s\n", folder.error().c_str());
    return 1;
  }
  if (!PrepareBatchMatches(options)) {
    std::fprintf(stderr, "throng: the city's navigation mesh could not be baked: no match can be played\n");
    return 1;
  }
  const BatchResult result = RunBatch(def, [&options](std::uint64_t seed) { return PlayBatchMatch(options, seed); });
  const BalanceTable table = BalanceTable::FromRows(result.rows);
  const std::string text = options.json ? RowsJson(result.rows) : options.csv ? RowsCsv(result.rows) : table.Text();
  int rc = table.failures.empty() ? 0 : 1;
  if (result.stoppedBy) {
    std::fprintf(stderr, "throng: batch stopped by %s after %zu of %d matches\n", StopSignalName(result.stoppedBy),
                 result.rows.size(), options.batch);
    rc = 128 + result.stoppedBy;
  }
  // The wall time goes beside the progress, not into the table: the same seeds give the same table.
  std::fprintf(stderr, "throng: %zu matches in %.1f s on %d jobs\n", result.rows.size(), result.wallSeconds,
               options.jobs > 0 ? options.jobs : AvailableCores());
  if (!Print(text)) rc = rc ? rc : 1;
  std::string error;
  if (!options.reportFile.empty() && !WriteBalanceReport(options.reportFile, table, error)) {
    std::fprintf(stderr, "throng: %s\n", error.c_str());
    rc = rc ? rc : 1;
  }
  return rc;
}
}  // namespace

int main(int argc, char** argv) {
  // A closed stdout would hand its descriptor to the next file opened (the log), and the result
  // would land in it.
  if (fcntl(1, F_GETFD) == -1) {
    std::fprintf(stderr, "throng: stdout is closed; nowhere to print the result\n");
    return 1;
  }
  const ParseResult parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "throng: %s\n%s", parsed.error.c_str(), Usage().c_str());
    return 2;
  }
  const Options& options = parsed.options;
  if (options.help) return Print(Usage()) ? 0 : 1;
  CatchStopSignals();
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
