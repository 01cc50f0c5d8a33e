#include "engine/render/animation_manager.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/figure_rig.h"

namespace engine {
namespace {

bool ReadFile(const std::string& path, std::vector<std::uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

AnimationManager& AnimationManager::Instance() {
  static AnimationManager manager;
  return manager;
}

void AnimationManager::Unload() {
  bundle_ = {};
  loaded_ = false;
  ++version_;
}

bool AnimationManager::Finish(AnimationBundle&& bundle, const std::string& path) {
  if (bundle.boneCount != figure_rig::kBoneCount) {
    Log::Warning("animation bundle " + path + " has " + std::to_string(bundle.boneCount) + " bones, the figure " +
                 std::to_string(figure_rig::kBoneCount) + ": figures keep their rest pose");
    return false;
  }
  bundle_ = std::move(bundle);
  loaded_ = true;
  ++version_;
  return true;
}

bool AnimationManager::LoadNow(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (!ReadFile(path, bytes)) {
    Log::Warning("animation bundle not found at " + path + ": figures keep their rest pose");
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
  const bool found = ReadFile(path, bytes);
  co_await NextFrame{};
  if (!found) {
    Log::Warning("animation bundle not found at " + path + ": figures keep their rest pose");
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
