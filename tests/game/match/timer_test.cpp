/*
 * Checks the match clock: how seconds turn into text, that it counts only while a match runs, and
 * that running out ends the match. The fixture tests move time on in steps and read the remaining
 * time and its label.
 */
#include <string>

#include "support/match_scene.h"

TEST(TimerText, MinutesAndWholeSecondsCut) {
  struct Case {
    float seconds;
    const char* text;
  };
  // Seconds are cut, not rounded, so 59.97 gives 00:59. Minutes wrap at the hour: 3605 s is 60
  // minutes and 5 seconds, shown as 00:05.
  const Case cases[] = {{59.97f, "00:59"}, {0.5f, "00:00"}, {61.2f, "01:01"}, {3605.0f, "00:05"}, {600.0f, "10:00"}};
  for (const Case& c : cases) EXPECT_EQ(Kw_GameTimer::Format(c.seconds), c.text) << c.seconds;
}

class Timer : public MatchScene {};

TEST_F(Timer, CountsDownOnlyDuringAMatchAndEndsItWithTimeUp) {
  Build();
  timer().timeText->text = "menu";
  StepSeconds(2);
  EXPECT_EQ(timer().targetTime, 60);
  EXPECT_EQ(timer().timeText->text, "menu");

  manager().StartGame();
  Step();
  EXPECT_EQ(timer().timeText->text, "00:59");
  engine::ScopedLogCapture log;
  // One step and 59.9 s leave less than 0.1 s on the clock, which the 0.2 s below use up.
  StepSeconds(59.9f);
  EXPECT_TRUE(Kw_GameManager::isGameStarted);
  StepSeconds(0.2f);
  EXPECT_EQ(timer().timeText->text, "T-UP!");
  EXPECT_TRUE(Kw_GameManager::isGameEnded);
  EXPECT_EQ(log.Count("StopGameByTimeOut"), 1);
  StepSeconds(1);
  EXPECT_EQ(log.Count("StopGameByTimeOut"), 1) << "the timer ends a match once";
}

TEST_F(Timer, FreezesWhenThePlayerDiesAndASecondMatchEndsAtOnce) {
  Build();
  manager().StartGame();
  StepSeconds(10);
  manager().StopGameByPlayerDead();
  const float frozen = timer().targetTime;
  const std::string text = timer().timeText->text;
  StepSeconds(3);
  EXPECT_EQ(timer().targetTime, frozen);
  EXPECT_EQ(timer().timeText->text, text);

  timer().targetTime = -0.1f;  // as after a time-out
  // Starting a match does not refill the clock, so the first step finds it below zero.
  manager().StartGame();
  Step();
  EXPECT_TRUE(Kw_GameManager::isGameEnded);
  EXPECT_EQ(timer().timeText->text, "T-UP!");
}
