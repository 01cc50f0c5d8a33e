// A tiny scene with an ad manager whose record fetches the test answers by hand, on an ad
// network that fills every load after half a second.
#pragma once

#include <vector>

#include "engine/core/engine.h"
#include "engine/services/ads/ad_network.h"
#include "game/monetisation/mx_ad_manager.h"
#include "support/test_world.h"

class AdsScene : public TestWorld {
 protected:
  static constexpr double kDelay = 0.5;

  AdsScene() {
    engine.AddModule(ads);
    engine::AdNetworkDef def;
    def.fillRate = 1;
    def.loadDelaySeconds = kDelay;
    def.countdownSeconds = 1;
    engine::AdNetwork::Get().Reset(def);
    engine.RegisterScene("Ads", [this] {
      engine::Object& o = engine::CreateObject("ADManager");
      auto& m = o.AddComponent<Mx_ADManager>();
      m.packageName = "com.example.scene";
      m.fetchRecord = [this](engine::Handle<Mx_ADManager> h) { fetches.push_back(h); };
      Build(o);
    });
  }
  ~AdsScene() override { engine::AdNetwork::Get().Reset({}); }
  /// More of the scene, built with the manager.
  virtual void Build(engine::Object& /*manager*/) {}

  void Load() {
    ASSERT_TRUE(engine.LoadScene("Ads"));
    Step();  // Start: the SDK and the first loads
  }
  Mx_ADManager& manager() { return *Mx_ADManager::_instance; }
  /// Answers the latest fetch as the backend would.
  void Answer(bool showAd, int odds = 0, const char* gpId = "com.example.record") {
    ASSERT_FALSE(fetches.empty());
    Table record;
    record.isShowAd = showAd;
    record.number = odds;
    record.UpdateGpID = gpId;
    if (Mx_ADManager* m = fetches.back().Get()) m->ApplyRecord(record);
  }
  /// Lets every load under way be answered.
  void Settle() { StepSeconds(static_cast<float>(kDelay) + 0.1f); }

  engine::AdsModule ads;
  std::vector<engine::Handle<Mx_ADManager>> fetches;
};
