// Starts the analytics service when its scene starts: the application key and channel of the
// settings, then a user profile sign-in with this install's own id (install_id.h). Its events
// go to the event log in the user's data folder.
#pragma once

#include <string>

#include "engine/core/component.h"

class _AnalyticsBoot : public engine::Component {
 protected:
  void Start() override;
};

/// Holds the second ads service's settings; the game never reads them.
class _AdsServiceConfig : public engine::Component {
 public:
  _AdsServiceConfig();
  const std::string& gameId() const { return gameId_; }
  bool testMode() const { return testMode_; }

 private:
  std::string gameId_;
  bool testMode_ = true;
};
