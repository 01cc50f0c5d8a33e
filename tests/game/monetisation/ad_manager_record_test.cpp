// The ad manager's configuration record through the backend client: the shipped record switches
// ads on and sets the odds and the package; a failed fetch is logged and changes nothing; the
// first answer of the process decides the update dialog once.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/services/ads/ad_network.h"
#include "game/monetisation/mx_ad_manager.h"
#include "support/backend_world.h"

namespace {

class AdManagerRecord : public BackendWorld {
 protected:
  AdManagerRecord() {
    engine.AddModule(ads);
    engine::AdNetwork::Get().Reset({});
  }
  ~AdManagerRecord() override { engine::AdNetwork::Get().Reset({}); }
  /// A manager whose fetches go through a client of `def`, created as a scene would create it.
  Mx_ADManager& Manager(const engine::BackendDef& def) {
    engine::BackendClient& client = Use(def);
    engine::Object& o = engine.CreateObject("ADManager");
    o.SetActive(false);  // wired before it wakes, as the scene does
    auto& m = o.AddComponent<Mx_ADManager>();
    m.packageName = "com.example.scene";
    m.randomNumber = 7;
    m.fetchRecord = Mx_ADManager::FromBackend(client);
    o.SetActive(true);
    return m;
  }
  engine::AdsModule ads;
};

TEST_F(AdManagerRecord, TheShippedRecordSwitchesAdsOnAndSetsTheOddsAndThePackage) {
  engine::ScopedLogCapture log;
  Mx_ADManager& m = Manager(engine::BackendDef{});
  EXPECT_FALSE(m.mg.isShowAd) << "the answer comes later, never inside the call";
  EXPECT_FALSE(Mx_ADManager::isf);
  Step(3);
  EXPECT_TRUE(m.mg.isShowAd);
  EXPECT_EQ(m.randomNumber, 3);
  EXPECT_EQ(m.packageName, "com.throng.example");
  EXPECT_EQ(log.Count("False"), 1) << "the record's UpdateIsShow";
  EXPECT_TRUE(Mx_ADManager::isf) << "the first answer decides the dialog";
  for (const auto& line : log.lines()) EXPECT_EQ(line.text.find("查询失败"), std::string::npos) << line.text;
}

TEST_F(AdManagerRecord, AFailedFetchIsLoggedAndChangesNothing) {
  engine::ScopedLogCapture log;
  Mx_ADManager& m = Manager(Embedded(R"({"GameBackground": []})"));
  Step(3);
  EXPECT_EQ(log.Count("查询失败, 失败原因为： Object not found."), 1);
  EXPECT_FALSE(m.mg.isShowAd);
  EXPECT_EQ(m.randomNumber, 7);
  EXPECT_EQ(m.packageName, "com.example.scene");
  EXPECT_FALSE(Mx_ADManager::isf) << "the next good answer decides the dialog";
}

TEST_F(AdManagerRecord, ARecordWithoutTheOddsKeepsThemAndAnAnswerForAGoneManagerIsDropped) {
  Mx_ADManager& m = Manager(Embedded(
      R"({"GameBackground": [{"objectId": "NZgVXXXa", "showAD": false, "UpdateIsShow": true, "UpdateIsForced": false,
          "UpdateGpID": "com.example.other", "UpdateTitle": "t", "UpdateImgUrl": "https://a.example/i.png"}]})"));
  Step(3);
  EXPECT_EQ(m.randomNumber, 7);
  EXPECT_EQ(m.packageName, "com.example.other");
  EXPECT_FALSE(m.mg.isShowAd);
  // A fetch whose manager goes before the answer: nothing runs on it (ASan would tell).
  m.GetRecoard();
  engine.Destroy(m.gameObject());
  Step(3);
  EXPECT_FALSE(Mx_ADManager::_instance);
}

TEST_F(AdManagerRecord, OddsOutsideTheirRangeAreLoggedOnceAndTheOddsKept) {
  for (const char* odds : {"-2147483648", "-1", "1000000000"}) {
    engine::ScopedLogCapture log;
    Mx_ADManager& m = Manager(Embedded(std::string(R"({"GameBackground": [{"objectId": "NZgVXXXa", "showAD": true,
          "feedbackProbability": )") + odds +
                                       R"(, "UpdateIsShow": false, "UpdateIsForced": false,
          "UpdateGpID": "com.example.other", "UpdateTitle": "t", "UpdateImgUrl": ""}]})"));
    Step(3);
    EXPECT_TRUE(m.mg.isShowAd) << "the rest of the record counts";
    EXPECT_EQ(m.randomNumber, 7) << odds;
    int lines = 0;
    for (const auto& line : log.lines())
      lines += line.text.find("\"feedbackProbability\" must be from 0 to 10000") != std::string::npos;
    EXPECT_EQ(lines, 1) << odds;
    engine.Destroy(m.gameObject());
    Step();
  }
}

}  // namespace
