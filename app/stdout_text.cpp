/*
 * Flushes before reporting success, because fputs may merely fill the buffer and a full disk shows
 * up later.
 */
#include "app/stdout_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool PrintToStdout(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "throng: cannot write to stdout: %s\n", std::strerror(errno));
    return false;
  }
  return true;
}
