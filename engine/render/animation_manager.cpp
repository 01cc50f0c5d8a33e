#include "engine/render/animation_manager.h"

#include <vector>

#include "engine/core/file_read.h"
#include "engine/core/log.h"
#include "engine/core/engine_state.h"
#include "engine/render/figure_rig.h"

namespace engine {
namespace {

/// Reads the bundle's bytes, or says in `problem` why there are none.
bool ReadBundle(const std::string& path, std::vector<std::uint8_t>& out, std::string& problem) {
  std::string text;
  const FileReadResult read = ReadSmallFile(path, kMaxAnimationBundleBytes, text);
  if (!read.ok()) {
    problem = read.status == FileReadStatus::Missing ? "animation bundle not found at " + path
                                                     : "animation bundle " + path + " " + read.reason;
    return false;
  }
  out.assign(text.begin(), text.end());
  return true;
}

// Versions count across the process, so a renderer never mistakes one engine's bundle for
// another's that happens to have the same count.
int NextVersion() {
  static int version = 0;
  return ++version;
}

}  // namespace

// The current engine's: a new engine starts with no bundle, and its game scene loads the one it
// needs.
AnimationManager& AnimationManager::Instance() { return EngineState::Current().Get<AnimationManager>(); }

void AnimationManager::Unload() {
  bundle_ = {};
  loaded_ = false;
  version_ = NextVersion();
}

bool AnimationManager::Finish(AnimationBundle&& bundle, const std::string& path) {
  if (bundle.boneCount != figure_rig::kBoneCount) {
    Log::Warning("animation bundle " + path + " has " + std::to_string(bundle.boneCount) + " bones, the figure " +
                 std::to_string(figure_rig::kBoneCount) + ": figures keep their rest pose");
    return false;
  }
  bundle_ = std::move(bundle);
  loaded_ = true;
  version_ = NextVersion();
  return true;
}

bool AnimationManager::LoadNow(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  std::string problem;
  if (!ReadBundle(path, bytes, problem)) {
    Log::Warning(problem + ": figures keep their rest pose");
    return false;
  }
  AnimationBundle b;
  std::string error;
  if (!ParseAnimationBundle(bytes, b, error)) {
    Log::Warning("animation bundle " + path + " is damaged (" + error + "): figures keep their rest pose");
    return false;
  }
  return Finish(std::move(b), path);
}

Routine AnimationManager::LoadAnimationAssetBundle(std::string path) {
  // Reading and checking are split over frames so a larger bundle never stalls one frame.
  std::vector<std::uint8_t> bytes;
  std::string problem;
  const bool found = ReadBundle(path, bytes, problem);
  co_await NextFrame{};
  if (!found) {
    Log::Warning(problem + ": figures keep their rest pose");
    co_return;
  }
  AnimationBundle b;
  std::string error;
  if (!ParseAnimationBundle(bytes, b, error)) {
    Log::Warning("animation bundle " + path + " is damaged (" + error + "): figures keep their rest pose");
    co_return;
  }
  co_await NextFrame{};
  Finish(std::move(b), path);
}

}  // namespace engine
