#include "app/batch.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <string>

#include "app/stop_signal.h"

namespace {
using Clock = std::chrono::steady_clock;

struct Child {
  pid_t pid = -1;
  int fd = -1;
  std::uint64_t seed = 0;
  Clock::time_point started;
  std::string output;
  bool eof = false;
};

/// Writes all of `text` to `fd`; false when the pipe closed first.
bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

/// The child's side: no terminal output of its own (the bar and the table are the parent's),
/// the match, its row down the pipe.
[[noreturn]] void RunChild(int fd, std::uint64_t seed, const BatchWorker& worker, pid_t parent) {
  // A worker whose batch is gone (killed outright) has nobody to send its row to.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(4);  // gone already, before the line above took effect
  const int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (null > 2) close(null);
  }
  int rc = 0;
  try {
    const BatchRow row = worker(seed);
    if (!WriteAll(fd, row.Json() + "\n")) rc = 3;
  } catch (const std::exception& e) {
    WriteAll(fd, BatchRow::Failed(seed, "failed", e.what()).Json() + "\n");
    rc = 1;
  }
  close(fd);
  // No exit handlers: they belong to the parent's copy of the process.
  _exit(rc);
}

/// Why a child that sent no good row failed, from its wait status.
BatchRow FailedRow(std::uint64_t seed, int status) {
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    const char* name = strsignal(sig);
    return BatchRow::Failed(seed, "crashed", "signal " + std::to_string(sig) + " (" + (name ? name : "?") + ")");
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
    return BatchRow::Failed(seed, "failed", "exit status " + std::to_string(WEXITSTATUS(status)));
  return BatchRow::Failed(seed, "failed", "no result row");
}

class Progress {
 public:
  Progress(std::FILE* out, int total) : out_(out), total_(total), bar_(out && isatty(fileno(out))) {}

  void Update(int done, int failed, double seconds) {
    if (!out_) return;
    if (bar_) {
      const auto now = Clock::now();
      if (done < total_ && now - last_ < std::chrono::milliseconds(100)) return;
      last_ = now;
      constexpr int kWidth = 30;
      const int filled = total_ > 0 ? done * kWidth / total_ : kWidth;
      std::string bar(static_cast<std::size_t>(filled), '#');
      bar.resize(kWidth, '.');
      std::fprintf(out_, "\r[%s] %d/%d matches, %d failed, %.1f s", bar.c_str(), done, total_, failed, seconds);
      if (done == total_) std::fputc('\n', out_);
      std::fflush(out_);
      return;
    }
    // Elsewhere (a log, a pipe) a line at each tenth, without carriage returns.
    const int tenth = total_ > 0 ? done * 10 / total_ : 10;
    if (tenth == lastTenth_) return;
    lastTenth_ = tenth;
    std::fprintf(out_, "batch: %d of %d matches, %d failed, %.1f s\n", done, total_, failed, seconds);
    std::fflush(out_);
  }

  /// Ends a bar left mid-line.
  void Interrupted() {
    if (out_ && bar_) std::fputc('\n', out_);
  }

 private:
  std::FILE* out_;
  int total_;
  bool bar_;
  int lastTenth_ = 0;
  Clock::time_point last_{};
};
}  // namespace

int AvailableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<int>(n) : 1;
}

BatchResult RunBatch(const BatchDef& def, const BatchWorker& worker) {
  BatchResult result;
  const auto start = Clock::now();
  const int jobs = std::max(1, def.jobs > 0 ? def.jobs : AvailableCores());
  const auto timeout = std::chrono::duration<double>(def.matchTimeout);
  std::map<std::uint64_t, BatchRow> rows;
  std::vector<Child> running;
  Progress progress(def.progress, def.matches);
  int next = 0, failed = 0;
  auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  auto finish = [&](std::uint64_t seed, BatchRow row) {
    if (!row.ok()) ++failed;
    rows[seed] = std::move(row);
    progress.Update(static_cast<int>(rows.size()), failed, elapsed());
  };

  while (static_cast<int>(rows.size()) < def.matches) {
    if (const int sig = StopSignal()) {
      result.stoppedBy = sig;
      break;
    }
    while (static_cast<int>(running.size()) < jobs && next < def.matches) {
      const std::uint64_t seed = def.firstSeed + static_cast<std::uint64_t>(next++);
      int fds[2];
      if (pipe2(fds, O_CLOEXEC) != 0) {
        finish(seed, BatchRow::Failed(seed, "failed", std::string("no pipe: ") + std::strerror(errno)));
        continue;
      }
      // Whatever is buffered would be written twice, once by each copy.
      std::fflush(nullptr);
      const pid_t parent = getpid();
      const pid_t pid = fork();
      if (pid == 0) {
        close(fds[0]);
        RunChild(fds[1], seed, worker, parent);
      }
      close(fds[1]);
      if (pid < 0) {
        close(fds[0]);
        finish(seed, BatchRow::Failed(seed, "failed", std::string("no process: ") + std::strerror(errno)));
        continue;
      }
      running.push_back({pid, fds[0], seed, Clock::now(), {}, false});
    }
    if (running.empty()) continue;

    std::vector<pollfd> polls;
    // A closed pipe is not watched again (poll skips negative descriptors).
    for (const Child& c : running) polls.push_back({c.eof ? -1 : c.fd, POLLIN, 0});
    // Wakes at least every 50 ms to look at the clock and the stop signal, and at once while a
    // child that has closed its pipe is still to exit (it does so a moment later).
    const bool exiting = std::any_of(running.begin(), running.end(), [](const Child& c) { return c.eof; });
    const int n = poll(polls.data(), polls.size(), exiting ? 1 : 50);
    if (n < 0 && errno != EINTR) break;
    for (std::size_t i = 0; i < running.size(); ++i) {
      if (n <= 0 || !(polls[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      const ssize_t got = read(running[i].fd, buf, sizeof buf);
      if (got > 0) running[i].output.append(buf, static_cast<std::size_t>(got));
      else if (got == 0 || errno != EINTR) running[i].eof = true;
    }
    for (std::size_t i = 0; i < running.size();) {
      Child& c = running[i];
      const bool late = Clock::now() - c.started > timeout;
      int status = 0;
      // A child is done when it has closed its pipe and exited; one that does neither in time
      // is killed.
      bool reaped = false;
      if (c.eof) {
        pid_t w;
        while ((w = waitpid(c.pid, &status, WNOHANG)) < 0 && errno == EINTR) {
        }
        reaped = w == c.pid;
      }
      if (!reaped && !late) {
        ++i;
        continue;
      }
      if (!reaped) {
        kill(c.pid, SIGKILL);
        while (waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
        }
      }
      close(c.fd);
      if (!reaped) {
        char detail[64];
        std::snprintf(detail, sizeof detail, "no result after %.1f s", def.matchTimeout);
        finish(c.seed, BatchRow::Failed(c.seed, "timed out", detail));
      } else {
        const auto line = c.output.substr(0, c.output.find('\n'));
        std::optional<BatchRow> row = BatchRow::FromJson(line);
        const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (row && row->seed == c.seed && (clean || !row->ok())) finish(c.seed, std::move(*row));
        else finish(c.seed, FailedRow(c.seed, status));
      }
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }

  // Stopped: no child outlives the batch.
  for (Child& c : running) {
    kill(c.pid, SIGKILL);
    int status = 0;
    while (waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
    }
    close(c.fd);
  }
  if (result.stoppedBy) progress.Interrupted();
  for (auto& [seed, row] : rows) result.rows.push_back(std::move(row));
  result.wallSeconds = elapsed();
  return result;
}
