/*
 * Wraps fixed values as a RecordFetch that answers through the scheduler.
 */
#include "game/monetisation/offline_record.h"

#include <utility>

#include "engine/core/engine.h"

Mx_ADManager::RecordFetch OfflineRecordFetch(OfflineRecord record) {
  return [record = std::move(record)](engine::Handle<Mx_ADManager> manager) {
    Mx_ADManager* m = manager.Get();
    if (!m) return;
    // Never inside the call: the answer runs with the frame's scheduled calls.
    engine::Engine::Current().scheduler().Schedule(
        *m, "GetRecoard",
        [manager, record] {
          // Tested again, since the manager may go between scheduling and this call.
          if (!manager) return;
          Table t;
          // Fields not set here keep Table's defaults, so the update dialog stays hidden.
          t.isShowAd = record.isShowAd;
          t.number = record.feedbackProbability;
          t.UpdateGpID = record.gpId;
          manager->ApplyRecord(t);
        },
        0, 0);
  };
}
