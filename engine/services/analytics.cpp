#include "engine/services/analytics.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "engine/core/engine_state.h"
#include "engine/core/file_write.h"
#include "engine/core/log.h"

namespace engine {

namespace {

struct State {
  AnalyticsDef def;
  bool started = false;
  bool warned = false;
};

// The current engine's: a new engine is a new process for the service, not started, no
// folder named.
State& S() { return EngineState::Current().Get<State>(); }

/// Keeps what a line carries on its one line.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

void Append(const std::string& line) {
  State& s = S();
  if (s.def.folder.empty()) return;
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(s.def.folder, ec);
  const fs::path file = fs::path(s.def.folder) / Analytics::kLogName;
  const auto size = fs::file_size(file, ec);
  if (!ec && size + line.size() + 1 > s.def.maxBytes) {
    fs::path older = file;
    older += ".1";
    fs::rename(file, older, ec);
  }
  std::string why;
  const int fd = OpenAppendFile(file.string(), /*truncate=*/false, why);
  if (fd >= 0) {
    std::string text = line;
    text += '\n';
    // One write of O_APPEND: the line lands whole at the end, never in the middle of another.
    if (!WriteAllTo(fd, text)) why = std::string("could not be written (") + std::strerror(errno) + ")";
    ::close(fd);
  }
  if (!why.empty() && !s.warned) {
    s.warned = true;
    Log::Warning("analytics: the event log " + file.string() + " " + why);
  }
}

}  // namespace

void Analytics::Configure(AnalyticsDef def) {
  S().def = std::move(def);
  // A newly named folder may warn once again.
  S().warned = false;
}

void Analytics::Start(const std::string& appKey, const std::string& channel) {
  S().started = true;
  Append("start appKey=" + OneLine(appKey) + " channel=" + OneLine(channel));
}

void Analytics::ProfileSignIn(const std::string& userId) { Event("profileSignIn", userId); }

void Analytics::Event(const std::string& name, const std::string& text) {
  if (!S().started) {
    Log::Warning("analytics: " + name + " before the service was started");
    return;
  }
  Append(OneLine(name) + " " + OneLine(text));
}

bool Analytics::started() { return S().started; }

std::string Analytics::logPath() {
  if (S().def.folder.empty()) return {};
  return (std::filesystem::path(S().def.folder) / kLogName).string();
}

}  // namespace engine
