// The second ads service, a stand-in for a video ads network: started once with a game id (in
// test mode every zone always has an ad ready), it shows one ad at a time; a shown ad lasts
// `adSeconds` of real time (moved on by VideoAdsModule) and then reports its result to the
// callback it was shown with. Nothing is drawn: the service only keeps the state the game asks.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/engine.h"

namespace engine {

class VideoAds {
 public:
  /// How a shown ad ended.
  enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };
  using ShowCallback = std::function<void(ShowResult)>;

  static constexpr const char* kDefaultZone = "video";

  /// Starts the service; a second call does nothing. A game id that is not five digits leaves
  /// the service unstarted, with one log line.
  static void Initialize(const std::string& gameId, bool testMode);
  static bool isInitialized();
  static bool testMode();
  static int initializeCalls();
  /// Whether an ad is ready for `zone` (empty: the default zone): only in test mode.
  static bool IsReady(std::string_view zone = {});
  static bool isShowing();
  /// Shows an ad of `zone` when one is ready and none is showing; false otherwise.
  static bool Show(std::string_view zone = {}, ShowCallback callback = {});
  /// Moves a shown ad on by `seconds` of real time.
  static void Poll(double seconds);
  /// Seconds a shown ad lasts.
  static constexpr double adSeconds = 3.0;
};

/// Moves the second ads service on at the start of every frame.
class VideoAdsModule : public EngineModule {
 public:
  void OnBeginFrame() override;
};

}  // namespace engine
