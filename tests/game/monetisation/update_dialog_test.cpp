// The update dialog: the first record of the process shows it (with or without Close) or hides
// it, later records and reloaded scenes never touch it again; OK opens the store (its web page,
// as no store app answers here) and leaves the dialog, Close removes it; its picture comes from
// a web download and a failed one leaves the picture as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/settings.h"
#include "engine/services/web_download.h"
#include "engine/ui/rect_transform.h"
#include "game/monetisation/tips_ad.h"
#include "game/scenes/tips_panel.h"
#include "support/ads_scene.h"
#include "support/http_fixture.h"
#include "support/png.h"

namespace {

// Builds a record that differs from test to test only in its dialog part. The odds of 4 are what
// the reload test later looks for in randomNumber.
Table Record(bool show, bool forced, const char* title = "Update now", const char* gpId = "com.example.record",
             const std::string& img = "") {
  Table t;
  t.isShowAd = true;
  t.number = 4;
  t.UpdateIsShow = show;
  t.UpdateIsForced = forced;
  t.UpdateTitle = title;
  t.UpdateGpID = gpId;
  t.UpdateImgUrl = img;
  return t;
}

// Mx_ADManager::isf marks that the dialog has been decided for the whole process. It is static and
// outlives a scene, so a test that wants a second first record sets it back by hand.
class UpdateDialog : public AdsScene {
 protected:
  UpdateDialog() {
    engine.AddModule(web);
    // The command "true" succeeds and does nothing, so opening a page leaves its log line without
    // starting a browser.
    engine::Application::SetBrowserCommand("true");
    http.server.Get("/pic.png",
                    [](const httplib::Request&, httplib::Response& a) { a.set_content(Png(3, 2), "image/png"); });
    // The header promises a PNG but the body is none, so this download arrives and fails only when
    // it is decoded.
    http.server.Get("/junk.png",
                    [](const httplib::Request&, httplib::Response& a) { a.set_content("not a picture", "image/png"); });
    http.server.Get("/e500", [](const httplib::Request&, httplib::Response& a) {
      a.status = 500;
      a.set_content("oops", "text/plain");
    });
  }
  ~UpdateDialog() override {
    engine::Application::SetBrowserCommand("xdg-open");
    // web is a member of this class and is destroyed before the engine in the base class, so the
    // engine has to let go of it first.
    engine.RemoveModule(web);
  }
  void Build(engine::Object& manager) override {
    panel = BuildTipsPanel();
    // showInScene is read while the scene is built, so a test has to set it before Load().
    if (showInScene) panel.root->SetActive(true);
    manager.GetComponent<Mx_ADManager>()->tipsad = panel.tips;
  }
  // Hands the record to the manager behind the latest fetch, as if its answer had come. If that
  // manager is gone with its scene, the handle is empty and only the frame passes.
  void Apply(const Table& record) {
    ASSERT_FALSE(fetches.empty());
    if (Mx_ADManager* m = fetches.back().Get()) m->ApplyRecord(record);
    Step();
  }
  /// Steps until the dialog's downloads are answered.
  void AwaitPicture() {
    // The download runs in real time, not in game time, so the wait is limited by the clock. After
    // 20 s the loop gives up and the checks in the test report the failure. The short sleep keeps
    // it from spinning.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (panel.tips && panel.tips->loading() > 0 && std::chrono::steady_clock::now() < end) {
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Step();
  }
  // The handle is tested first because Close destroys the dialog, after which there is no object
  // left to ask.
  bool Shown() const { return panel.root && panel.root->activeSelf(); }
  bool CloseShown() const { return panel.tips->btn_Close->gameObject().activeSelf(); }
  std::string StorePage(const char* pkg) const { return "opened " + Mx_ADManager::StorePageUrl(pkg); }

  HttpFixture http;
  engine::WebModule web;
  TipsPanelRefs panel;
  bool showInScene = false;
};

TEST_F(UpdateDialog, TheFirstRecordShowsTheDialogWithCloseOnlyWhenNotForced) {
  for (const bool forced : {false, true}) {
    SCOPED_TRACE(forced ? "forced" : "not forced");
    Load();
    ASSERT_FALSE(Shown()) << "hidden until a record says";
    Apply(Record(true, forced, "Version 2 is out"));
    ASSERT_TRUE(Shown());
    EXPECT_EQ(panel.tips->title->text, "Version 2 is out");
    EXPECT_EQ(CloseShown(), !forced);
    EXPECT_TRUE(panel.tips->btn_OK->gameObject().activeSelf());
    // The position of OK depends on Close: centred at x = 0 when it stands alone, left of the
    // centre when Close is beside it.
    const float okX = panel.tips->btn_OK->gameObject().GetComponent<engine::RectTransform>()->anchoredPosition.x;
    if (forced) {
      EXPECT_FLOAT_EQ(okX, 0) << "OK alone sits in the middle";
    } else {
      EXPECT_LT(okX, 0) << "OK beside Close";
    }
    // A new process for the next case.
    Mx_ADManager::isf = false;
  }
}

TEST_F(UpdateDialog, ARecordThatHidesTheDialogHidesItEvenWhereTheSceneShowsIt) {
  showInScene = true;
  Load();
  ASSERT_TRUE(Shown());
  // A marker text: if the hiding record filled the dialog as well, this would turn into "ignored".
  panel.tips->title->text = "from the scene";
  Apply(Record(false, false, "ignored"));
  EXPECT_FALSE(Shown());
  EXPECT_EQ(panel.tips->title->text, "from the scene") << "a hidden dialog is not filled";
  EXPECT_TRUE(Mx_ADManager::isf);
}

// Starts with a failed fetch, which must leave the decision open, then lets a hiding record take
// it. The three reloads after that each bring a record that would show the dialog, and none may.
TEST_F(UpdateDialog, OnlyTheFirstSuccessfulFetchOfTheProcessDecidesAcrossSceneReloads) {
  Load();
  {
    engine::ScopedLogCapture log;
    manager().RecordFailed("down");
    EXPECT_FALSE(Mx_ADManager::isf) << "a failed fetch decides nothing";
  }
  Apply(Record(false, false));
  EXPECT_FALSE(Shown());
  for (int reload = 0; reload < 3; ++reload) {
    SCOPED_TRACE(reload);
    Load();
    ASSERT_FALSE(Shown());
    // The package alternates (even, odd, even), so a target left from the reload before cannot
    // pass for the new one.
    const char* pkg = reload % 2 ? "com.example.odd" : "com.example.even";
    Apply(Record(true, true, "never shown", pkg));
    EXPECT_FALSE(Shown()) << "the dialog was decided by the first scene's record";
    EXPECT_EQ(manager().packageName, pkg) << "the store target follows every record";
    EXPECT_EQ(manager().randomNumber, 4);
    manager().OnUpdate();
    EXPECT_FALSE(Shown()) << "OnUpdate does nothing once decided";
  }
}

TEST_F(UpdateDialog, ASecondRecordInTheSameSceneChangesNothingOnScreen) {
  Load();
  Apply(Record(true, false, "First"));
  // Differs from the first record in each dialog field: it hides, it is forced and it has another
  // title. Only the store target may follow it.
  Apply(Record(false, true, "Second", "com.example.second"));
  EXPECT_TRUE(Shown());
  EXPECT_EQ(panel.tips->title->text, "First");
  EXPECT_TRUE(CloseShown());
  EXPECT_EQ(manager().packageName, "com.example.second");
}

TEST_F(UpdateDialog, OkOpensTheStoreWebPageAndStaysAndCloseRemovesTheDialogForGood) {
  Load();
  Apply(Record(true, true, "Forced", "com.example.forced"));
  {
    engine::ScopedLogCapture log;
    panel.tips->btn_OK->onClick.Invoke();
    // Two lines in a fixed order: the jump is logged first, then the page that was opened.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].text, "跳转市场");
    // No store app answers the market link here: the web page of the same package opens.
    EXPECT_EQ(log.lines()[1].text, StorePage("com.example.forced"));
    Step();
    EXPECT_TRUE(Shown()) << "OK leaves the dialog on screen";
  }
  // The forced record hides Close from the player. Invoking its click directly still works, so the
  // removal can be tested on the same dialog.
  panel.tips->btn_Close->onClick.Invoke();
  Step();
  EXPECT_FALSE(panel.root) << "Close destroys the dialog";
  Apply(Record(true, false));
  // With the decision open again, the next record would be free to show a dialog. Since the old
  // one was destroyed, this proves that the manager copes with an empty reference.
  Mx_ADManager::isf = false;
  Apply(Record(true, false));  // a manager with no dialog left does nothing with it
  EXPECT_FALSE(panel.root);
}

TEST_F(UpdateDialog, WithoutAPackageOkLogsTheJumpAndOpensNothing) {
  Load();
  Apply(Record(true, false, "t", ""));
  engine::ScopedLogCapture log;
  panel.tips->btn_OK->onClick.Invoke();
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].text, "跳转市场");
}

TEST_F(UpdateDialog, ThePictureArrivesFromTheWebAndAFailedDownloadKeepsTheOldOne) {
  Load();
  Apply(Record(true, false, "t", "com.example.record", http.url() + "/pic.png"));
  AwaitPicture();
  ASSERT_TRUE(panel.tips->targetImage->texture);
  EXPECT_EQ(panel.tips->targetImage->texture->width(), 3);
  EXPECT_EQ(panel.tips->targetImage->texture->height(), 2);
  // Holds on to the texture itself, so the checks below compare identity and would notice even a
  // replacement of the same size.
  const engine::TextureRef before = panel.tips->targetImage->texture;
  // Three ways to fail: an error status, a body that is no picture, and a path the server does not
  // know.
  for (const std::string path : {"/e500", "/junk.png", "/missing.png"}) {
    SCOPED_TRACE(path);
    panel.tips->SetImage(http.url() + path);
    // The download counts as loading as soon as SetImage returns, before any frame. It has to be
    // counted down after a failure too, or AwaitPicture would run into its time limit.
    EXPECT_EQ(panel.tips->loading(), 1);
    AwaitPicture();
    EXPECT_EQ(panel.tips->loading(), 0);
    EXPECT_EQ(panel.tips->targetImage->texture, before);
  }
  // An address on the local disk must leave the picture alone as well.
  panel.tips->SetImage("file:///etc/hostname");
  AwaitPicture();
  EXPECT_EQ(panel.tips->targetImage->texture, before);
}

}  // namespace
