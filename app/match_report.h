// What the result panel would show at the end of a headless match, as text or as JSON.
#pragma once

#include <string>
#include <vector>

#include "game/match/kw_game_manager.h"

struct MatchReport {
  struct Line {
    std::string name;
    int size = 0;
    int kills = 0;
  };
  bool ended = false;
  std::string end;  // "time-out", "killed", "last group standing", or "running"
  std::vector<Line> topThree;
  std::string killedBy;
  int playerSize = 0;
  int playerKills = 0;
  int people = 0;
  /// Groups whose leader is still alive, the player's included.
  int groupsAlive = 0;
  float secondsPlayed = 0;
  /// What the ends of the run's matches showed, in every scene of the process: the full-screen
  /// ads that came on screen and whether the rating panel was offered.
  int interstitialsShown = 0;
  int videosShown = 0;
  bool ratingOffered = false;
  /// What the end meant to the player: "YOU WIN!", "3RD PLACE", "CAUGHT BY ONYX"; empty while
  /// the match runs. The place is the player's in the final ranking.
  std::string verdict;
  int place = 0;
  bool newBest = false;

  /// Reads the scene's match manager; an empty report when there is none.
  static MatchReport FromScene(float secondsPlayed);
  std::string Text() const;
  std::string Json() const;
};

/// How a match ended, as the report names it: "time-out", "killed", "last group standing" or
/// "running".
const char* MatchEndName(MatchEnd end);
