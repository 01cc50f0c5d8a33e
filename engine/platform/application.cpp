#include "engine/platform/application.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/static_reset.h"
#include "engine/core/time.h"

namespace engine {
namespace {

std::string& BrowserCommand() {
  static std::string cmd = "xdg-open";
  return cmd;
}

struct OpenLimit {
  double lastOpen = 0;
  bool opened = false;
};

OpenLimit& Limit() {
  static OpenLimit limit;
  return limit;
}

// Each engine starts with no open behind it.
StaticReset limitReset{[] { Limit() = OpenLimit{}; }};

// The link names the running binary wherever it was started from: /opt/game/bin/app gives
// /opt/game/bin. If it cannot be read, the working directory stands in; the error_code overloads
// keep both calls from throwing.
std::string ExecutableDir() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::current_path(ec).string();
  return exe.parent_path().string();
}

}  // namespace

bool Application::IsWebAddress(const std::string& url) {
  auto startsWith = [&](const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    if (url.size() <= n) return false;
    for (std::size_t i = 0; i < n; ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    return true;
  };
  if (url.size() > kMaxAddressBytes) return false;
  if (!startsWith("http://") && !startsWith("https://")) return false;
  // A control character or space could never be part of a real address.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

void Application::SetBrowserCommand(std::string program) { BrowserCommand() = std::move(program); }

bool Application::OpenURL(const std::string& url) {
  if (!IsWebAddress(url)) {
    Log::Warning("OpenURL refused an address that is not http or https: \"" + LogValue(url) + "\"");
    return false;
  }
  // Taps that land on a link in a burst (a stuck finger, a script) would open a browser each.
  // The engine's unscaled clock: real seconds in a window, the frames' own in a headless run
  // (whose log then depends on its seed and inputs alone).
  OpenLimit& limit = Limit();
  const double now = Time::realtimeSinceStartup();
  if (limit.opened && now - limit.lastOpen < kSecondsBetweenOpens) {
    Log::Warning("OpenURL refused \"" + LogValue(url) + "\": an address was opened less than a second ago");
    return false;
  }
  limit.opened = true;
  limit.lastOpen = now;
  // The exec result comes back through a close-on-exec pipe: nothing read means it started.
  int pipeFd[2];
  if (pipe2(pipeFd, O_CLOEXEC) != 0) {
    Log::Warning(std::string("OpenURL could not start the browser: ") + std::strerror(errno));
    return false;
  }
  const std::string program = BrowserCommand();
  const pid_t child = fork();
  if (child < 0) {
    close(pipeFd[0]);
    close(pipeFd[1]);
    Log::Warning(std::string("OpenURL could not start the browser: ") + std::strerror(errno));
    return false;
  }
  if (child == 0) {
    // Fork twice so the browser is never our zombie; the middle process exits at once.
    const pid_t grandchild = fork();
    if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
    setsid();
    const int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      dup2(devnull, 0);
      dup2(devnull, 1);
      dup2(devnull, 2);
    }
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(url.c_str()), nullptr};
    execvp(argv[0], argv);
    const int err = errno;
    [[maybe_unused]] ssize_t w = write(pipeFd[1], &err, sizeof err);
    _exit(127);
  }
  close(pipeFd[1]);
  int status = 0;
  waitpid(child, &status, 0);
  int err = 0;
  ssize_t n;
  do n = read(pipeFd[0], &err, sizeof err);
  while (n < 0 && errno == EINTR);
  close(pipeFd[0]);
  if (n > 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    Log::Warning("OpenURL could not start " + program + ": " + (n > 0 ? std::strerror(err) : "fork failed"));
    return false;
  }
  Log::Info("opened " + LogValue(url));
  return true;
}

std::string Application::streamingAssetsPath() {
  // The override is returned without checking that the folder exists; an empty value counts as
  // unset.
  if (const char* env = std::getenv("THRONG_STREAMING_ASSETS"); env && *env) return env;
  const std::filesystem::path dir = ExecutableDir();
  std::error_code ec;
  for (const auto& candidate : {dir / "StreamingAssets", dir.parent_path() / "StreamingAssets"})
    if (std::filesystem::is_directory(candidate, ec)) return candidate.string();
  // With neither folder present, the first choice is still returned, so a later open fails on the
  // expected path.
  return (dir / "StreamingAssets").string();
}

std::string Application::persistentDataPath(std::string& whyNone) {
  // Clears any reason left in the caller's string by an earlier call.
  whyNone.clear();
  // The override is taken as given or not at all: falling back to the player's own folder
  // would let a run meant to be kept apart (a test, a script) write there.
  if (const char* env = std::getenv("THRONG_DATA_DIR"); env && *env) {
    if (env[0] == '/') return env;
    whyNone = std::string("THRONG_DATA_DIR \"") + env + "\" is not an absolute path";
    return {};
  }
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return std::string(xdg) + "/throng";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/share/throng";
  whyNone = home && *home ? std::string("HOME \"") + home + "\" is not an absolute path" : "HOME is not set";
  return {};
}

std::string Application::persistentDataPath() {
  std::string whyNone;
  return persistentDataPath(whyNone);
}

}  // namespace engine
