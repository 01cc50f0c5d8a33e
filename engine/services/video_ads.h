// The second ads service, a stand-in for a video ads network: started once with a game id, it
// shows one ad at a time. A show gets an ad at the configured fill rate; one that gets none
// fails at the next poll, and a filled one lasts `adSeconds` of real time (moved on by
// VideoAdsModule) unless the viewer skips it, at the configured rate, halfway. Either way the
// result goes to the callback it was shown with, from a poll, never inside Show. The draws come
// from the service's own random stream (kStreamName), seeded from the run's seed. Nothing is drawn: the service only
// keeps the state the game asks.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/engine.h"

namespace engine {

struct VideoAdsDef {
  /// Share of shows that get an ad, 0 to 1; the others fail.
  double fillRate = 1;
  /// Share of filled shows that the viewer skips, 0 to 1.
  double skipRate = 0;
};

class VideoAds {
 public:
  /// How a shown ad ended.
  enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };
  using ShowCallback = std::function<void(ShowResult)>;

  static constexpr const char* kDefaultZone = "video";
  static constexpr const char* kStreamName = "video ads";

  /// How the service fills and how its ads end, from the next show on.
  static void Configure(const VideoAdsDef& def);
  /// Starts the service; a second call does nothing. A game id that is not five digits leaves
  /// the service unstarted, with one log line.
  static void Initialize(const std::string& gameId, bool testMode);
  static bool isInitialized();
  static bool testMode();
  static int initializeCalls();
  /// Whether the service can be asked to show an ad for `zone` (empty: the default zone): once
  /// it has started, in test mode or not; whether the show gets an ad is drawn as it starts.
  static bool IsReady(std::string_view zone = {});
  static bool isShowing();
  /// Shows an ad of `zone` when the service is ready and none is showing; false otherwise.
  static bool Show(std::string_view zone = {}, ShowCallback callback = {});
  /// Moves a shown ad on by `seconds` of real time.
  static void Poll(double seconds);
  /// Seconds a shown ad lasts; a skipped one ends halfway.
  static constexpr double adSeconds = 3.0;
};

/// Moves the second ads service on at the start of every frame.
class VideoAdsModule : public EngineModule {
 public:
  void OnBeginFrame() override;
};

}  // namespace engine
