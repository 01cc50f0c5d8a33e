/*
 * Sends a log line to stderr, when that is on, then to the registered sinks in the order they were
 * added. Sinks, stderr switch, clock and the next id sit in one process-wide state behind the
 * static Log calls. A ScopedLogCapture is itself a sink from construction to destruction, so its
 * queries see only lines written in between.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace engine {
namespace {

struct LogState {
  std::vector<std::pair<int, Log::Sink>> sinks;
  int nextId = 1;
  bool toStderr = true;
  std::function<double()> clock;
};

// Built on first use, so a line logged while other static objects are being constructed still
// finds it.
LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

std::string LogValue(std::string_view value, std::size_t maxBytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  const std::size_t n = value.size() < maxBytes ? value.size() : maxBytes;
  std::string s;
  s.reserve(n + 24);
  for (std::size_t i = 0; i < n; ++i) {
    // Unsigned, or a byte from 0x80 up could turn negative and index kHex out of range.
    const auto c = static_cast<unsigned char>(value[i]);
    // Escaping the backslash too keeps the output unambiguous: a newline (0x0a) gives \x0a, a
    // backslash gives \x5c.
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      s += static_cast<char>(c);
    } else {
      s += "\\x";
      s += kHex[c >> 4];
      s += kHex[c & 15];
    }
  }
  if (value.size() > maxBytes) s += "...(" + std::to_string(value.size()) + " bytes)";
  return s;
}

void Log::Write(LogLevel level, std::string_view message) {
  LogState& s = State();
  if (s.toStderr) {
    if (s.clock) {
      std::fprintf(stderr, "[%8.3f] %s: %.*s\n", s.clock(), LogLevelName(level), static_cast<int>(message.size()),
                   message.data());
    } else {
      std::fprintf(stderr, "%s: %.*s\n", LogLevelName(level), static_cast<int>(message.size()), message.data());
    }
  }
  for (std::size_t i = 0; i < s.sinks.size(); ++i) s.sinks[i].second(level, message);
}

int Log::AddSink(Sink sink) {
  LogState& s = State();
  s.sinks.emplace_back(s.nextId, std::move(sink));
  // Ids count up from 1 and are not reused, so a stale id cannot remove a later sink.
  return s.nextId++;
}

void Log::RemoveSink(int id) {
  auto& sinks = State().sinks;
  std::erase_if(sinks, [id](const auto& p) { return p.first == id; });
}

void Log::SetStderr(bool on) { State().toStderr = on; }
void Log::SetClock(std::function<double()> clock) { State().clock = std::move(clock); }

ScopedLogCapture::ScopedLogCapture()
    : id_(Log::AddSink([this](LogLevel level, std::string_view text) {
        lines_.push_back({level, std::string(text)});
      })) {}

ScopedLogCapture::~ScopedLogCapture() { Log::RemoveSink(id_); }

int ScopedLogCapture::IndexOf(std::string_view text) const {
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].text == text) return static_cast<int>(i);
  return -1;
}

int ScopedLogCapture::Count(std::string_view text) const {
  int n = 0;
  for (const Line& l : lines_) n += l.text == text ? 1 : 0;
  return n;
}

}  // namespace engine
