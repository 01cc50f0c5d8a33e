// throng: the game. A window where there is a display, or a headless match with --headless.
#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/batch_command.h"
#include "app/log_file.h"
#include "app/options.h"
#include "app/replay_file.h"
#include "app/replay_playback.h"
#include "app/replay_recorder.h"
#include "app/session.h"
#include "app/stdout_text.h"
#include "app/stop_signal.h"
#include "engine/core/file_write.h"
#include "engine/platform/application.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/window.h"

namespace {
/// How many of a window's matches the data folder keeps.
constexpr std::size_t kKeptReplays = 10;

std::string KeptReplaysFolder() {
  const std::string data = engine::Application::persistentDataPath();
  return data.empty() ? std::string() : data + "/replays";
}

/// Plays a session to its end, writes what the run recorded, prints the result: the exit code.
int PlayAndReport(Session& session, const Options& options, const LogFile& logFile) {
  int rc = options.headless ? session.RunHeadless() : session.RunWindowed();
  if (!session.error().empty()) std::fprintf(stderr, "throng: %s\n", session.error().c_str());
  if (!session.StopRecording()) rc = rc ? rc : 1;
  if (options.frameTimes) engine::Log::Info(session.frameTimes().Summary());
  if (rc == 1) return rc;  // nothing was played to the end worth reporting
  const MatchReport report = session.Report();
  if (!PrintToStdout(options.json ? report.Json() + "\n" : report.Text())) rc = 1;
  if (logFile.failed()) {
    std::fprintf(stderr, "throng: the log file '%s' could not be written in full\n", options.logFile.c_str());
    rc = rc ? rc : 1;
  }
  return rc;
}

/// Plays the replay the command line names, under the seed, values and stored preferences it
/// was recorded with (these in a scratch data folder, so the player's own are never touched).
/// 2 when it cannot be played: unreadable, damaged, cut short, or of another version or other
/// settings (unless --replay-anyway).
int RunReplayCommand(const Options& options, const LogFile& logFile) {
  std::string path = options.replayFile;
  if (path == "last") {
    const std::vector<std::string> kept = KeptReplays(KeptReplaysFolder());
    if (kept.empty()) {
      std::fprintf(stderr, "throng: no replay is kept in '%s' yet\n", KeptReplaysFolder().c_str());
      return 2;
    }
    path = kept.back();
  }
  ReplayData replay;
  std::string refusal, notice;
  bool settingsDiffer = false;
  if (!LoadReplay(path, options.replayAnyway, replay, refusal, notice, settingsDiffer)) {
    std::fprintf(stderr, "throng: %s\n", refusal.c_str());
    return 2;
  }
  for (std::size_t at = 0; at < notice.size();) {
    const std::size_t end = std::min(notice.find('\n', at), notice.size());
    std::fprintf(stderr, "throng: %s\n", notice.substr(at, end - at).c_str());
    at = end + 1;
  }
  const ReplayDataFolder folder(replay.header, settingsDiffer);
  if (!folder.error().empty()) {
    std::fprintf(stderr, "throng: %s\n", folder.error().c_str());
    return 1;
  }
  const Options played = ReplayOptions(replay, options);
  Session session(played);
  session.PlayBack(replay, path);
  return PlayAndReport(session, played, logFile);
}

/// Starts the run's recording: to --record's file, or for a window's match to the kept replays.
/// False (with a line on stderr) when --record's file cannot be written.
bool StartRecording(Session& session, const Options& options, const ReplayHeader& header) {
  std::string path = options.recordFile;
  if (path.empty() && !options.headless) {
    const std::string folder = KeptReplaysFolder();
    if (!folder.empty()) path = NextKeptReplay(folder, kKeptReplays);
    if (path.empty()) return true;  // a window plays on without a data folder to keep it in
  }
  if (path.empty()) return true;
  std::string why;
  std::unique_ptr<ReplayRecorder> recorder = ReplayRecorder::Open(path, header, why);
  if (!recorder) {
    std::fprintf(stderr, "throng: the replay '%s' %s\n", path.c_str(), why.c_str());
    return !options.recordFile.empty() ? false : true;
  }
  session.StartRecording(std::move(recorder));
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
  if (options.help) return PrintToStdout(Usage()) ? 0 : 1;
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
    if (!options.replayFile.empty()) return RunReplayCommand(options, logFile);
    // Read before the session starts, which may write the preferences.
    const ReplayHeader header =
        CurrentReplayHeader(options.seed, options.leaders, options.people, options.matches, options.scene);
    Session session(options);
    if (!StartRecording(session, options, header)) return 2;
    return PlayAndReport(session, options, logFile);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "throng: %s\n", e.what());
    return 1;
  }
}
