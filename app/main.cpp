// throng: the game. A window where there is a display, or a headless match with --headless.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/session.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/window.h"

int main(int argc, char** argv) {
  const ParseResult parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "throng: %s\n%s", parsed.error.c_str(), Usage().c_str());
    return 2;
  }
  const Options& options = parsed.options;
  if (options.help) {
    std::fputs(Usage().c_str(), stdout);
    return 0;
  }

  std::ofstream logFile;
  if (!options.logFile.empty()) {
    logFile.open(options.logFile, std::ios::trunc);
    if (!logFile) {
      std::fprintf(stderr, "throng: cannot write the log file '%s'\n", options.logFile.c_str());
      return 2;
    }
    engine::Log::AddSink([&logFile](engine::LogLevel level, std::string_view text) {
      logFile << '[' << engine::Time::realtimeSinceStartup() << "] " << engine::LogLevelName(level)
              << ": " << text << '\n';
    });
  }
  engine::Log::SetClock([] { return engine::Time::realtimeSinceStartup(); });

  try {
    if (options.probeWindow) return engine::Window::CanOpen() ? 0 : 1;
    Session session(options);
    const int rc = options.headless ? session.RunHeadless() : session.RunWindowed();
    if (rc != 0 && !options.headless) {
      std::fprintf(stderr, "throng: no window could open; try --headless\n");
      return rc;
    }
    const MatchReport report = session.Report();
    std::fputs(options.json ? (report.Json() + "\n").c_str() : report.Text().c_str(), stdout);
    return rc;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "throng: %s\n", e.what());
    return 1;
  }
}
