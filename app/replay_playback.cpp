/*
 * Gets a replay ready to play: reads and checks the file, turns its header into options, and puts
 * its preferences, and on request its settings, in place of those in use. LoadReplay comes first,
 * as the replay it fills feeds the other two. ReplayDataFolder changes process-wide state, an
 * environment variable and the loaded settings and preferences, and its destructor puts the
 * variable back, so overlapping objects must end in reverse order of creation.
 */
#include "app/replay_playback.h"

#include "app/replay_recorder.h"
#include "engine/core/file_read.h"
#include "engine/core/file_write.h"
#include "engine/platform/player_prefs.h"
#include "engine/platform/settings.h"

#include <cstdlib>

bool LoadReplay(const std::string& path, bool anyway, ReplayData& out, std::string& refusal, std::string& notice,
                bool& settingsDiffer) {
  settingsDiffer = false;
  refusal.clear();
  notice.clear();
  std::string bytes, why;
  const engine::FileReadResult read = engine::ReadSmallFile(path, kMaxReplayBytes, bytes);
  // Three outcomes: why stays empty for a whole file, why with a notice means an incomplete replay
  // that plays anyway, and why alone is refused below.
  if (!read.ok()) why = read.status == engine::FileReadStatus::Missing ? "does not exist" : read.reason;
  else if (!ParseReplay(bytes, out, why) && anyway && !out.complete && out.frames > 0)
    notice = "the replay '" + path + "' " + why + "; playing the frames it holds";
  if (!why.empty() && notice.empty()) {
    refusal = "the replay '" + path + "' " + why;
    return false;
  }
  const ReplayHeader& h = out.header;
  std::string differs;
  if (h.version != kProgramVersion) differs = "was recorded by " + h.version + ", this is " + kProgramVersion;
  // Only the settings and records texts count in the hash, so the scene values passed here are
  // fillers.
  if (h.PlayHash() != CurrentReplayHeader(h.seed, 0, 0, 1, {}).PlayHash()) {
    settingsDiffer = true;
    if (differs.empty()) differs = "was recorded under other settings or backend records than these";
  }
  if (differs.empty()) return true;
  const std::string line = "the replay '" + path + "' " + differs;
  if (!anyway) {
    refusal = line + " (--replay-anyway plays it all the same)";
    return false;
  }
  notice += (notice.empty() ? "" : "\n") + line +
            (settingsDiffer ? "; playing it all the same, under the settings it was recorded with"
                            : "; playing it all the same");
  return true;
}

Options ReplayOptions(const ReplayData& replay, const Options& base) {
  const ReplayHeader& h = replay.header;
  Options o;
  o.headless = base.headless;
  o.json = base.json;
  o.logFile = base.logFile;
  o.frameTimes = base.frameTimes;
  o.screenshots = base.screenshots;
  o.seed = h.seed;
  o.leaders = h.leaders;
  o.people = h.people;
  o.matches = h.matches;
  o.scene = h.scene;
  // The window takes the first frame's size; without a frame the defaults of Options stay.
  for (const ReplayOp& op : replay.ops)
    if (op.kind == ReplayOp::Kind::Frame) {
      o.windowWidth = op.width;
      o.windowHeight = op.height;
      break;
    }
  return o;
}

namespace {
constexpr const char* kSettingsVariable = "THRONG_SETTINGS";
}

ReplayDataFolder::ReplayDataFolder(const ReplayHeader& header, bool recordedSettings) {
  if (folder_.path().empty()) {
    error_ = folder_.error();
    return;
  }
  if (recordedSettings) {
    const std::string file = folder_.path() + "/replay-settings.json";
    const engine::FileWriteResult w = engine::WriteFileAtomically(file, header.settingsText);
    if (!w.ok) {
      error_ = "the replay's settings '" + file + "' " + w.reason;
      return;
    }
    // Copied before setenv, which may invalidate the pointer getenv gave. The optional keeps a
    // variable that was unset apart from one set to nothing.
    if (const char* was = std::getenv(kSettingsVariable)) previousSettings_ = was;
    setenv(kSettingsVariable, file.c_str(), 1);
    // Set only once the variable is changed, so after an earlier failure the destructor leaves it
    // alone.
    settingsSwapped_ = true;
    engine::Settings::Reload();
  }
  engine::PlayerPrefs::Reload();
  const std::string prefs = engine::PlayerPrefs::path();
  if (!header.prefsText.empty() && !prefs.empty()) {
    const engine::FileWriteResult w = engine::WriteFileAtomically(prefs, header.prefsText);
    if (!w.ok) error_ = "the replay's preferences '" + prefs + "' " + w.reason;
  }
  engine::PlayerPrefs::Reload();
}

ReplayDataFolder::~ReplayDataFolder() {
  if (settingsSwapped_) {
    if (previousSettings_) setenv(kSettingsVariable, previousSettings_->c_str(), 1);
    else unsetenv(kSettingsVariable);
    engine::Settings::Reload();
  }
  // The folder goes back to the one before: what is in memory must be read from it again.
  engine::PlayerPrefs::Reload();
}
