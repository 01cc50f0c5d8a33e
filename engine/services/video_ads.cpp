/*
 * Simulates a video ad service with a countdown instead of playing anything. Initialize switches
 * it on, Show starts the countdown and keeps the callback, and Poll, run at each frame's beginning
 * with unscaled time, ends the ad and reports it finished. One State per engine holds it all, so
 * one ad shows at a time.
 */
#include "engine/services/video_ads.h"

#include <algorithm>
#include <cctype>

#include "engine/core/log.h"
#include "engine/core/engine_state.h"
#include "engine/core/time.h"

namespace engine {
namespace {

struct State {
  bool initialized = false;
  bool testMode = false;
  int initializeCalls = 0;
  bool showing = false;
  double left = 0;
  VideoAds::ShowCallback callback;
};
// The current engine's: a new engine is a new process for the service.
State& S() { return EngineState::Current().Get<State>(); }

}  // namespace

void VideoAds::Initialize(const std::string& gameId, bool test) {
  if (S().initialized) return;
  // Counted before the id is checked: a refused id counts, while calls after a successful one do
  // not.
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

bool VideoAds::IsReady(std::string_view) { return S().initialized && S().testMode; }
bool VideoAds::isShowing() { return S().showing; }

bool VideoAds::Show(std::string_view zone, ShowCallback callback) {
  if (!IsReady(zone) || S().showing) return false;
  S().showing = true;
  S().left = adSeconds;
  S().callback = std::move(callback);
  return true;
}

void VideoAds::Poll(double seconds) {
  if (!S().showing) return;
  S().left -= seconds;
  if (S().left > 0) return;
  S().showing = false;
  // The callback may show the next ad: it gets a fresh slot.
  ShowCallback done = std::move(S().callback);
  // A moved-from callback has no guaranteed value, so it is emptied here. Doing this after the
  // call would wipe the callback of an ad started inside it.
  S().callback = {};
  if (done) done(ShowResult::Finished);
}

void VideoAdsModule::OnBeginFrame() { VideoAds::Poll(Time::unscaledDeltaTime()); }

}  // namespace engine
