/*
 * Simulates one video ad at a time as a small state machine kept in the current engine's state.
 * Show draws the outcome and sets a countdown; Poll, run each frame by the module, counts it down
 * and then reports the outcome. Initialize must have succeeded before Show accepts anything.
 */
#include "engine/services/video_ads.h"

#include <algorithm>
#include <cctype>

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"

namespace engine {
namespace {

struct State {
  VideoAdsDef def;
  bool initialized = false;
  bool testMode = false;
  int initializeCalls = 0;
  bool showing = false;
  double left = 0;
  VideoAds::ShowResult result = VideoAds::ShowResult::Finished;
  VideoAds::ShowCallback callback;
};
// The current engine's: a new engine is a new process for the service.
State& S() { return EngineState::Current().Get<State>(); }

}  // namespace

// An ad already showing keeps its outcome and length, which Show has fixed.
void VideoAds::Configure(const VideoAdsDef& def) { S().def = def; }

void VideoAds::Initialize(const std::string& gameId, bool test) {
  if (S().initialized) return;
  // Counts rejected ids too, but not calls made after a successful start.
  ++S().initializeCalls;
  const bool digits =
      gameId.size() == 5 && std::all_of(gameId.begin(), gameId.end(), [](unsigned char c) { return std::isdigit(c); });
  if (!digits) {
    Log::Warning("video ads: the game id must be five digits; the service stays off");
    return;
  }
  S().initialized = true;
  S().testMode = test;
}

bool VideoAds::isInitialized() { return S().initialized; }
bool VideoAds::testMode() { return S().testMode; }
int VideoAds::initializeCalls() { return S().initializeCalls; }

bool VideoAds::IsReady(std::string_view) { return S().initialized; }
bool VideoAds::isShowing() { return S().showing; }

bool VideoAds::Show(std::string_view zone, ShowCallback callback) {
  State& s = S();
  if (!IsReady(zone) || s.showing) return false;
  s.showing = true;
  RandomStream& random = Random::Stream(kStreamName);
  // The draw happens even at a fill rate of 1, so each accepted show uses at least one number of
  // the stream; a second is drawn only for a filled ad with a skip rate above 0.
  const bool filled = random.value() < s.def.fillRate || s.def.fillRate >= 1;
  const bool skipped = filled && s.def.skipRate > 0 && random.value() < s.def.skipRate;
  s.result = !filled ? ShowResult::Failed : skipped ? ShowResult::Skipped : ShowResult::Finished;
  // Gives 0, 1.5 or 3 seconds; at 0 the next Poll ends the ad even if no time has passed.
  s.left = !filled ? 0 : skipped ? adSeconds / 2 : adSeconds;
  s.callback = std::move(callback);
  return true;
}

void VideoAds::Poll(double seconds) {
  State& s = S();
  if (!s.showing) return;
  s.left -= seconds;
  if (s.left > 0) return;
  s.showing = false;
  // The callback may show the next ad: it gets a fresh slot.
  ShowCallback done = std::move(s.callback);
  s.callback = {};
  // The result is passed by value, so a Show inside the callback can overwrite s.result without
  // harm.
  if (done) done(s.result);
}

void VideoAdsModule::OnBeginFrame() { VideoAds::Poll(Time::unscaledDeltaTime()); }

}  // namespace engine
