// The --log file: every log line goes to the file as it is logged, in one write, so that a
// crash, a kill or a power cut loses none that came before it. The file is opened as the
// program opens every file it writes: a symlink, a FIFO or a device at the name is refused.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/log.h"

class LogFile {
 public:
  LogFile() = default;
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;
  ~LogFile();

  /// Empties or makes `path` and sends every later log line to it; false, with `why` set
  /// ("is a FIFO with no reader"), when it is no regular file that can be written.
  bool Open(const std::string& path, std::string& why);
  /// Whether a line could not be written whole (a full disk, say).
  bool failed() const { return failed_; }

 private:
  void Write(engine::LogLevel level, std::string_view text);

  int fd_ = -1;
  int sink_ = 0;
  bool failed_ = false;
};
