/*
 * Plays the batch for one combination after another, putting that combination's settings file in
 * force through an environment variable while RunBatch runs. It ends early at a file that cannot
 * be written or a batch that was stopped, and keeps the results gathered so far.
 */
#include "app/batch_sweep.h"

#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "engine/platform/settings.h"

namespace {
/// Points THRONG_SETTINGS at a file while alive (the batch's workers inherit it), and back at
/// what it was after.
class SettingsFileInUse {
 public:
  explicit SettingsFileInUse(const std::string& path) {
    // Kept as an optional, so that a variable that was unset is unset again and not left empty.
    if (const char* old = std::getenv(kVariable)) previous_ = old;
    setenv(kVariable, path.c_str(), 1);
    engine::Settings::Reload();
  }
  ~SettingsFileInUse() {
    if (previous_) setenv(kVariable, previous_->c_str(), 1);
    else unsetenv(kVariable);
    engine::Settings::Reload();
  }
  SettingsFileInUse(const SettingsFileInUse&) = delete;
  SettingsFileInUse& operator=(const SettingsFileInUse&) = delete;

 private:
  static constexpr const char* kVariable = "THRONG_SETTINGS";
  std::optional<std::string> previous_;
};
}  // namespace

SweepResult RunSweep(const BatchDef& def, const std::vector<SweepPoint>& points, const std::string& folder,
                     const BatchWorker& worker, std::FILE* progress) {
  SweepResult out;
  for (std::size_t i = 0; i < points.size() && !out.stoppedBy; ++i) {
    const std::string file = folder + "/settings-" + std::to_string(i + 1) + ".json";
    // The result then holds fewer batches than there are points.
    if (!WriteBatchSettings(file, points[i], out.error)) break;
    {
      const SettingsFileInUse settings(file);
      if (progress && points.size() > 1)
        std::fprintf(progress, "throng: combination %zu of %zu: %s\n", i + 1, points.size(),
                     SweepLabel(points[i]).c_str());
      out.batches.push_back(RunBatch(def, worker));
    }
    // The inner block has ended, so the old settings are back before the file goes.
    unlink(file.c_str());
    // The stopped batch stays in the result; the loop's condition then ends the sweep.
    out.stoppedBy = out.batches.back().stoppedBy;
    out.wallSeconds += out.batches.back().wallSeconds;
  }
  return out;
}
