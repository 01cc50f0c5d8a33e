// The session as a player meets it: how long a run lasts in a window and headless, Play Again
// in one process, the keys that start a match, the autopilot's finger in windows of any size,
// and a stop signal.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/session.h"
#include "app/stop_signal.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/sdl_library.h"
#include "engine/platform/screen.h"
#include "engine/services/ads/ad_network.h"
#include "engine/ui/button.h"
#include "game/agents/kw_follower.h"
#include "game/agents/kw_leader.h"
#include "game/match/kw_game_manager.h"
#include "game/match/kw_game_timer.h"
#include "game/monetisation/offline_record.h"
#include "game/player/kw_player_controller.h"
#include "game/player/kw_touch_rotate_single.h"
#include "game/monetisation/stars_conroller.h"
#include "game/scenes/ad_panel.h"
#include "game/screens/mx_menu.h"
#include "support/session_fixture.h"

namespace {

// The length of one step, so 30 steps make one second of game time.
constexpr float kFrame = 1.0f / 30.0f;

class SessionTest : public SessionFixture {
 protected:
  /// The shown button called `name`, or null.
  static engine::Button* Shown(const std::string& name) {
    for (engine::Button* b : engine::FindObjectsOfType<engine::Button>())
      if (b->gameObject().name == name && b->isActiveAndEnabled()) return b;
    return nullptr;
  }

  /// A finger taps the button: down on one frame, up on the next, on the button's middle.
  static void Tap(Session& s, engine::Button& button) {
    // The button's position is used directly as the finger's place on the screen. Press and
    // release each get a step of their own, so the game sees the finger down in one frame and
    // lifted in the next.
    const engine::Vector3 p = button.transform().position();
    engine::Input::TouchDown(0, {p.x, p.y});
    s.Step(kFrame);
    engine::Input::TouchUp(0, {p.x, p.y});
    s.Step(kFrame);
  }

  /// The player closes each ad the end of a match shows, once its close button is there, and
  /// answers the rating panel with three stars; returns once neither is on screen.
  static void AnswerEndPanels(Session& s) {
    // Counts the passes in a row with no ad, no rating panel and no result pending. One such pass
    // proves little, since the next panel may open a moment after the last one closes, so ten are
    // needed; 600 passes are the limit.
    int quiet = 0;
    for (int i = 0; i < 600 && quiet < 10; ++i) {
      auto* ad = engine::FindObjectOfType<AdPanel>();
      auto* rating = engine::FindObjectOfType<StarsConroller>();
      const Kw_GameManager* manager = Kw_GameManager::Instance.Get();
      quiet = (ad && ad->showing()) || rating || (manager && manager->resultPending()) ? 0 : quiet + 1;
      // Ads are dealt with before the rating panel. While an ad shows but can't be closed yet,
      // neither branch is taken and the last one just lets time pass.
      if (engine::Button* close = ad && ad->closable() ? Shown("Close") : nullptr) {
        Tap(s, *close);
      } else if (!(ad && ad->showing()) && rating && rating->stars.size() >= 3) {
        // Index 2 is the third star.
        const engine::Vector3 p = rating->stars[2]->transform().position();
        engine::Input::TouchDown(0, {p.x, p.y});
        s.Step(kFrame);
        engine::Input::TouchUp(0, {p.x, p.y});
        s.Step(kFrame);
        if (engine::Button* submit = Shown("Submit")) Tap(s, *submit);
      } else {
        s.Step(kFrame);
      }
    }
  }

  /// Steps until `done` holds or `seconds` of game time have passed; whether it held.
  template <class Fn>
  static bool StepUntil(Session& s, float seconds, Fn done) {
    // The condition is tested before each step and once more after the last, so a change made by
    // the final step still counts. With 70 seconds this is about 2100 steps. A condition with side
    // effects runs them at each test.
    for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
      if (done()) return true;
      s.Step(kFrame);
    }
    return done();
  }

  static int Errors(const engine::ScopedLogCapture& log) {
    int n = 0;
    for (const auto& l : log.lines()) n += l.level == engine::LogLevel::Error;
    return n;
  }

  // Belongs to the fixture and so is there before the test body builds a Session: what is logged
  // while a session starts is captured too, and several sessions in one test add to the same
  // count.
  engine::ScopedLogCapture log;
};

TEST_F(SessionTest, AWindowOutlastsTheEndOfAMatchAndItsMenuWhereAHeadlessRunStops) {
  Options o = Headless();
  Session s(o);
  for (int i = 0; i < 610; ++i) s.Step(1.0f);  // ten minutes in the menu
  EXPECT_TRUE(s.ShouldStop(StopPolicy::Headless)) << "headless, a match that never starts stops at the cap";
  EXPECT_FALSE(s.ShouldStop(StopPolicy::Windowed)) << "a player in the menu is not thrown out";

  Options timed = Headless();
  timed.seconds = 5;
  Session t(timed);
  // Five seconds are 150 frames. After 149 the run stands at about 4.97 seconds and must go on;
  // the next frame reaches the limit.
  for (int i = 0; i < 149; ++i) t.Step(kFrame);
  EXPECT_FALSE(t.ShouldStop(StopPolicy::Windowed));
  t.Step(kFrame);
  EXPECT_TRUE(t.ShouldStop(StopPolicy::Windowed)) << "--seconds still ends a window";
}

TEST_F(SessionTest, PlayAgainInAWindowPlaysASecondFreshMatch) {
  Options o = Headless();
  Session s(o);
  for (int match = 1; match <= 2; ++match) {
    SCOPED_TRACE("match " + std::to_string(match));
    for (int i = 0; i < 15; ++i) s.Step(kFrame);  // a player looks at the menu before tapping
    engine::Button* play = Mx_Menu::instance ? Mx_Menu::instance->playButton.Get() : nullptr;
    ASSERT_NE(play, nullptr);
    ASSERT_TRUE(play->isActiveAndEnabled()) << "the menu shows";
    Tap(s, *play);
    ASSERT_TRUE(Kw_GameManager::isGameStarted);
    EXPECT_EQ(s.matchesStarted(), match);
    // A fresh match: a full countdown, its starting people, every leader placed and badged.
    auto* timer = engine::FindObjectOfType<Kw_GameTimer>();
    ASSERT_NE(timer, nullptr);
    // The countdown starts at 60, and up to two frames of the tap, about 0.07 seconds, may already
    // have gone from it, which leaves about 59.93.
    EXPECT_GT(timer->targetTime, 59.9f);
    EXPECT_EQ(static_cast<int>(engine::FindObjectsOfType<Kw_Follower>().size()),
              Kw_GameManager::Instance->startingPeopleCount);
    EXPECT_EQ(static_cast<int>(engine::FindObjectsOfType<Kw_Leader>().size()),
              Kw_GameManager::Instance->leaderCount - 1);
    EXPECT_EQ(Errors(log), 0) << "no missing roster row, badge or node";

    // The 70 seconds cover the full countdown of 60 with some to spare.
    ASSERT_TRUE(StepUntil(s, 70, [] { return Kw_GameManager::isGameEnded; })) << "the match ends";
    AnswerEndPanels(s);
    for (int i = 0; i < 90; ++i) s.Step(kFrame);  // the result panel stays up as long as the player likes
    // Both policies are asked about the same moment: a headless run has nothing left to wait for,
    // while the window must leave the decision to the player.
    EXPECT_TRUE(s.ShouldStop(StopPolicy::Headless));
    EXPECT_FALSE(s.ShouldStop(StopPolicy::Windowed)) << "the window stays open for PLAY AGAIN";
    engine::Button* again = Shown("Restart");
    ASSERT_NE(again, nullptr) << "a result panel with PLAY AGAIN shows";
    Tap(s, *again);
    EXPECT_FALSE(Kw_GameManager::isGameStarted);
    EXPECT_FALSE(Kw_GameManager::isGameEnded) << "the scene was reloaded";
    // The reloaded scene has no leaders yet; they appear when a match starts. One found here would
    // be left from the match before.
    EXPECT_EQ(engine::FindObjectsOfType<Kw_Leader>().size(), 0u);
  }
  // Counted over both rounds, so a tap that started a match twice would show up here.
  EXPECT_EQ(log.Count("Start Game Called "), 2);
}

TEST_F(SessionTest, AnAutoplayedMatchEndsWithTheRatingPanelAndBothAdsAsTheRecordAllows) {
  // The record's two settings and what they must lead to. ads is the number expected of each kind,
  // interstitial and video. With odds of 1 the rating panel is offered, with 0 it is not.
  struct Case {
    bool showAd;
    int odds;
    int ads;
    bool rating;
  };
  // The second case switches off the ads and the third the rating, each against the first, so
  // neither setting may influence the other's result.
  for (const Case c : {Case{true, 1, 1, true}, Case{false, 1, 0, true}, Case{true, 0, 1, false}}) {
    SCOPED_TRACE(std::to_string(c.showAd) + " " + std::to_string(c.odds));
    Options o = Headless();
    o.autoplay = true;
    o.leaders = 3;
    GameSceneDef scene;
    scene.adRecord = OfflineRecord{c.showAd, c.odds, ""};
    Session s(o, scene);
    ASSERT_EQ(s.RunHeadless(), 0);
    const MatchReport r = s.Report();
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.interstitialsShown, c.ads);
    EXPECT_EQ(r.videosShown, c.ads);
    EXPECT_EQ(r.ratingOffered, c.rating);
    // Three sessions run one after the other in this process, and the last case again expects 1
    // and not 2, so the counts must begin anew with each session.
    EXPECT_EQ(engine::AdNetwork::Get().counts().interstitialsShown, c.ads) << "shown on screen, not only asked for";
    EXPECT_EQ(engine::AdNetwork::Get().counts().videosShown, c.ads);
    EXPECT_EQ(engine::AdNetwork::Get().queuedShows(), 0) << "the autopilot closed every ad";
    EXPECT_EQ(engine::FindObjectOfType<StarsConroller>(), nullptr) << "and answered the rating panel";
    const std::string ads = "ads: " + std::to_string(c.ads) + " interstitial, " + std::to_string(c.ads) +
                            " rewarded video; rating panel " + (c.rating ? "offered" : "not offered");
    EXPECT_NE(r.Text().find(ads), std::string::npos) << r.Text();
    EXPECT_NE(r.Json().find("\"ads\":{\"interstitials\":" + std::to_string(c.ads)), std::string::npos) << r.Json();
  }
}

TEST_F(SessionTest, TheAutopilotPlaysAgainAndTheRunEndsAfterTheLast) {
  Options o = Headless();
  o.autoplay = true;
  o.matches = 3;
  o.leaders = 3;  // a quicker match: the last group standing ends it early
  Session s(o);
  ASSERT_EQ(s.RunHeadless(), 0);
  EXPECT_EQ(s.matchesStarted(), 3);
  // Counted from the log as well as from the session, so the two must agree on the number of
  // matches.
  EXPECT_EQ(log.Count("Start Game Called "), 3);
  EXPECT_TRUE(Kw_GameManager::isGameEnded) << "the run ended after the last match, not in it";
  EXPECT_EQ(Errors(log), 0);
}

TEST_F(SessionTest, TheReportCountsTheAdsOfEveryMatchOfTheRunAlsoInAFreshScene) {
  Options o = Headless();
  o.autoplay = true;
  o.matches = 3;
  o.leaders = 3;
  GameSceneDef scene;
  scene.adRecord = OfflineRecord{true, 1, ""};
  Session s(o, scene);
  ASSERT_EQ(s.RunHeadless(), 0);
  MatchReport r = s.Report();
  // One ad of each kind per match, added up over three matches.
  EXPECT_EQ(r.interstitialsShown, 3);
  EXPECT_EQ(r.videosShown, 3);
  EXPECT_TRUE(r.ratingOffered);
  // A stop after PLAY AGAIN, in the fresh scene before its match: what the run showed stays.
  engine::Button* again = Shown("Restart");
  ASSERT_NE(again, nullptr);
  Tap(s, *again);
  ASSERT_FALSE(Kw_GameManager::isGameEnded) << "the scene was reloaded";
  // Read again after the reload. A report that took its counts from the current scene alone would
  // fall back to zero here.
  r = s.Report();
  EXPECT_EQ(r.interstitialsShown, 3);
  EXPECT_EQ(r.videosShown, 3);
  EXPECT_TRUE(r.ratingOffered);
  EXPECT_NE(r.Text().find("ads: 3 interstitial, 3 rewarded video; rating panel offered"), std::string::npos)
      << r.Text();
}

TEST_F(SessionTest, AHeadlessRunEndsSoonAfterItsMatchWhateverPanelStaysOpen) {
  Options o = Headless();
  o.autoplay = true;
  o.leaders = 3;
  GameSceneDef scene;
  scene.adRecord = OfflineRecord{false, 1, ""};
  Session s(o, scene);
  ASSERT_TRUE(StepUntil(s, 70, [] { return Kw_GameManager::isGameEnded; }));
  // A rating panel that comes back each time it is answered.
  auto* player = Kw_GameManager::Instance->data[0]->groupLeader->GetComponent<Kw_PlayerController>();
  ASSERT_NE(player, nullptr);
  // A handle rather than a plain pointer, taken once while the panel object is known to exist and
  // used in each pass below.
  const engine::Handle<engine::Object> starWin = player->starWin;
  ASSERT_TRUE(starWin);
  // StepUntil tests its condition before each step, so the panel is switched on again every frame
  // and no answer by the autopilot lasts. Only a limit on the time after the match can end this
  // run.
  const bool stopped = StepUntil(s, 30, [&] {
    starWin->SetActive(true);
    return s.ShouldStop(StopPolicy::Headless);
  });
  EXPECT_TRUE(stopped) << "the panel kept the run going for 30 s after the end";
}

TEST_F(SessionTest, AfterTheRatingPanelIsDeclinedReturnPressesPlayAgain) {
  Options o = Headless();
  // This scheduled press starts the match half a second in, without an autopilot; the later ones
  // are made by hand.
  o.presses = {{engine::KeyCode::Return, 0.5}};
  GameSceneDef scene;
  scene.adRecord = OfflineRecord{false, 1, ""};  // no ads: only the rating panel over the result
  Session s(o, scene);
  ASSERT_TRUE(StepUntil(s, 70, [] { return Kw_GameManager::isGameEnded; }));
  // The panel comes once the end's verdict has been shown.
  ASSERT_TRUE(StepUntil(s, 5, [] { return engine::FindObjectOfType<StarsConroller>() != nullptr; }))
      << "offered at every end";
  // The release gets a step of its own, so the next call counts as a new press and not as a key
  // still held.
  const auto pressReturn = [&] {
    engine::Input::PressKey(engine::KeyCode::Return);
    s.Step(kFrame);
    engine::Input::ReleaseKey(engine::KeyCode::Return);
    s.Step(kFrame);
  };
  // One press may do one thing only. If the same press also reached the button below the panel,
  // the match would be reloaded while the player was merely declining.
  pressReturn();
  EXPECT_EQ(engine::FindObjectOfType<StarsConroller>(), nullptr) << "the first Return declines";
  EXPECT_TRUE(Kw_GameManager::isGameEnded) << "and only that";
  pressReturn();
  EXPECT_FALSE(Kw_GameManager::isGameEnded) << "the second pressed PLAY AGAIN: the scene was reloaded";
}

TEST_F(SessionTest, AHeadlessRunNeverMapsTheWindowAndSoundLibrary) {
  // The library is mapped once for the whole process, so a window opened by an earlier test would
  // spoil the checks below.
  if (engine::SdlLibrary::Opened()) GTEST_SKIP() << "an earlier test in this process opened a window";
  ASSERT_FALSE(engine::SdlLibrary::Mapped()) << "linked into the program: every start maps it";
  Options o = Headless();
  o.autoplay = true;
  o.leaders = 3;
  {
    // In a block of its own, so that the session's destruction also comes before the last check.
    Session s(o);
    ASSERT_EQ(s.RunHeadless(), 0);
    ASSERT_TRUE(s.Report().ended);
  }
  EXPECT_FALSE(engine::SdlLibrary::Mapped()) << "a match, its end panels and the session's end need no window or sound";
}

TEST_F(SessionTest, AMatchEndRunStopsInTheFrameTheMatchEndsWithTheSameResult) {
  Options o = Headless();
  o.autoplay = true;
  o.leaders = 3;
  o.people = 30;
  // Ten frames to the second, which is the scale for the frame counts compared further down.
  o.fps = 10;
  GameSceneDef scene;
  scene.matchSeconds = 8;
  int fullFrames = 0, earlyFrames = 0;
  MatchReport full, early;
  {
    Session s(o, scene);
    ASSERT_EQ(s.RunHeadless([&] { ++fullFrames; }), 0);
    full = s.Report();
  }
  {
    Session s(o, scene);
    bool endedEarlier = false;
    ASSERT_EQ(s.RunHeadless(
                  [&] {
                    // The callback looks at each frame in which the match has ended. If the
                    // stopping policy doesn't already agree in that same frame, the run has gone
                    // on too long.
                    ++earlyFrames;
                    if (Kw_GameManager::isGameEnded && !s.ShouldStop(StopPolicy::MatchEnd)) endedEarlier = true;
                  },
                  StopPolicy::MatchEnd),
              0);
    EXPECT_FALSE(endedEarlier) << "ran on after the end";
    EXPECT_TRUE(Kw_GameManager::isGameEnded);
    EXPECT_FALSE(s.ShouldStop(StopPolicy::Headless)) << "the end's panels are still to come";
    early = s.Report();
  }
  // At 10 frames a second, ten more frames are one second.
  EXPECT_GE(fullFrames, earlyFrames + 10) << "the full run lingers at least a second after the end";
  // The match's own result is the same; only what came after it (the panels, the refill) differs.
  ASSERT_TRUE(early.ended);
  EXPECT_EQ(early.end, full.end);
  EXPECT_EQ(early.killedBy, full.killedBy);
  EXPECT_EQ(early.playerSize, full.playerSize);
  EXPECT_EQ(early.playerKills, full.playerKills);
  EXPECT_EQ(early.groupsAlive, full.groupsAlive);
  EXPECT_EQ(early.secondsPlayed, full.secondsPlayed);
  // Must be an ASSERT: the loop below indexes both lists by the length of one.
  ASSERT_EQ(early.topThree.size(), full.topThree.size());
  for (std::size_t i = 0; i < full.topThree.size(); ++i) {
    EXPECT_EQ(early.topThree[i].name, full.topThree[i].name);
    EXPECT_EQ(early.topThree[i].size, full.topThree[i].size);
    EXPECT_EQ(early.topThree[i].kills, full.topThree[i].kills);
  }
}

TEST_F(SessionTest, ReturnPressesPlayAndPlayAgain) {
  Options o = Headless();
  // Only one press is scheduled. It starts the first match, and every later Return in this test is
  // made by hand.
  o.presses = {{engine::KeyCode::Return, 0.5}};
  Session s(o);
  ASSERT_TRUE(StepUntil(s, 2, [] { return Kw_GameManager::isGameStarted; })) << "Return pressed PLAY";
  EXPECT_FALSE(Mx_Menu::instance->playButton->isActiveAndEnabled()) << "through the button: the menu went away";
  ASSERT_TRUE(StepUntil(s, 70, [] { return Kw_GameManager::isGameEnded; }));

  // The verdict comes first and has no button; then the end's ad covers the result panel:
  // Return cannot press PLAY AGAIN through either.
  auto pressReturnTwice = [&s] {
    // Twice, because a first Return can be used up by closing a panel, as the rating panel does,
    // and a second one might then get through to the button.
    for (int i = 0; i < 2; ++i) {
      engine::Input::PressKey(engine::KeyCode::Return);
      s.Step(kFrame);
      engine::Input::ReleaseKey(engine::KeyCode::Return);
    }
    s.Step(kFrame);
  };
  // The match is over, but its result is still being held back for the verdict. The presses that
  // follow fall in that interval.
  ASSERT_TRUE(Kw_GameManager::Instance->resultPending());
  pressReturnTwice();
  EXPECT_TRUE(Kw_GameManager::isGameEnded) << "no reload under the verdict";
  ASSERT_TRUE(StepUntil(s, 5, [] { return !Kw_GameManager::Instance->resultPending(); }));
  pressReturnTwice();
  EXPECT_TRUE(Kw_GameManager::isGameEnded) << "no reload under the ad";
  AnswerEndPanels(s);

  engine::Input::PressKey(engine::KeyCode::Return);
  s.Step(kFrame);
  engine::Input::ReleaseKey(engine::KeyCode::Return);
  s.Step(kFrame);
  EXPECT_FALSE(Kw_GameManager::isGameEnded) << "Return pressed PLAY AGAIN: the scene was reloaded";
  ASSERT_NE(Mx_Menu::instance.Get(), nullptr);
  EXPECT_TRUE(Mx_Menu::instance->playButton->isActiveAndEnabled());

  // The key was released after the last press, so this is a new press, now on the menu's PLAY
  // button.
  engine::Input::PressKey(engine::KeyCode::Return);
  s.Step(kFrame);
  engine::Input::ReleaseKey(engine::KeyCode::Return);
  EXPECT_TRUE(Kw_GameManager::isGameStarted);
  EXPECT_EQ(s.matchesStarted(), 2);
}

TEST_F(SessionTest, AKeyStartAfterTheEndDoesNothingUntilTheSceneReloads) {
  struct Case {
    engine::KeyCode key;
    const char* name;
  };
  for (const Case& c : {Case{engine::KeyCode::Space, "space"}, Case{engine::KeyCode::UpArrow, "up"}}) {
    SCOPED_TRACE(c.name);
    // A capture for each case. The fixture's own log runs through both, and by the second key
    // would hold two starts instead of one.
    engine::ScopedLogCapture lines;
    Options o = Headless();
    o.presses = {{c.key, 0.5}};
    Session s(o);
    ASSERT_TRUE(StepUntil(s, 70, [] { return Kw_GameManager::isGameEnded; }));
    // Noted before the key is pressed, because how many leaders survive depends on the match; only
    // a change in the number would be wrong.
    const std::size_t leaders = engine::FindObjectsOfType<Kw_Leader>().size();
    engine::Input::PressKey(c.key);
    s.Step(kFrame);
    engine::Input::ReleaseKey(c.key);
    // One more second, so that a start which takes effect some frames after the key press is
    // caught too.
    for (int i = 0; i < 30; ++i) s.Step(kFrame);
    EXPECT_EQ(lines.Count("Start Game Called "), 1);
    EXPECT_FALSE(Kw_GameManager::isGameStarted);
    EXPECT_TRUE(Kw_GameManager::isGameEnded);
    EXPECT_EQ(engine::FindObjectsOfType<Kw_Leader>().size(), leaders) << "no second set of leaders";
    EXPECT_EQ(s.matchesStarted(), 1);
  }
}

TEST_F(SessionTest, TheAutopilotsFingerStaysOnTheScreenAndSteersInAnyWindow) {
  struct Shape {
    int width, height;
  };
  // Two upright sizes of the same proportions and one lying on its side, so a finger position
  // worked out for one fixed size would leave the screen in another.
  for (const Shape& shape : {Shape{720, 1280}, Shape{360, 640}, Shape{1280, 720}}) {
    SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height));
    Options o = Headless();
    o.autoplay = true;
    o.windowWidth = shape.width;
    o.windowHeight = shape.height;
    Session s(o);
    bool steered = false;
    // 300 frames, ten seconds, which must hold both the tap on PLAY and some steering.
    for (int i = 0; i < 10 * 30; ++i) {
      s.Step(kFrame);
      for (int t = 0; t < engine::Input::touchCount(); ++t) {
        const engine::Vector2 p = engine::Input::GetTouch(t).position;
        // The far edges are excluded: in a window 720 wide, x must stay below 720.
        ASSERT_TRUE(p.x >= 0 && p.x < shape.width && p.y >= 0 && p.y < shape.height)
            << "a touch at (" << p.x << ", " << p.y << ") is off the screen";
      }
      // Remembered once seen, as the heading may be zero again in later frames. The squared length
      // is compared, so 0.01 means a heading longer than 0.1.
      steered = steered || Kw_TouchRotateSingle::eulerRotation.sqrMagnitude() > 0.01f;
    }
    EXPECT_TRUE(Kw_GameManager::isGameStarted);
    EXPECT_TRUE(steered) << "the drag pad never gave a heading";
  }
}

TEST_F(SessionTest, SigtermAndSigintEndAHeadlessRunThatWouldNeverEnd) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(StopSignalName(signal));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      CatchStopSignals();
      Options o = Headless();
      // No autopilot and no key starts a match here, and the time limit is out of reach, so only
      // the signal can end the run.
      o.seconds = 1e300;
      Session s(o);
      const char byte = 1;
      // Sent before the run begins, so the signal may come just before the first frame or during a
      // later one. The handler is in place by then, and either case must end in the same exit
      // code.
      if (write(ready[1], &byte, 1) != 1) _exit(90);
      _exit(s.RunHeadless());
    }
    // With the parent's write end closed, a child that dies early makes the read return 0 instead
    // of blocking the test.
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the child never started its run";
    close(ready[0]);
    kill(child, signal);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the signal killed the run instead of ending it";
    // SIGTERM gives 143 and SIGINT gives 130, the codes a shell reports for a process ended by
    // those signals.
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
  }
}

}  // namespace
