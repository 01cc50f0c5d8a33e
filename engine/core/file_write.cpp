#include "engine/core/file_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/core/file_read.h"

namespace engine {
namespace {

constexpr const char* kTempInfix = ".tmp";
constexpr std::time_t kStaleTempSeconds = 60 * 60;
// Far more than a data folder of ours holds; a folder beyond it is not worth a slow start.
constexpr int kMostEntriesExamined = 10000;

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string Because(const char* what, int err) { return std::string(what) + " (" + std::strerror(err) + ")"; }

/// The rename lives in the folder: without syncing it too, a power cut can bring the old file back.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

/// The writer's process id in a temporary's name "<name>.tmp<pid>", or 0 when it is none.
pid_t TemporaryOwner(const char* name) {
  const char* infix = std::strstr(name, kTempInfix);
  if (!infix || infix == name) return 0;
  // The last ".tmp" counts: "a.tmp.tmp12" is a temporary of "a.tmp".
  for (const char* next; (next = std::strstr(infix + 1, kTempInfix));) infix = next;
  const char* digits = infix + std::strlen(kTempInfix);
  const std::size_t n = std::strlen(digits);
  if (n == 0 || n > 9 || std::strspn(digits, "0123456789") != n) return 0;
  return static_cast<pid_t>(std::atol(digits));
}

/// A new file at `tmp`, made by this call: O_EXCL, so never one planted at its name.
int OpenFreshTemporary(const std::string& tmp) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
  int fd = ::open(tmp.c_str(), kFlags, 0644);
  if (fd < 0 && errno == EEXIST) {
    // Left by an earlier process of the same id, or planted: unlink removes a link, never its target.
    ::unlink(tmp.c_str());
    fd = ::open(tmp.c_str(), kFlags, 0644);
  }
  return fd;
}

}  // namespace

std::string TemporaryName(const std::string& path) { return path + kTempInfix + std::to_string(::getpid()); }

FileWriteResult WriteFileAtomically(const std::string& path, std::string_view bytes) {
  FileWriteResult r;
  const std::string tmp = TemporaryName(path);
  const int fd = OpenFreshTemporary(tmp);
  if (fd < 0) {
    r.reason = Because("could not be written", errno);
    return r;
  }
  bool ok = WriteAllTo(fd, bytes);
  int err = errno;
  if (ok && ::fsync(fd) != 0) ok = false, err = errno;
  if (::close(fd) != 0 && ok) ok = false, err = errno;
  // rename replaces whatever is at the name, a symlink included, without following it.
  if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) ok = false, err = errno;
  if (!ok) {
    ::unlink(tmp.c_str());
    r.reason = Because("could not be written", err);
    return r;
  }
  SyncFolder(FolderOf(path));
  r.ok = true;
  return r;
}

FileWriteResult CheckWritable(const std::string& path) {
  FileWriteResult r;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
    r.reason = NotRegularFileReason(st.st_mode);
    return r;
  }
  const int fd = OpenFreshTemporary(TemporaryName(path));
  if (fd < 0) {
    r.reason = Because("could not be written", errno);
    return r;
  }
  ::close(fd);
  ::unlink(TemporaryName(path).c_str());
  r.ok = true;
  return r;
}

void RemoveStaleTemporaries(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const std::time_t now = std::time(nullptr);
  int examined = 0;
  while (const dirent* e = ::readdir(dir)) {
    if (++examined > kMostEntriesExamined) break;
    const pid_t pid = TemporaryOwner(e->d_name);
    if (pid <= 0) continue;
    const std::string path = folder + "/" + e->d_name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) continue;
    const bool writerGone = pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
    if (writerGone || now - st.st_mtime > kStaleTempSeconds) ::unlink(path.c_str());
  }
  ::closedir(dir);
}

int OpenAppendFile(const std::string& path, bool truncate, std::string& reason) {
  reason.clear();
  // O_NONBLOCK: a FIFO without a reader fails at once (ENXIO) instead of waiting for one.
  const int flags =
      O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (truncate ? O_TRUNC : 0);
  const int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) {
    const int err = errno;
    struct stat st {};
    if (err == ELOOP && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
      reason = "is a symbolic link (not followed)";
    else if (err == ENXIO) reason = "is a FIFO with no reader";
    else reason = Because("could not be opened", err);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) reason = Because("could not be examined", errno);
  else if (!S_ISREG(st.st_mode)) reason = NotRegularFileReason(st.st_mode);
  if (!reason.empty()) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool WriteAllTo(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace engine
