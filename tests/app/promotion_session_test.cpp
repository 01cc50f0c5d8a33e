// Whole sessions beside a served promotion feed: the page never opens over a match, the
// autopilot closes it as a player would, and the feed served, failing or off, or no network
// (and so no boot wait), plays the same seeded match.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>

#include "app/session.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/platform/network.h"
#include "engine/platform/player_prefs.h"
#include "engine/render/texture.h"
#include "game/match/kw_game_manager.h"
#include "game/promotion/ad_manager.h"
#include "game/promotion/menu_ad_page.h"
#include "game/promotion/xml_reader.h"
#include "game/scenes/game_scene.h"
#include "support/http_fixture.h"
#include "support/png.h"
#include "support/session_fixture.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;

class PromotionSession : public SessionFixture {
 protected:
  PromotionSession() {
    const std::string own = "https://apps.throng.example/store/apps/details?id=example.throng";
    files_["/feed.xml"] = "<GameData><moregames mgImgLink1=\"" + Url("/a.png") + "\" mgLinkto1=\"https://store/a\"" +
                          " mgImgLink2=\"" + Url("/b.png") + "\" mgLinkto2=\"" + own + "\"/><iconpromo iconimg1=\"" +
                          Url("/i.png") + "\" iconLinkto1=\"https://store/i\"/></GameData>";
    files_["/a.png"] = Png(3, 2);
    files_["/b.png"] = Png(2, 3);
    files_["/i.png"] = Png(2, 2);
    http.server.Get(R"(/.*)", [this](const httplib::Request& q, httplib::Response& a) {
      const auto it = files_.find(q.path);
      if (it == files_.end()) a.status = 404;
      else a.set_content(it->second, "application/octet-stream");
    });
  }
  ~PromotionSession() override { engine::Network::Force(false); }

  std::string Url(const std::string& path) const { return http.url() + path; }

  /// Off: no feed address at all; NoNetwork: none, and no boot wait either.
  enum class Feed { Served, Failing, Off, NoNetwork };
  /// A session of `o` on a device with a network, whose boot reads the feed as `feed` says.
  std::unique_ptr<Session> Start(const Options& o, Feed feed) {
    engine::Network::Force(feed != Feed::NoNetwork);
    auto s = std::make_unique<Session>(o);
    const std::string failing = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/feed.xml";
    AdManager::instance->AllCommonUrl = feed == Feed::Served ? Url("/feed.xml") : feed == Feed::Failing ? failing : "";
    return s;
  }

  static bool PageOpen() { return MenuAdPage::instance && MenuAdPage::instance->gameObject().activeInHierarchy(); }
  static int Opened(const engine::ScopedLogCapture& log) {
    int n = 0;
    for (const auto& l : log.lines()) n += l.text.rfind("opened ", 0) == 0;
    return n;
  }

  HttpFixture http;

 private:
  std::map<std::string, std::string> files_;
};

TEST_F(PromotionSession, ThePageNeverOpensOverAMatchAndTheAutopilotPlaysEveryMatch) {
  engine::ScopedLogCapture log;
  Options o = Headless();
  o.autoplay = true;
  o.matches = 2;
  o.leaders = 3;  // a quicker match: the last group standing ends it early
  const auto s = Start(o, Feed::Served);
  int openInMatch = 0;
  ASSERT_EQ(s->RunHeadless([&] { openInMatch += Kw_GameManager::isGameStarted && PageOpen(); }), 0);
  // The feed was read: the page had something to show.
  ASSERT_TRUE(AdManager::instance->GetComponent<XMLReader>()->portraitReady());
  EXPECT_EQ(openInMatch, 0);
  EXPECT_EQ(s->matchesStarted(), 2);
  EXPECT_EQ(Opened(log), 0);
}

TEST_F(PromotionSession, TheAutopilotClosesAnOpenPageBeforeItTapsPlay) {
  engine::ScopedLogCapture log;
  Options o = Headless();
  o.autoplay = true;
  const auto s = Start(o, Feed::Off);
  while (s->engine().activeSceneName() != kGameSceneName) s->Step(kFrame);
  AdManager& m = *AdManager::instance;
  m.MgImgList = {engine::Texture::Solid(4, 4, 0x208020ff)};
  m.MgImgLinkList = {"http://127.0.0.1:1/a.png"};
  m.MgLinkToList = {"https://store/a"};
  m.showadPromo();
  bool wasOpen = false;
  for (int i = 0; i < 90 && !Kw_GameManager::isGameStarted; ++i) {
    s->Step(kFrame);
    wasOpen = wasOpen || PageOpen();
  }
  EXPECT_TRUE(wasOpen);
  EXPECT_FALSE(PageOpen());
  EXPECT_TRUE(Kw_GameManager::isGameStarted);
  EXPECT_EQ(Opened(log), 0);
}

TEST_F(PromotionSession, TheSameSeedPlaysTheSameMatchWithTheFeedServedFailingOrOffAndWithoutANetwork) {
  Options o = Headless();
  o.autoplay = true;
  o.leaders = 3;
  std::string results[4];
  for (const Feed feed : {Feed::Served, Feed::Failing, Feed::Off, Feed::NoNetwork}) {
    engine::PlayerPrefs::DeleteAll();  // each run beats no best of the one before
    const auto s = Start(o, feed);
    ASSERT_EQ(s->RunHeadless({}, StopPolicy::MatchEnd), 0);
    results[static_cast<int>(feed)] = s->Report().Json();
    if (feed == Feed::Served) {
      EXPECT_TRUE(AdManager::instance->IconLoaded);
    }
  }
  EXPECT_EQ(results[0], results[2]);
  EXPECT_EQ(results[1], results[2]);
  EXPECT_EQ(results[3], results[2]) << "the boot's wait changed the match";
}

}  // namespace
