/*
 * Copies log lines to a file through a sink registered with the engine's log. Open must succeed
 * first; from then on the log calls Write, until the destructor takes the sink away.
 */
#include "app/log_file.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "engine/core/file_write.h"
#include "engine/core/time.h"

LogFile::~LogFile() {
  if (fd_ < 0) return;
  // The sink calls into this object and writes to fd_, so it goes before the descriptor is closed.
  engine::Log::RemoveSink(sink_);
  close(fd_);
}

bool LogFile::Open(const std::string& path, std::string& why) {
  fd_ = engine::OpenAppendFile(path, /*truncate=*/true, why);
  if (fd_ < 0) return false;
  sink_ = engine::Log::AddSink([this](engine::LogLevel level, std::string_view text) { Write(level, text); });
  return true;
}

void LogFile::Write(engine::LogLevel level, std::string_view text) {
  // One write per line, from a buffer on the stack: a line costs no allocation.
  char head[64];
  const int n =
      std::snprintf(head, sizeof head, "[%g] %s: ", engine::Time::realtimeSinceStartup(), engine::LogLevelName(level));
  char end[] = "\n";
  // snprintf returns the length it wanted, say 70 for a head too long for the buffer, or a
  // negative error; the clamp makes these 63 and 0.
  iovec parts[] = {{head, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof head) - 1))},
                   {const_cast<char*>(text.data()), text.size()},
                   {end, 1}};
  const std::size_t want = parts[0].iov_len + parts[1].iov_len + parts[2].iov_len;
  ssize_t got;
  while ((got = writev(fd_, parts, 3)) < 0 && errno == EINTR) {
  }
  if (got != static_cast<ssize_t>(want)) failed_ = true;
}
