// The dialog from a dialog record instead of the configuration record: the ad manager's query
// and the dialog's own both fill and show it from the first row, and a failed query is logged
// and changes nothing.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/services/ads/ad_network.h"
#include "game/monetisation/mx_ad_manager.h"
#include "game/monetisation/tips_ad.h"
#include "game/scenes/tips_panel.h"
#include "support/backend_world.h"

namespace {

// The two queries read different lists, the manager GameBackground and the dialog DialogInfo.
// Their titles, packages and isForced values differ, so the screen shows which query filled it.
constexpr const char* kRows = R"({
  "GameBackground": [{"objectId": "row1", "gpID": "com.example.promoted", "infoTitle": "More games",
                      "infoUrl": "", "isShow": true, "isForced": true}],
  "DialogInfo": [{"objectId": "uQK34449", "gpID": "com.example.other", "infoTitle": "Own record",
                  "infoUrl": "", "isShow": true, "isForced": false}]
})";

class ShowTips : public BackendWorld {
 protected:
  ShowTips() { engine.AddModule(ads); }
  // Builds the manager on an inactive object and activates it only when the package, the dialog
  // and the client are set, so it does not come alive half wired.
  Mx_ADManager& Manager(const engine::BackendDef& def) {
    engine::BackendClient& client = Use(def);
    panel = BuildTipsPanel();
    engine::Object& o = engine.CreateObject("ADManager");
    o.SetActive(false);
    auto& m = o.AddComponent<Mx_ADManager>();
    m.packageName = "com.example.scene";
    m.tipsad = panel.tips;
    m.backendClient = client;
    o.SetActive(true);
    return m;
  }
  engine::AdsModule ads;
  TipsPanelRefs panel;
};

// The query answers in a later frame, so the dialog must still be hidden right after the call.
// Once filled, it also replaces the package that the scene gave the manager.
TEST_F(ShowTips, TheManagersQueryShowsTheFirstRowAndTakesItsPackage) {
  Mx_ADManager& m = Manager(Embedded(kRows));
  engine::ScopedLogCapture log;
  m.showTips();
  EXPECT_FALSE(panel.root->activeSelf()) << "the answer comes later";
  Step(3);
  EXPECT_EQ(log.Count("row1"), 1) << "the row's object id is logged";
  EXPECT_EQ(m.packageName, "com.example.promoted");
  ASSERT_TRUE(panel.root->activeSelf());
  EXPECT_EQ(panel.tips->title->text, "More games");
  EXPECT_FALSE(panel.tips->btn_Close->gameObject().activeSelf()) << "a forced record has no Close";
  EXPECT_FALSE(Mx_ADManager::isf) << "this path does not decide the update dialog";
}

TEST_F(ShowTips, TheDialogsOwnQueryShowsItsRecordAndLeavesTheStoreTarget) {
  Mx_ADManager& m = Manager(Embedded(kRows));
  // The dialog runs this query itself and needs a client of its own. The manager takes no part,
  // which is why its package stays as the scene set it.
  panel.tips->SetBackendClient(m.backendClient);
  panel.tips->GetRecoard();
  Step(3);
  ASSERT_TRUE(panel.root->activeSelf());
  EXPECT_EQ(panel.tips->title->text, "Own record");
  EXPECT_TRUE(panel.tips->btn_Close->gameObject().activeSelf());
  EXPECT_EQ(m.packageName, "com.example.scene");
}

TEST_F(ShowTips, AnEmptyOrFailedQueryIsLoggedAndChangesNothing) {
  // One backend has the two lists but no rows, the other lacks the lists altogether. Both must end
  // as a failed query.
  for (const char* records : {R"({"GameBackground": [], "DialogInfo": []})", "{}"}) {
    SCOPED_TRACE(records);
    Mx_ADManager& m = Manager(Embedded(records));
    panel.tips->SetBackendClient(m.backendClient);
    engine::ScopedLogCapture log;
    m.showTips();
    panel.tips->GetRecoard();
    Step(3);
    int failures = 0;
    // rfind with position 0 tests whether the line begins with the failure text. Two such lines
    // are expected, one from the manager's query and one from the dialog's.
    for (const auto& line : log.lines()) failures += line.text.rfind("查询失败, 失败原因为： ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(failures, 2);
    EXPECT_FALSE(panel.root->activeSelf());
    EXPECT_EQ(m.packageName, "com.example.scene");
    // Removes this round's manager and lets a frame pass before the next round builds its own.
    engine.Destroy(m.gameObject());
    Step();
  }
}

}  // namespace
