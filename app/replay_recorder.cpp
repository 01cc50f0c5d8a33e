/*
 * Records a run to disk as it happens and names the replays kept in a folder. Input events go to
 * the encoder as they arrive, BeforeFrame closes them with the frame's op, and AfterFrame adds a
 * checksum at times and writes out what has gathered. The calls must keep that order, since an
 * input belongs to the frame op that follows it. The first failed write stops the file for good,
 * and Close reports it.
 */
#include "app/replay_recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "engine/core/file_read.h"
#include "engine/core/file_write.h"
#include "engine/core/log.h"
#include "engine/platform/player_prefs.h"
#include "engine/platform/settings.h"
#include "engine/platform/screen.h"
#include "game/match/kw_game_manager.h"

namespace {
// The limit for each of the three texts a header holds: together 3 MiB, within the 4 MiB header
// that ParseReplay accepts.
constexpr std::size_t kMaxRecordedFile = 1u << 20;
constexpr const char* kReplaySuffix = ".replay";

/// The file's text, or "" when it cannot be read (a missing file plays as an absent one).
std::string TextOf(const std::string& path) {
  std::string text;
  if (path.empty() || !engine::ReadSmallFile(path, kMaxRecordedFile, text).ok()) return {};
  return text;
}

std::string RecordsPath(const std::string& settingsPath) {
  const std::string& file = engine::Settings::Get().backendRecordsFile;
  if (!file.empty()) return file;
  return (std::filesystem::path(settingsPath).parent_path() / "backend_records.json").string();
}
}  // namespace

ReplayHeader CurrentReplayHeader(std::uint64_t seed, int leaders, int people, int matches, const std::string& scene) {
  ReplayHeader h;
  h.seed = seed;
  h.leaders = leaders;
  h.people = people;
  h.matches = matches;
  h.scene = scene;
  const std::string settings = engine::Settings::path();
  h.settingsText = TextOf(settings);
  h.recordsText = TextOf(RecordsPath(settings));
  h.prefsText = TextOf(engine::PlayerPrefs::path());
  return h;
}

// FNV-1a over the bytes, so group order counts and a position that differs in its last bit shows.
// With no manager the starting value comes back. A null group is skipped.
std::uint32_t MatchChecksum() {
  const Kw_GameManager* m = Kw_GameManager::Instance.Get();
  std::uint32_t h = 2166136261u;
  auto add = [&h](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) h = (h ^ ((v >> (8 * i)) & 0xFF)) * 16777619u;
  };
  auto addFloat = [&add](float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    add(v);
  };
  if (!m) return h;
  for (const GroupRef& g : m->data) {
    if (!g) continue;
    add(static_cast<std::uint32_t>(g->GroupCount));
    add(static_cast<std::uint32_t>(g->KillCount));
    add(g->isDead ? 1u : 0u);
    if (const engine::Object* leader = g->groupLeader.Get()) {
      const engine::Vector3 p = leader->transform().position();
      addFloat(p.x);
      addFloat(p.z);
    }
  }
  return h;
}

std::unique_ptr<ReplayRecorder> ReplayRecorder::Open(const std::string& path, const ReplayHeader& header,
                                                     std::string& error) {
  const int fd = engine::OpenAppendFile(path, true, error);
  if (fd < 0) return nullptr;
  // The constructor is private, so std::make_unique cannot reach it. From here the object owns fd,
  // and its destructor closes it on the failure below.
  std::unique_ptr<ReplayRecorder> r(new ReplayRecorder(path, header, fd));
  r->Write(r->encoder_.Flush());
  if (r->failed_) {
    error = "could not be written (" + std::string(std::strerror(errno)) + ")";
    return nullptr;
  }
  return r;
}

ReplayRecorder::ReplayRecorder(const std::string& path, const ReplayHeader& header, int fd)
    : path_(path), encoder_(header), fd_(fd) {}

ReplayRecorder::~ReplayRecorder() { Close(); }

void ReplayRecorder::BeforeFrame(float dt) { encoder_.Frame(dt, engine::Screen::width(), engine::Screen::height()); }

void ReplayRecorder::AfterFrame() {
  // Written at each checksum, so that a run killed outright leaves all but its last second.
  const bool check = encoder_.frames() % kCheckEvery == 0;
  // BeforeFrame has counted this frame already: checks follow frames 30, 60, 90. Flushing here, at
  // a frame's end, keeps an input and its frame in one chunk.
  if (check) encoder_.Check(MatchChecksum());
  if (check || encoder_.Full()) Write(encoder_.Flush());
}

void ReplayRecorder::Write(std::string_view bytes) {
  // After a failure later bytes are dropped: written behind a gap, they would make the file
  // damaged rather than cut short.
  if (fd_ < 0 || failed_) return;
  if (!engine::WriteAllTo(fd_, bytes)) {
    failed_ = true;
    engine::Log::Warning("the replay " + path_ + " could not be written (" + std::strerror(errno) + "): it stops here");
  }
}

// A second call, such as the destructor's, writes nothing and returns the first result.
bool ReplayRecorder::Close() {
  if (fd_ < 0) return !failed_;
  Write(encoder_.Finish());
  if (!failed_ && ::fsync(fd_) != 0) {
    failed_ = true;
    engine::Log::Warning("the replay " + path_ + " could not be written (" + std::strerror(errno) + ")");
  }
  ::close(fd_);
  fd_ = -1;
  return !failed_;
}

std::vector<std::string> KeptReplays(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() > std::strlen(kReplaySuffix) && name.ends_with(kReplaySuffix) &&
        it->symlink_status(ec).type() == std::filesystem::file_type::regular)
      names.push_back(name);
    if (names.size() > 1000) break;  // a folder filled by hand is not searched to its end
  }
  // The names begin with the time they were started, so the order of the names is their age.
  std::sort(names.begin(), names.end());
  for (std::string& n : names) n = folder + "/" + n;
  return names;
}

std::string NextKeptReplay(const std::string& folder, std::size_t keep) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return {};
  std::vector<std::string> kept = KeptReplays(folder);
  // With keep 10 and 10 files, one goes and the new one makes 10 again; keep 0 removes nothing.
  // The name is erased even if the removal failed, so the loop ends.
  while (keep > 0 && kept.size() >= keep) {
    std::filesystem::remove(kept.front(), ec);
    kept.erase(kept.begin());
  }
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  const long ms =
      static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char name[64];
  // Zero padding and UTC keep name order equal to time order: 7 ms is 007, before 012. The process
  // id parts runs started in the same millisecond.
  std::snprintf(name, sizeof name, "%04d%02d%02d-%02d%02d%02d-%03ld-%d%s", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, ms, static_cast<int>(::getpid()), kReplaySuffix);
  return folder + "/" + name;
}
