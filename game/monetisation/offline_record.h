// A fixed configuration record, for a match that must not depend on the backend (tests, a
// forced run): a fetch is answered on the manager's next scheduled step, the way a backend's
// answer comes later.
#pragma once

#include <string>

#include "game/monetisation/mx_ad_manager.h"

struct OfflineRecord {
  bool isShowAd = true;
  /// The rating prompt's odds: one chance in this many at each end of a match.
  int feedbackProbability = 1;
  /// The package the store jump opens.
  std::string gpId;
};

/// A fetch that answers each request with `record`.
Mx_ADManager::RecordFetch OfflineRecordFetch(OfflineRecord record);
