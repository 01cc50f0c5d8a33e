// The rating prompt at the end of a match: the draw that offers it, stars that light up under a
// sliding finger, the submit with its threshold and stored "save", the hint and its fade; and
// the order of the stop's steps (rating draw, interstitial, rewarded video).
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <memory>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/platform/application.h"
#include "engine/platform/player_prefs.h"
#include "engine/platform/screen.h"
#include "engine/services/analytics.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_event_system.h"
#include "game/monetisation/stars_conroller.h"
#include "game/player/kw_player_controller.h"
#include "game/scenes/ad_panel.h"
#include "game/scenes/rating_panel.h"
#include "support/ads_scene.h"
#include "support/scoped_env.h"

using engine::AdNetwork;
using engine::Color;

namespace {

// Runs the match's stop and the rating panel in a scene with player, panel and ad panel, using
// simulated touches and keys. A test loads the scene, offers the panel directly or through
// stopPlayer, taps stars and buttons at their laid-out positions, then checks the stored
// preference and the log. Preferences live in a folder made for the one test, so the "save" value
// cannot leak between tests. Objects are rebuilt by a load, so the handles to player and panel are
// refreshed there and must not be kept across loads.
class Rating : public AdsScene {
 protected:
  Rating() {
    // The process id and the test's name keep runs that happen at the same time from sharing one
    // preferences folder.
    dir_ = std::filesystem::path(testing::TempDir()) / ("rating_" + std::to_string(::getpid()) + "_" +
                                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    env_.emplace("THRONG_DATA_DIR", dir_.c_str());
    // Must follow the change of the environment variable: the preferences already in memory came
    // from the earlier folder and are read again from the new one.
    engine::PlayerPrefs::Reload();
    // Star and button positions come from the layout, so a fixed screen size keeps the taps the
    // same on every machine.
    engine::Screen::SetResolution(720, 1280);
    engine.AddModule(events);
    engine::Application::SetBrowserCommand("/nonexistent/browser");  // a jump shows as a log line
  }
  ~Rating() override {
    engine::Application::SetBrowserCommand("xdg-open");
    // The variable goes back first, then the preferences are reloaded from their usual place, and
    // the folder is deleted last, when nothing reads from it.
    env_.reset();
    engine::PlayerPrefs::Reload();
    std::filesystem::remove_all(dir_);
  }
  void Build(engine::Object&) override {
    engine::Object& p = engine::CreateObject("Player");
    player = p.AddComponent<Kw_PlayerController>();
    panel = BuildRatingPanel();
    // Connects the player's stop to the panel it activates; without this the stop would have no
    // panel to offer.
    player->starWin = panel.starWin;
    BuildAdPanel();  // the end's ads come on screen over the panel
  }
  StarsConroller& stars() { return *panel.controller; }
  /// Offers the panel and lets it be laid out.
  void Offer() {
    // Activates the panel by hand, so tests of the panel do not depend on the draw. The frame
    // after it is needed because StarAt and Submit read positions that the layout sets.
    panel.starWin->SetActive(true);
    Step();
  }
  // Counts from 0, while StarNumber counts from 1: star 8 is StarAt(7).
  engine::Vector2 StarAt(int i) {
    const engine::Vector3 p = stars().stars[static_cast<std::size_t>(i)]->transform().position();
    return {p.x, p.y};
  }
  // One letter per star: G for pure green, w for white, and a question mark for another colour, so
  // a half-changed star shows up in the comparison. Three lit stars of ten read GGGwwwwwww.
  std::string Lit() {
    std::string s;
    for (const auto& image : stars().stars) {
      const Color c = image->color;
      s += (c.r == 0 && c.g == 1 && c.b == 0) ? 'G' : (c.r == 1 && c.g == 1 && c.b == 1) ? 'w' : '?';
    }
    return s;
  }
  void Tap(engine::Vector2 at) {
    engine::Input::TouchDown(0, at);
    Step();
    engine::Input::TouchUp(0, at);
    Step();
  }
  void Submit() {
    // Goes through the button's place on screen, so a covered or misplaced button fails the test
    // as well.
    const engine::Vector3 p = panel.submit->transform().position();
    Tap({p.x, p.y});
  }

  engine::UIEventSystem events;
  engine::Handle<Kw_PlayerController> player;
  RatingPanelRefs panel;
  std::filesystem::path dir_;
  // Optional so that it can be set once the folder's name is known and dropped in the middle of
  // the destructor.
  std::optional<ScopedEnv> env_;
};

TEST_F(Rating, ThePanelHasEnoughStarsForTheStoreRating) {
  Load();
  // With fewer stars than the threshold, no rating could reach the store.
  EXPECT_GE(static_cast<int>(stars().stars.size()), StarsConroller::kHighRating);
  EXPECT_FALSE(panel.starWin->activeSelf()) << "hidden until offered";
}

TEST_F(Rating, ASlidingFingerLightsEveryStarUpToTheOneUnderIt) {
  Load();
  Offer();
  EXPECT_EQ(stars().StarNumber(), 0);
  engine::Input::TouchDown(0, StarAt(0));
  Step();
  EXPECT_EQ(Lit(), "Gwwwwwwwww");
  // The same finger moves without lifting. Going from star 1 straight to star 5 must light stars 2
  // to 4 too, though it was not over them in any frame.
  engine::Input::TouchMove(0, StarAt(4));
  Step();
  EXPECT_EQ(Lit(), "GGGGGwwwww");
  EXPECT_EQ(stars().StarNumber(), 5);
  // Sliding back takes light away again: stars 4 and 5 turn white and the number falls from 5 to
  // 3.
  engine::Input::TouchMove(0, StarAt(2));
  Step();
  engine::Input::TouchUp(0, StarAt(2));
  Step();
  EXPECT_EQ(Lit(), "GGGwwwwwww") << "star 3 after star 5";
  EXPECT_EQ(stars().StarNumber(), 3);
}

TEST_F(Rating, ASubmitClosesThePanelAndOnlyAHighRatingIsStoredAndOpensTheStore) {
  struct Case {
    int stars;
    int saved;
    int jumps;
  };
  // Ratings 7 and 8 sit on either side of the threshold: 7 closes the panel and stores nothing, 8
  // stores 1 and opens the store.
  for (const Case c : {Case{1, 0, 0}, Case{7, 0, 0}, Case{8, 1, 1}, Case{10, 1, 1}}) {
    // Removes the "save" of the previous case, which would otherwise make a low rating look
    // stored.
    engine::PlayerPrefs::DeleteAll();
    Load();
    Offer();
    Tap(StarAt(c.stars - 1));
    ASSERT_EQ(stars().StarNumber(), c.stars);
    engine::ScopedLogCapture log;
    Submit();
    EXPECT_FALSE(panel.starWin->activeSelf()) << c.stars;
    EXPECT_EQ(engine::PlayerPrefs::GetInt("save", 0), c.saved) << c.stars;
    EXPECT_EQ(log.Count("跳转市场"), c.jumps) << c.stars;
  }
}

TEST_F(Rating, ASubmitWithoutAStarShowsTheHintForThreeSecondsAndRepeatsDoNothing) {
  Load();
  Offer();
  engine::Object& tips = *stars().tips;
  Submit();
  ASSERT_TRUE(tips.activeSelf());
  StepSeconds(1.5f);
  // About halfway through the three seconds the hint must be neither opaque nor gone, so the
  // bounds check a gradual fade without fixing its curve.
  const float midway = tips.GetComponent<engine::CanvasGroup>()->alpha;
  EXPECT_LT(midway, 0.9f) << "the hint fades";
  EXPECT_GT(midway, 0.1f);
  Submit();  // again while it shows: the first timer still decides
  // 1.5 s and 1.4 s make 2.9 s, and the frames of the taps supply the rest of the three. A timer
  // restarted by the second submit would have about 1.5 s left here, and the hint would still
  // show.
  StepSeconds(1.4f);
  EXPECT_FALSE(tips.activeSelf()) << "hidden 3 s after the first submit";
  EXPECT_FLOAT_EQ(tips.GetComponent<engine::CanvasGroup>()->alpha, 1.0f) << "opaque again for its next showing";
  EXPECT_TRUE(panel.starWin->activeSelf()) << "the panel stays";
  Submit();
  EXPECT_TRUE(tips.activeSelf()) << "a submit after the hint hid shows it again";
}

TEST_F(Rating, TheStopOffersThePanelWithOneChanceInRandomNumberUntilSaved) {
  struct Case {
    int odds;
    int save;
    int minOffers, maxOffers;  // of 60 stops
  };
  // Odds of 3 over 60 stops give 20 offers on average, and 8 to 35 leaves wide room for chance.
  // Zero and negative odds offer nothing, down to the smallest int. The largest int makes an offer
  // nearly impossible, so one is tolerated. A stored save blocks even odds of 1.
  const Case cases[] = {{1, 0, 60, 60},
                        {0, 0, 0, 0},
                        {-2, 0, 0, 0},
                        {3, 0, 8, 35},
                        {1, 1, 0, 0},
                        {std::numeric_limits<int>::min(), 0, 0, 0},
                        {std::numeric_limits<int>::max(), 0, 0, 1}};
  for (const Case& c : cases) {
    engine::PlayerPrefs::SetInt("save", c.save);
    Load();
    // Ads stay off, so the stops below exercise the rating draw without ads covering the panel.
    Answer(false, c.odds);
    int offers = 0;
    for (int i = 0; i < 60; ++i) {
      // Hidden before each stop, or one offer would be counted again in all the stops after it.
      panel.starWin->SetActive(false);
      player->stopPlayer();
      offers += panel.starWin->activeSelf() ? 1 : 0;
    }
    EXPECT_GE(offers, c.minOffers) << c.odds << " save " << c.save;
    EXPECT_LE(offers, c.maxOffers) << c.odds << " save " << c.save;
    EXPECT_EQ(player->ratingOffers, offers);
  }
}

TEST_F(Rating, TheRatingDrawNeverMovesTheMatchsRandomNumbers) {
  auto nextMatchNumbers = [&](int odds) {
    Load();
    Answer(false, odds);
    // Seeded after the load, so numbers used while building the scene do not matter and both runs
    // begin at the same point. If the rating drew from this generator, twenty stops at odds 3
    // would shift the ten numbers that follow.
    engine::Random::InitState(9);
    for (int i = 0; i < 20; ++i) player->stopPlayer();
    std::vector<int> v;
    for (int i = 0; i < 10; ++i) v.push_back(engine::Random::Range(0, 1 << 30));
    return v;
  };
  EXPECT_EQ(nextMatchNumbers(3), nextMatchNumbers(0)) << "20 draws at odds 3, none at 0";
}

TEST_F(Rating, NotNowEscapeAndReturnDeclineAndStoreNothingButAnAdOverThePanelKeepsItsKeys) {
  // Puts the event log in the test's own folder, so the count below sees this test's declines
  // alone.
  engine::Analytics::Configure({dir_.string()});
  engine::Analytics::Start("k", "c");
  auto press = [&](engine::KeyCode key) {
    engine::Input::PressKey(key);
    Step();
    engine::Input::ReleaseKey(key);
    Step();
  };
  // The lambdas capture by reference, so each reads the panel of the latest load and not the one
  // that existed when the list was made.
  const std::function<void()> declines[] = {[&] {
                                              const engine::Vector3 p = panel.notNow->transform().position();
                                              Tap({p.x, p.y});
                                            },
                                            [&] { press(engine::KeyCode::Escape); },
                                            [&] { press(engine::KeyCode::Return); }};
  for (const auto& decline : declines) {
    Load();
    Offer();
    // Star 9 is above the threshold, so a decline that submitted by mistake would leave "save"
    // behind.
    Tap(StarAt(8));  // picked, but not sent
    decline();
    EXPECT_FALSE(panel.starWin->activeSelf());
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("save"));
  }
  std::ifstream in(engine::Analytics::logPath());
  std::stringstream events;
  events << in.rdbuf();
  std::size_t declined = 0;
  // Moving one character past each match lets the search find the next one; three declines must
  // give three lines.
  for (std::size_t at = 0; (at = events.str().find("rating not now\n", at)) != std::string::npos; ++at) ++declined;
  EXPECT_EQ(declined, 3u) << events.str();

  // The end's interstitial over the panel: its keys are the ad's until it goes.
  Load();
  Settle();
  // Odds of 1 make the offer certain, and the switch puts the interstitial over the panel in the
  // same stop.
  Answer(true, 1);
  player->stopPlayer();
  Step();
  ASSERT_NE(AdNetwork::Get().shownAd(), nullptr);
  press(engine::KeyCode::Escape);
  press(engine::KeyCode::Return);
  EXPECT_TRUE(panel.starWin->activeSelf());
  // The video was queued behind the interstitial, so two closes are needed before the panel gets
  // its keys back.
  AdNetwork::Get().CloseShownAd();
  Step(2);
  AdNetwork::Get().CloseShownAd();  // the video
  Step(2);
  press(engine::KeyCode::Escape);
  EXPECT_FALSE(panel.starWin->activeSelf()) << "declined once the ads are gone";
}

TEST_F(Rating, TheStopAsksForBothAdsInOneFrameAndNoneWhileAdsAreOff) {
  for (bool showAd : {true, false}) {
    Load();
    Settle();
    Answer(showAd, 1);
    const std::size_t fetchesBefore = fetches.size();
    player->stopPlayer();
    // Read before a step: the offer happens inside stopPlayer, while the ads come on screen in the
    // next frame.
    EXPECT_TRUE(panel.starWin->activeSelf()) << "the rating draw comes first, whatever the ads";
    // The record is fetched even with ads off, so a later stop can act on a changed switch.
    EXPECT_EQ(fetches.size(), fetchesBefore + 1) << "the video's offer refreshes the record";
    Step();
    EXPECT_EQ(AdNetwork::Get().shownAd() != nullptr, showAd);
    if (!showAd) continue;
    EXPECT_EQ(AdNetwork::Get().shownAd(), manager().interstitial.Get()) << "the interstitial first";
    AdNetwork::Get().CloseShownAd();
    Step();
    EXPECT_EQ(AdNetwork::Get().shownAd(), &engine::RewardBasedVideoAd::Instance())
        << "then the video, already asked for";
    // Leaves the screen free for the second pass, which expects no ad at all.
    AdNetwork::Get().CloseShownAd();
  }
}

}  // namespace
