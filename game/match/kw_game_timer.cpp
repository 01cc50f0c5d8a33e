/*
 * Runs the match clock down by frame time while a match is on, then hands the end to the match
 * manager.
 */
#include "game/match/kw_game_timer.h"

#include <cmath>
#include <cstdio>

#include "engine/core/time.h"
#include "game/match/kw_game_manager.h"

void Kw_GameTimer::Update() {
  if (!Kw_GameManager::isGameStarted) return;
  targetTime -= engine::Time::deltaTime();
  if (targetTime <= 0) {
    // The manager's stop clears isGameStarted, so later updates return early and the time-out
    // fires once.
    timerEnded();
    return;
  }
  if (timeText) timeText->text = Format(targetTime);
}

void Kw_GameTimer::timerEnded() {
  if (timeText) timeText->text = "T-UP!";
  if (Kw_GameManager* manager = Kw_GameManager::Instance.Get()) manager->StopGameByTimeOut();
}

std::string Kw_GameTimer::Format(float seconds) {
  // A time span to the nearest millisecond; its components are cut, not rounded.
  const long long ms = std::llround(static_cast<double>(seconds) * 1000.0);
  // 59.9996 s rounds to 60000 ms and shows 01:00, while 59.4 s shows 00:59.
  const long long totalSeconds = ms / 1000;
  const int minutes = static_cast<int>((totalSeconds / 60) % 60);
  const int secs = static_cast<int>(totalSeconds % 60);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", minutes, secs);
  return buf;
}
