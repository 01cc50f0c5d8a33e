// Plain-text log lines with a level, written to stderr and to any registered sink.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

/// An outside value (an address, a name read from a file or the network) fit for one log line:
/// printable ASCII kept; control bytes, bytes 0x7f and above and backslashes written as \xHH; a
/// value longer than `maxBytes` cut there, with its length: "https://a.example/ab...(7800000 bytes)".
std::string LogValue(std::string_view value, std::size_t maxBytes = 200);

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view message)>;

  static void Info(std::string_view message) { Write(LogLevel::Info, message); }
  static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
  static void Error(std::string_view message) { Write(LogLevel::Error, message); }
  static void Write(LogLevel level, std::string_view message);

  /// Registers a sink that receives every line; returns an id for RemoveSink.
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
  /// Whether lines also go to stderr (on by default; tests turn it off).
  static void SetStderr(bool on);
  /// A prefix clock (seconds) written in front of each stderr line; null for none.
  static void SetClock(std::function<double()> clock);
};

/// Collects every line while alive: for tests and for the runner's log file.
class ScopedLogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };
  ScopedLogCapture();
  ~ScopedLogCapture();
  ScopedLogCapture(const ScopedLogCapture&) = delete;
  ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

  const std::vector<Line>& lines() const { return lines_; }
  /// Index of the first line equal to `text`, or -1.
  int IndexOf(std::string_view text) const;
  int Count(std::string_view text) const;

 private:
  int id_;
  std::vector<Line> lines_;
};

}  // namespace engine
