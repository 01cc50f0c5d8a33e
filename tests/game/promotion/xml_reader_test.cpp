// The promotion feed against a local HTTP server: the feed's sections fill the boot manager's
// lists, pictures come one after the other (a repeated address once), the app's own entries go,
// the page and the icon show what came; every fault of the server or of the feed costs at most
// one warning and leaves the promotion empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/platform/network.h"
#include "engine/platform/settings.h"
#include "engine/services/web_download.h"
#include "engine/ui/raw_image.h"
#include "game/promotion/ad_manager.h"
#include "game/promotion/menu_ad_page.h"
#include "game/promotion/show_in_game_icon.h"
#include "game/promotion/xml_reader.h"
#include "support/http_fixture.h"
#include "support/png.h"
#include "support/scoped_env.h"
#include "support/test_world.h"

namespace {

// The app's own package, as the settings name it by default.
const std::string kOwn = "https://apps.throng.example/store/apps/details?id=" + engine::Settings().packageId;

// Holds a local server, the download module and a Boot scene with the manager, the reader and the
// page. A test serves its files, calls Read with a feed and then looks at the manager's lists.
// Requests arrive on the server's threads while the test runs on its own, so the served files and
// the request counts are touched only under mutex_. The manager outlives scene loads, so a test
// that reads several feeds destroys it between them to start with empty lists.
class FeedTest : public TestWorld {
 protected:
  FeedTest() {
    engine.AddModule(web);
    engine::Network::Force(true);
    // Pictures of widths 1 to 4 (a width tells which came), a file that is no picture, one of
    // 100 MB, and an address that never answers.
    for (int w = 1; w <= 4; ++w) Serve("/p" + std::to_string(w) + ".png", Png(w, 1));
    Serve("/junk.png", "not a picture");
    // One handler takes each GET, so files can be added with Serve at any time after the server is
    // set up, and an unknown path still gets counted before it is answered with 404.
    http.server.Get(R"(/.*)", [this](const httplib::Request& q, httplib::Response& a) {
      std::string body;
      {
        // The lock covers the count and the copy of the body only. The answer is built from the
        // copy, so a later Serve that replaces the file cannot change it halfway.
        std::lock_guard<std::mutex> lock(mutex_);
        ++hits_[q.path];
        const auto it = files_.find(q.path);
        if (it == files_.end()) {
          if (q.path == "/huge.png") {
            a.set_chunked_content_provider("image/png",
                                           [sent = std::size_t{0}](std::size_t, httplib::DataSink& sink) mutable {
                                             // Sends blocks of 64 KiB without ever holding the
                                             // whole file in memory. The 1600th block brings the
                                             // sum to exactly 100 MiB and is still sent; the next
                                             // call returns false and ends the transfer. A failed
                                             // write, as when the client has hung up, ends it
                                             // sooner.
                                             static const std::string block(64 * 1024, 'x');
                                             sent += block.size();
                                             return sent <= (100u << 20) && sink.write(block.data(), block.size());
                                           });
            return;
          }
          if (q.path == "/never.xml") {
            // Released when the fixture goes.
          } else {
            a.status = 404;
            a.set_content("missing", "text/plain");
            return;
          }
        } else {
          body = it->second;
        }
      }
      if (q.path == "/never.xml") {
        // The wait must stay outside the locked block. Held under the lock, it would stop Serve,
        // Hits and the other requests for as long as this one hangs.
        http.Hold(30);
        return;
      }
      a.set_content(body, "application/octet-stream");
    });
    engine.RegisterScene("Boot", [this] {
      engine::Object& o = engine::CreateObject("Boot");
      AdManager& m = o.AddComponent<AdManager>();
      // Boot names itself as the next scene and the wait below is a million seconds, so the
      // manager never leaves while a test is stepping frames.
      m.NextSceneToload = "Boot";
      m.timetoload = 1e6f;  // the test stays in this scene
      m.serviceGameID = "12345";
      // Read when the scene is built, so a test that wants the landscape section sets portrait to
      // false before it calls Read.
      m.IsPortrait = portrait;
      o.AddComponent<XMLReader>();
      engine::Object& page = engine::CreateObject("Page");
      // The image has to be on the object first, because the next line looks it up to hand it to
      // the page.
      page.AddComponent<engine::RawImage>();
      page.AddComponent<MenuAdPage>().MenuAdImg = page.GetComponent<engine::RawImage>();
    });
  }
  ~FeedTest() override {
    engine::Network::Force(false);
    // Lets a request still held for /never.xml go, so the server is not left waiting on it when
    // the fixture is torn down. The module is then taken off the engine, since web is a member
    // here and is destroyed before the base class.
    http.Release();
    engine.RemoveModule(web);
  }

  void Serve(const std::string& path, std::string body) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A second call for the same path replaces the file, which lets the loops serve a new feed at
    // /feed.xml for each case.
    files_[path] = std::move(body);
  }
  int Hits(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Asking for a path that was never requested adds an entry of zero, which leaves TotalHits
    // unchanged.
    return hits_[path];
  }
  int TotalHits() {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const auto& [path, count] : hits_) n += count;
    return n;
  }
  std::string Url(const std::string& path) const { return http.url() + path; }

  /// Serves `feed` and reads it; returns once nothing more is downloading.
  void Read(const std::string& feed, const std::string& path = "/feed.xml") {
    // An empty feed stores nothing, so the path gets the server's own answer: 404, or silence for
    // /never.xml.
    if (!feed.empty()) Serve(path, feed);
    ASSERT_TRUE(engine.LoadScene("Boot"));
    // The manager picks an address from the settings while the scene loads, so the test's own must
    // be written afterwards, and before Settle runs the first frame in which the reader could use
    // it. An empty path stands for a channel without a feed.
    manager().AllCommonUrl = path.empty() ? "" : Url(path);
    Settle();
  }
  /// Frames until no download runs for a few frames in a row (capped at 20 s of real time).
  void Settle() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int quiet = 0;
    while (quiet < 5 && std::chrono::steady_clock::now() < end) {
      Step();
      // Pictures are fetched one after the other, so a single frame without a download may only be
      // the gap between two of them. A running download sets the count back to zero, and five idle
      // frames in a row count as finished.
      quiet = web.running() == 0 ? quiet + 1 : 0;
      // Frames advance simulated time, but the server and the downloads need real time. Without
      // the pause the loop would spin through a great many simulated seconds before an answer
      // came.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  AdManager& manager() { return *AdManager::instance; }
  XMLReader& reader() { return *manager().GetComponent<XMLReader>(); }
  // Zero stands for an empty slot. It cannot be mistaken for a picture, since the served ones are
  // at least one pixel wide.
  static int Width(const engine::TextureRef& t) { return t ? t->width() : 0; }
  static std::vector<int> Widths(const std::vector<engine::TextureRef>& list) {
    std::vector<int> out;
    for (const auto& t : list) out.push_back(Width(t));
    return out;
  }
  /// The warnings and errors of a capture.
  static int Faults(const engine::ScopedLogCapture& log) {
    int n = 0;
    // The comparison adds 1 for each line that is not Info and 0 for the others.
    for (const auto& l : log.lines()) n += l.level != engine::LogLevel::Info;
    return n;
  }
  std::string Pic(int w) const { return Url("/p" + std::to_string(w) + ".png"); }

  bool portrait = true;
  HttpFixture http;
  engine::WebModule web;

 private:
  std::mutex mutex_;
  std::map<std::string, std::string> files_;
  std::map<std::string, int> hits_;
};

TEST_F(FeedTest, TheExampleFeedFillsThePortraitAndIconListsAndShowsThePage) {
  engine::ScopedLogCapture log;
  Read("<GameData><moregames mgImgLink1=\"" + Pic(1) + "\" mgImgLink2=\"" + Pic(2) +
       "\" mgLinkto1=\"https://store/a\" mgLinkto2=\"https://store/b\"/><iconpromo iconimg1=\"" + Pic(3) +
       "\" iconLinkto1=\"https://store/i\"/></GameData>");
  AdManager& m = manager();
  EXPECT_EQ(Widths(m.MgImgList), (std::vector<int>{1, 2}));
  EXPECT_EQ(m.MgLinkToList, (std::vector<std::string>{"https://store/a", "https://store/b"}));
  EXPECT_EQ(Widths(m.Iconlist), (std::vector<int>{3}));
  EXPECT_TRUE(m.IconLoaded);
  EXPECT_TRUE(m.LandList.empty());
  EXPECT_TRUE(MenuAdPage::instance->portraitloaded);
  EXPECT_FALSE(MenuAdPage::instance->LandscapeLoaded);
  EXPECT_EQ(log.Count("implement code"), 1);
  EXPECT_EQ(Faults(log), 0);
  // The page shows 3 s after its pictures are ready, with one of them and its link.
  EXPECT_FALSE(MenuAdPage::instance->gameObject().activeSelf());
  // The 0.2 s on top are six frames of margin, so rounding in the summed frame times cannot leave
  // the page just short of its delay.
  StepSeconds(MenuAdPage::kShowDelay + 0.2f);
  MenuAdPage& page = *MenuAdPage::instance;
  EXPECT_TRUE(page.gameObject().activeSelf());
  ASSERT_TRUE(page.MenuAdImg->texture);
  // The pick is random, so either entry is right. The picture's width tells which one was taken,
  // and the link must belong to the same entry.
  EXPECT_EQ(page.url, page.MenuAdImg->texture->width() == 1 ? "https://store/a" : "https://store/b");
}

TEST_F(FeedTest, TheLandscapeSectionIsReadInsteadWhenNotPortrait) {
  portrait = false;
  Read("<GameData><moregames mgImgLink1=\"" + Pic(1) +
       "\" mgLinkto1=\"https://store/a\"/><landscapepromo landscImgLink1=\"" + Pic(4) +
       "\" landLinkto1=\"https://store/l\"/></GameData>");
  EXPECT_TRUE(manager().MgImgList.empty());
  EXPECT_EQ(Widths(manager().LandList), (std::vector<int>{4}));
  EXPECT_TRUE(MenuAdPage::instance->LandscapeLoaded);
  // The portrait section is not just left out of the lists: its picture is never requested.
  EXPECT_EQ(Hits("/p1.png"), 0);
}

TEST_F(FeedTest, ARepeatedAddressIsDownloadedOnceAndItsSpriteReused) {
  Read("<GameData><moregames mgImgLink1=\"" + Pic(1) + "\" mgImgLink2=\"" + Pic(2) + "\" mgImgLink3=\"" + Pic(1) +
       "\" mgImgLink4=\"" + Pic(1) +
       "\" mgLinkto1=\"l1\" mgLinkto2=\"l2\" mgLinkto3=\"l3\" mgLinkto4=\"l4\"/></GameData>");
  const AdManager& m = manager();
  EXPECT_EQ(Hits("/p1.png"), 1);
  EXPECT_EQ(Hits("/p2.png"), 1);
  EXPECT_EQ(reader().pictureDownloads(), 2);
  ASSERT_EQ(m.MgImgList.size(), 4u);
  // Compares the references, so the slots must share one texture. A second decoded copy with equal
  // pixels would fail and would also cost memory twice.
  EXPECT_EQ(m.MgImgList[2], m.MgImgList[0]);
  EXPECT_EQ(m.MgImgList[3], m.MgImgList[0]);
  EXPECT_TRUE(MenuAdPage::instance->portraitloaded);
}

TEST_F(FeedTest, PicturesBeyondTheLastLinkAreNeitherFetchedNorShown) {
  Read("<GameData><moregames mgImgLink1=\"" + Pic(1) + "\" mgImgLink2=\"" + Pic(2) + "\" mgImgLink3=\"" + Pic(3) +
       "\" mgLinkto1=\"l1\" mgLinkto2=\"l2\"/></GameData>");
  const AdManager& m = manager();
  EXPECT_EQ(m.MgImgLinkList.size(), 3u);
  EXPECT_EQ(m.MgLinkToList.size(), 2u);
  // The third slot exists but stays empty, so the picture list keeps the length of the address
  // list and indexes still match. The section counts as finished all the same.
  EXPECT_EQ(Widths(m.MgImgList), (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(Hits("/p3.png"), 0);
  EXPECT_TRUE(MenuAdPage::instance->portraitloaded);
}

TEST_F(FeedTest, MissingNumbersAreSkippedAndTheRestKeepTheirOrder) {
  Read("<GameData><moregames mgImgLink3=\"" + Pic(3) + "\" mgImgLink1=\"" + Pic(1) +
       "\" mgLinkto1=\"l1\" mgLinkto2=\"l2\"/><iconpromo iconLinkto1=\"only a link\"/></GameData>");
  const AdManager& m = manager();
  // Order comes from the numbers in the attribute names, not from their place in the feed: 3 is
  // written first but ends up second. With number 2 absent the list closes up, so Pic(3) sits at
  // index 1, beside the link l2.
  EXPECT_EQ(m.MgImgLinkList, (std::vector<std::string>{Pic(1), Pic(3)}));
  EXPECT_EQ(Widths(m.MgImgList), (std::vector<int>{1, 3}));
  // A section without pictures is skipped: its flag never goes up.
  EXPECT_TRUE(m.IconLinkList.empty());
  EXPECT_FALSE(m.IconLoaded);
}

TEST_F(FeedTest, TheAppsOwnEntriesGoFiveSecondsAfterThePortraitPicturesAreReady) {
  // The section is finished (and the removal started) once when its last entry reuses an
  // earlier picture, twice when the last entry is downloaded itself.
  const struct {
    std::vector<std::string> links;
    std::vector<int> pictures;  // the width of each entry's picture; a repeated one is reused
    std::vector<std::string> left;
  } cases[] = {
      {{kOwn, "https://store/b"}, {1, 2}, {"https://store/b"}},
      {{"https://store/a", kOwn}, {1, 2}, {"https://store/a"}},
      // Two in a row: the second moves into the first's place and is tested there.
      {{kOwn, kOwn, "https://store/c"}, {1, 2, 1}, {"https://store/c"}},
      {{"https://store/a", kOwn, kOwn}, {1, 2, 1}, {"https://store/a"}},
      {{kOwn, kOwn, kOwn, kOwn, "https://store/e"}, {1, 2, 3, 4, 1}, {"https://store/e"}},
  };
  // Each case is one feed. With two own entries at the front, removing index 0 moves the second
  // one to index 0; a walk that went straight on to index 1 would miss it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.links.size());
    std::string section = "<GameData><moregames";
    for (std::size_t i = 0; i < c.links.size(); ++i)
      section += " mgImgLink" + std::to_string(i + 1) + "=\"" + Pic(c.pictures[i]) + "\" mgLinkto" +
                 std::to_string(i + 1) + "=\"" + c.links[i] + "\"";
    Read(section + "/></GameData>");
    // The five seconds have not passed yet, so the list must still be complete here. That shows
    // the removal is delayed and not done while reading.
    EXPECT_EQ(manager().MgLinkToList, c.links);
    StepSeconds(XMLReader::kOwnEntryDelay + 0.2f);
    const AdManager& m = manager();
    EXPECT_EQ(m.MgLinkToList, c.left);
    // Links, addresses and pictures are matched by index. The three lists have to shrink together,
    // or a remaining link would open under another entry's picture.
    EXPECT_EQ(m.MgImgLinkList.size(), c.left.size());
    EXPECT_EQ(m.MgImgList.size(), c.left.size());
    for (const auto& sprite : m.MgImgList) EXPECT_TRUE(sprite);
    // The manager survives loading Boot again, so without this the next case would start with the
    // lists and flags of this one.
    engine::Destroy(AdManager::instance->gameObject());
    Step();
    AdManager::instance = nullptr;
  }
}

TEST_F(FeedTest, EveryFaultCostsOneLineAtMostAndLeavesThePromotionEmpty) {
  const auto file = std::filesystem::temp_directory_path() / "throng-feed-timeout.json";
  // Half a second for connecting and for the answer lets the silent server's case time out long
  // before Settle gives up at 20 s.
  std::ofstream(file) << R"({"promoTimeoutSeconds": 0.5, "promoConnectTimeoutSeconds": 0.5})";
  ScopedEnv env("THRONG_SETTINGS", file.c_str());
  engine::Settings::Reload();
  const std::string good = "<GameData><moregames mgImgLink1=\"" + Pic(1) + "\" mgLinkto1=\"l\"/></GameData>";
  const struct {
    const char* what;
    std::string path;
    std::string feed;  // empty: nothing served there
    bool network;
    const char* line;  // the one line expected
  } cases[] = {
      {"no network", "/feed.xml", good, false, "No Internet Connection to get XML data"},
      {"no feed address", "", "", true, "no promotion feed: the channel's feed address is empty"},
      {"404", "/missing.xml", "", true, "---------- error DoSomething"},
      {"cut in the middle", "/cut.xml", good.substr(0, good.size() / 2), true, nullptr},
      {"not XML", "/junk.xml", "{\"GameData\": 1}", true, nullptr},
      {"another root", "/other.xml", "<Other><moregames mgImgLink1=\"" + Pic(1) + "\"/></Other>", true, nullptr},
      {"never answers", "/never.xml", "", true, "---------- error DoSomething"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Network::Force(c.network);
    engine::ScopedLogCapture log;
    // Counts add up over the cases because they share one server, so the check further down
    // compares with the number before this read.
    const int hitsBefore = TotalHits();
    Read(c.feed, c.path);
    const AdManager& m = manager();
    EXPECT_TRUE(m.MgImgList.empty());
    EXPECT_TRUE(m.MgImgLinkList.empty());
    EXPECT_FALSE(m.IconLoaded);
    EXPECT_FALSE(MenuAdPage::instance->portraitloaded);
    EXPECT_LE(Faults(log), 1);
    if (c.line) {
      EXPECT_EQ(log.Count(c.line), 1);
    }
    // A failed download says why beside its line.
    const std::string failed = "promotion feed " + Url(c.path) + " failed: ";
    int reasons = 0;
    for (const auto& l : log.lines()) reasons += l.text.rfind(failed, 0) == 0 && l.text.size() > failed.size();
    // True for the 404 and the silent server only. Without a network or an address no download
    // starts, and the cut, non-XML and wrong-root feeds arrive in full as far as the download can
    // tell, so they get no reason line.
    const bool downloadFailed = c.line && c.network && !c.path.empty();
    EXPECT_EQ(reasons, downloadFailed ? 1 : 0);
    if (!c.network || c.path.empty()) {
      // With no network or no address the reader must not send a request at all, not even one that
      // would fail.
      EXPECT_EQ(TotalHits(), hitsBefore);
    }
    EXPECT_EQ(Hits("/p1.png"), 0);
    engine::Destroy(AdManager::instance->gameObject());
    Step();
    AdManager::instance = nullptr;
  }
  engine::Settings::Reload();
  std::filesystem::remove(file);
}

TEST_F(FeedTest, AFailedPictureLeavesItsSlotEmptyAndItsEntryIsNeverShown) {
  // Three ways to fail: bytes that do not decode, a body of 100 MB, and a path answered with 404.
  for (const char* bad : {"/junk.png", "/huge.png", "/gone.png"}) {
    SCOPED_TRACE(bad);
    engine::ScopedLogCapture log;
    Read("<GameData><moregames mgImgLink1=\"" + Url(bad) + "\" mgImgLink2=\"" + Pic(2) +
         "\" mgLinkto1=\"https://store/bad\" mgLinkto2=\"https://store/good\"/></GameData>");
    const AdManager& m = manager();
    EXPECT_EQ(Widths(m.MgImgList), (std::vector<int>{0, 2}));
    EXPECT_LE(Faults(log), 1);
    // The choice is random, so one correct pick proves little. Twenty in a row must all give index
    // 1, the entry whose picture arrived.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(MenuAdPage::PickEntry(m.MgImgList, m.MgLinkToList), 1);
    StepSeconds(MenuAdPage::kShowDelay + 0.2f);
    EXPECT_EQ(MenuAdPage::instance->url, "https://store/good");
    engine::Destroy(AdManager::instance->gameObject());
    Step();
    AdManager::instance = nullptr;
  }
}

TEST_F(FeedTest, DecodedPicturesShareOneBudgetAndAPictureBeyondItIsNotShown) {
  const auto file = std::filesystem::path(testing::TempDir()) / "small-budget.json";
  std::ofstream(file) << R"({"promoPictureBudgetBytes": 1048576})";
  ScopedEnv env("THRONG_SETTINGS", file.c_str());
  engine::Settings::Reload();
  // 400 x 400 pictures take 640,000 bytes each once decoded: the second would pass 1 MB.
  Serve("/big1.png", Png(400, 400));
  // One pixel wider than the first, so the warning's size shows which picture was refused. It
  // needs 401 x 400 x 4 = 641,600 bytes; with the first one's 640,000 that makes 1,281,600, above
  // the 1,048,576 allowed.
  Serve("/big2.png", Png(401, 400));
  engine::ScopedLogCapture log;
  Read("<GameData><moregames mgImgLink1=\"" + Url("/big1.png") + "\" mgImgLink2=\"" + Url("/big2.png") +
       "\" mgLinkto1=\"https://store/a\" mgLinkto2=\"https://store/b\"/><iconpromo iconimg1=\"" + Pic(1) +
       "\" iconLinkto1=\"https://store/i\"/></GameData>");
  EXPECT_EQ(Widths(manager().MgImgList), (std::vector<int>{400, 0}));
  EXPECT_EQ(Widths(manager().Iconlist), (std::vector<int>{1}));
  // The refused picture is not counted, and refusing it does not close the budget: the icon after
  // it still fits with its 4 bytes, giving 640,004. One sum runs across both sections.
  EXPECT_EQ(reader().decodedBytes(), 4LL * (400 * 400 + 1));
  // Must hold before the search below, whose result is dereferenced without a check for the end.
  ASSERT_EQ(Faults(log), 1);
  const auto fault = std::find_if(log.lines().begin(), log.lines().end(),
                                  [](const auto& l) { return l.level != engine::LogLevel::Info; });
  EXPECT_NE(fault->text.find("big2.png (401 x 400) would pass"), std::string::npos) << fault->text;
  engine::Settings::Reload();
}

TEST(MenuAdPagePick, EveryShowableEntryCanBePickedAndNoOtherEver) {
  // One pixel of four bytes is enough, since a pick depends only on whether a slot holds a texture
  // and on its link.
  const auto pic = std::make_shared<engine::Texture>(1, 1, std::vector<std::uint8_t>(4, 255));
  const std::vector<std::string> l1{"l"}, l2(2, "l"), l3(3, "l"), l4(4, "l");
  const struct {
    std::vector<engine::TextureRef> sprites;
    std::vector<std::string> links;
    std::set<int> expected;
  } cases[] = {
      {{pic}, l1, {0}},
      {{pic, pic, pic, pic}, l4, {0, 1, 2, 3}},  // the last one too
      {{pic, nullptr, pic}, l3, {0, 2}},
      {{pic, pic, pic}, l2, {0, 1}},
      {{nullptr}, l1, {-1}},
      {{}, {}, {-1}},
      // This very app's own entries, wherever they are.
      {{pic, pic, pic}, {kOwn, "l", kOwn}, {1}},
      {{pic}, {kOwn}, {-1}},
  };
  for (const auto& c : cases) {
    std::set<int> seen;
    // Collects the distinct results of 400 picks. With at most four valid entries, one that can be
    // picked will practically always turn up, so the exact comparison catches a missing index as
    // well as a forbidden one. A result of -1 means that nothing can be shown.
    for (int i = 0; i < 400; ++i) seen.insert(MenuAdPage::PickEntry(c.sprites, c.links));
    EXPECT_EQ(seen, c.expected);
  }
}

TEST_F(FeedTest, ASectionIsFinishedOnceAfterItsLastPicture) {
  // The widths of each entry's picture: a repeated width is a repeated address, reused.
  const std::vector<int> cases[] = {{1}, {1, 2}, {1, 2, 3}, {1, 2, 1}, {1, 1}};
  for (const auto& pictures : cases) {
    SCOPED_TRACE(pictures.size());
    std::string section = "<GameData><moregames";
    for (std::size_t i = 0; i < pictures.size(); ++i)
      section += " mgImgLink" + std::to_string(i + 1) + "=\"" + Pic(pictures[i]) + "\" mgLinkto" +
                 std::to_string(i + 1) + "=\"https://store/" + std::to_string(i) + "\"";
    Serve("/feed.xml", section + "/></GameData>");
    engine::ScopedLogCapture log;
    // Loads the scene by hand instead of calling Read, because Settle would run on past the moment
    // the section is finished. The loop below stops on the very frame the flag goes up.
    ASSERT_TRUE(engine.LoadScene("Boot"));
    manager().AllCommonUrl = Url("/feed.xml");
    // Every picture is in its slot by the frame the section is finished.
    for (int i = 0; i < 600 && !MenuAdPage::instance->portraitloaded; ++i) {
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(MenuAdPage::instance->portraitloaded);
    // Checked with no further frame in between, so a flag raised while the last picture is still
    // on its way fails here.
    for (const auto& sprite : manager().MgImgList) EXPECT_TRUE(sprite);
    // The own entry's removal walks the entries once.
    StepSeconds(XMLReader::kOwnEntryDelay + 0.2f);
    // One "checking" line is expected per entry: three for {1, 2, 1}, although only two pictures
    // are downloaded. A removal started twice would double the number.
    EXPECT_EQ(log.Count("checking"), static_cast<int>(pictures.size()));
    engine::Destroy(AdManager::instance->gameObject());
    Step();
    AdManager::instance = nullptr;
  }
}

TEST_F(FeedTest, ThisAppsOwnEntryIsNeverShownOnThePageNorAsTheIcon) {
  engine::ScopedLogCapture log;
  // The one other portrait entry's picture is missing: only this app's own could be shown.
  Read("<GameData><moregames mgImgLink1=\"" + Pic(1) + "\" mgImgLink2=\"" + Url("/gone.png") + "\" mgLinkto1=\"" +
       kOwn + "\" mgLinkto2=\"https://store/b\"/><iconpromo iconimg1=\"" + Pic(2) + "\" iconLinkto1=\"" + kOwn +
       "\"/></GameData>");
  // Both sections must have finished, or the page and the icon would stay hidden merely for want
  // of data and the checks below would prove nothing.
  ASSERT_TRUE(MenuAdPage::instance->portraitloaded);
  ASSERT_TRUE(manager().IconLoaded);
  // The page chooses after 3 s and own entries are removed only after 5 s, so the own entry is
  // still in the lists at this point. The pick itself has to pass over it.
  StepSeconds(MenuAdPage::kShowDelay + 0.2f);
  EXPECT_FALSE(MenuAdPage::instance->gameObject().activeSelf());
  EXPECT_EQ(MenuAdPage::instance->url, "");
  engine::Object& icon = engine::CreateObject("Icon");
  icon.AddComponent<engine::RawImage>();
  icon.AddComponent<ShowInGameIcon>();
  EXPECT_FALSE(icon.activeSelf());
  for (const auto& l : log.lines()) EXPECT_EQ(l.text.find("example.throng"), std::string::npos) << l.text;
}

TEST_F(FeedTest, ThePagesAndTheIconsPicksDrawNothingFromTheMatchsNumbers) {
  engine::Random::InitState(11);
  const int untouched = engine::Random::Range(0, 1 << 30);
  // Seeding again returns the generator to the state before the first draw. If the page or the
  // icon took even one number from it, the draw at the end would differ from untouched.
  engine::Random::InitState(11);
  Read("<GameData><moregames mgImgLink1=\"" + Pic(1) + "\" mgImgLink2=\"" + Pic(2) +
       "\" mgLinkto1=\"https://store/a\" mgLinkto2=\"https://store/b\"/><iconpromo iconimg1=\"" + Pic(3) +
       "\" iconimg2=\"" + Pic(4) + "\" iconLinkto1=\"https://store/i\" iconLinkto2=\"https://store/j\"/></GameData>");
  StepSeconds(MenuAdPage::kShowDelay + 0.2f);
  // Makes sure the page has really made its choice, as the icon does below. With two entries in
  // each section there is something to choose, so equal numbers are not due to nothing being
  // picked.
  ASSERT_TRUE(MenuAdPage::instance->gameObject().activeSelf());
  engine::Object& icon = engine::CreateObject("Icon");
  icon.AddComponent<engine::RawImage>();
  ASSERT_FALSE(icon.AddComponent<ShowInGameIcon>().loadedlink.empty());
  EXPECT_EQ(engine::Random::Range(0, 1 << 30), untouched);
}

TEST_F(FeedTest, TheIconShowsAReadyIconAndItsLinkAndPulses) {
  Read("<GameData><iconpromo iconimg1=\"" + Pic(1) + "\" iconimg2=\"" + Pic(2) +
       "\" iconLinkto1=\"https://store/i1\" iconLinkto2=\"https://store/i2\"/></GameData>");
  ASSERT_TRUE(manager().IconLoaded);

  engine::Object& icon = engine::CreateObject("Icon");
  icon.AddComponent<engine::RawImage>();
  ShowInGameIcon& shown = icon.AddComponent<ShowInGameIcon>();
  EXPECT_TRUE(icon.activeSelf());
  ASSERT_TRUE(shown.loadedsprite);
  EXPECT_EQ(shown.thisimage->texture, shown.loadedsprite);
  EXPECT_EQ(shown.loadedlink, shown.loadedsprite->width() == 1 ? "https://store/i1" : "https://store/i2");
  // The pulse: up to its peak in a second, back in the next, and again.
  float top = 1, bottom = 2;
  // At 30 frames a second this is four seconds, two full pulses, so both the peak and the return
  // to normal size are seen.
  for (int i = 0; i < 120; ++i) {
    Step();
    const engine::Vector3 s = icon.transform().localScale();
    top = std::max(top, s.x);
    bottom = std::min(bottom, s.x);
    EXPECT_LE(s.z, ShowInGameIcon::kPulseZ + 1e-4f);
  }
  // The tolerance allows for a pulse sampled once a frame, which may pass its peak between two
  // frames.
  EXPECT_NEAR(top, ShowInGameIcon::kPulseX, 0.05f);
  EXPECT_NEAR(bottom, 1.0f, 0.05f);
}

TEST_F(FeedTest, AnIconEnabledBeforeTheIconsAreReadyHidesItself) {
  // No feed is read and no frame is run, so the icons cannot be ready when the component is added.
  ASSERT_TRUE(engine.LoadScene("Boot"));
  engine::Object& icon = engine::CreateObject("Icon");
  icon.AddComponent<engine::RawImage>();
  icon.AddComponent<ShowInGameIcon>();
  EXPECT_FALSE(icon.activeSelf());
}

}  // namespace
