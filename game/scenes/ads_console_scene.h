// The ad test console as a scene of its own ("throng --scene AdsConsole"): the console, the
// analytics start, the second ads service's settings, and the ad panel that shows its ads.
#pragma once

#include "engine/core/engine.h"

inline constexpr const char* kAdsConsoleSceneName = "AdsConsole";

void BuildAdsConsoleScene();
void RegisterAdsConsoleScene(engine::Engine& engine);
