/*
 * Names the replay files that matches record to and rescues those of failed matches before the
 * batch's data folder is removed. BatchReplayPath puts the seed into the file name;
 * KeepFailedReplays later reads it back through SeedOf and moves the matching files beside the
 * report or into a new temporary folder. A change to the name's form must be made in both places.
 */
#include "app/batch_replays.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <system_error>

#include "engine/platform/application.h"

namespace {
constexpr const char* kFolder = "batch-replays";

/// The seed a worker's file name starts with ("seed-<N>-<pid>.replay"); false for other names.
bool SeedOf(const std::string& name, std::uint64_t& seed) {
  if (name.rfind("seed-", 0) != 0 || !name.ends_with(".replay")) return false;
  char* end = nullptr;
  // Parsing stops at the first character that is no digit: "seed-42-917.replay" gives 42 and stops
  // at the dash, while "seed-42.replay" stops at the dot and is refused.
  seed = std::strtoull(name.c_str() + 5, &end, 10);
  return end && *end == '-';
}
}  // namespace

std::string BatchReplayPath(std::uint64_t seed) {
  const std::string data = engine::Application::persistentDataPath();
  if (data.empty()) return {};
  std::error_code ec;
  // A folder that already exists is no error, so workers running side by side can all make this
  // call.
  std::filesystem::create_directories(data + "/" + kFolder, ec);
  if (ec) return {};
  // The process id keeps apart the same seed played under each point of a sweep.
  return data + "/" + kFolder + "/seed-" + std::to_string(seed) + "-" + std::to_string(::getpid()) + ".replay";
}

std::string KeepFailedReplays(const std::string& dataFolder, const std::vector<BatchRow>& rows,
                              const std::string& reportFile, std::string& error) {
  error.clear();
  std::set<std::uint64_t> failed;
  for (const BatchRow& r : rows)
    if (!r.ok()) failed.insert(r.seed);
  if (failed.empty()) return {};
  std::vector<std::filesystem::path> left;
  std::error_code ec;
  // A missing folder sets `ec` and ends the loop at once; with nothing collected, the function
  // returns empty and reports no error.
  for (std::filesystem::directory_iterator it(dataFolder + "/" + kFolder, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::uint64_t seed = 0;
    if (SeedOf(it->path().filename().string(), seed) && failed.count(seed)) left.push_back(it->path());
  }
  if (left.empty()) return {};
  std::string to;
  if (!reportFile.empty()) {
    to = reportFile + ".replays";
    std::filesystem::create_directories(to, ec);
    if (ec) {
      error = "the folder '" + to + "' for the failed matches' replays could not be made (" + ec.message() + ")";
      return {};
    }
  } else {
    const char* tmp = std::getenv("TMPDIR");
    // A relative TMPDIR is passed over for /tmp. mkdtemp fills in the X's within this string,
    // which then holds the real folder name.
    std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/throng-failed-replays-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
      error = "no folder for the failed matches' replays could be made under '" + pattern + "'";
      return {};
    }
    to = pattern;
  }
  for (const std::filesystem::path& p : left) {
    const std::filesystem::path dest = std::filesystem::path(to) / p.filename();
    std::filesystem::rename(p, dest, ec);
    // Another file system: copied, as the scratch folder goes with the batch.
    if (ec) std::filesystem::copy_file(p, dest, std::filesystem::copy_options::overwrite_existing, ec);
    // The remaining files are still tried, so `error` names the last one that failed, and the
    // folder is returned along with it.
    if (ec) error = "the replay '" + dest.string() + "' could not be kept (" + ec.message() + ")";
  }
  return to;
}
