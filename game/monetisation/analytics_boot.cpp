/*
 * Points analytics at the data folder before starting it and signs in last; that sign-in may be
 * what first creates and stores the install id.
 */
#include "game/monetisation/analytics_boot.h"

#include "engine/platform/application.h"
#include "engine/platform/settings.h"
#include "engine/services/analytics.h"
#include "game/monetisation/install_id.h"

void _AnalyticsBoot::Start() {
  const engine::Settings& s = engine::Settings::Get();
  engine::Analytics::Configure({engine::Application::persistentDataPath()});
  engine::Analytics::Start(s.analyticsAppKey, s.analyticsChannel);
  engine::Analytics::ProfileSignIn(InstallId());
}

_AdsServiceConfig::_AdsServiceConfig() : gameId_(engine::Settings::Get().adsServiceGameId) {}
