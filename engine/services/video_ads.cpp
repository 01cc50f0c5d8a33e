#include "engine/services/video_ads.h"

#include <algorithm>
#include <cctype>

#include "engine/core/log.h"
#include "engine/core/static_reset.h"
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
State state;
StaticReset stateReset{[] {
  state = State{};
  VideoAds::adSeconds = 3.0;
}};

}  // namespace

void VideoAds::Initialize(const std::string& gameId, bool test) {
  if (state.initialized) return;
  ++state.initializeCalls;
  const bool digits =
      gameId.size() == 5 && std::all_of(gameId.begin(), gameId.end(), [](unsigned char c) { return std::isdigit(c); });
  if (!digits) {
    Log::Warning("video ads: the game id must be five digits; the service stays off");
    return;
  }
  state.initialized = true;
  state.testMode = test;
}

bool VideoAds::isInitialized() { return state.initialized; }
bool VideoAds::testMode() { return state.testMode; }
int VideoAds::initializeCalls() { return state.initializeCalls; }

bool VideoAds::IsReady(std::string_view) { return state.initialized && state.testMode; }
bool VideoAds::isShowing() { return state.showing; }

bool VideoAds::Show(std::string_view zone, ShowCallback callback) {
  if (!IsReady(zone) || state.showing) return false;
  state.showing = true;
  state.left = adSeconds;
  state.callback = std::move(callback);
  return true;
}

void VideoAds::Poll(double seconds) {
  if (!state.showing) return;
  state.left -= seconds;
  if (state.left > 0) return;
  state.showing = false;
  // The callback may show the next ad: it gets a fresh slot.
  ShowCallback done = std::move(state.callback);
  state.callback = {};
  if (done) done(ShowResult::Finished);
}

void VideoAdsModule::OnBeginFrame() { VideoAds::Poll(Time::unscaledDeltaTime()); }

}  // namespace engine
