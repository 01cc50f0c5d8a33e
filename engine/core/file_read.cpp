#include "engine/core/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine {
namespace {

struct Fd {
  int fd;
  // Closes the descriptor on every return path of ReadSmallFile; a failed open leaves -1, which
  // must not be closed.
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::string NotRegularFileReason(unsigned int mode) {
  if (S_ISDIR(mode)) return "is a directory";
  if (S_ISFIFO(mode)) return "is a FIFO";
  if (S_ISSOCK(mode)) return "is a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device";
  if (S_ISLNK(mode)) return "is a symbolic link";
  return "is not a regular file";
}

FileReadResult ReadSmallFile(const std::string& path, std::size_t maxBytes, std::string& out) {
  out.clear();
  FileReadResult r;
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer forever.
  Fd f{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (f.fd < 0) {
    if (errno == ENOENT) {
      r.status = FileReadStatus::Missing;
      r.reason = "does not exist";
    } else {
      r.reason = std::string("could not be opened (") + std::strerror(errno) + ")";
    }
    return r;
  }
  // Checked on the opened descriptor, so the file cannot be swapped between check and read.
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) {
    r.reason = std::string("could not be examined (") + std::strerror(errno) + ")";
    return r;
  }
  if (!S_ISREG(st.st_mode)) {
    r.reason = NotRegularFileReason(st.st_mode);
    return r;
  }
  const std::string tooLarge = "is larger than " + std::to_string(maxBytes) + " bytes";
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    r.reason = tooLarge;
    return r;
  }
  // The size may change while we read: read up to one byte past the cap to notice growth.
  out.resize(static_cast<std::size_t>(st.st_size) + 1);
  std::size_t have = 0;
  for (;;) {
    if (have == out.size()) {
      if (out.size() > maxBytes) {
        out.clear();
        r.reason = tooLarge;
        return r;
      }
      out.resize(std::min(maxBytes + 1, out.size() * 2 + 64));
    }
    const ssize_t n = ::read(f.fd, out.data() + have, out.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out.clear();
      r.reason = std::string("could not be read (") + std::strerror(errno) + ")";
      return r;
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  if (have > maxBytes) {
    out.clear();
    r.reason = tooLarge;
    return r;
  }
  out.resize(have);
  r.status = FileReadStatus::Ok;
  return r;
}

}  // namespace engine
