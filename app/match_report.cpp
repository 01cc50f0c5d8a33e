/*
 * Gathers the result of a match into a plain MatchReport and renders it as text or as one JSON
 * object. FromScene does the reading of the game's objects and needs the scene to be loaded still;
 * Text and Json work from the copied fields alone. The ad and rating figures come from counters of
 * the process, not of the scene, and so add up over its matches.
 */
#include "app/match_report.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "game/agents/kw_follower.h"
#include "game/match/kw_game_manager.h"
#include "engine/services/ads/ad_network.h"
#include "game/monetisation/stars_conroller.h"
#include "game/player/kw_player_controller.h"

const char* MatchEndName(MatchEnd end) {
  switch (end) {
    case MatchEnd::TimeOut: return "time-out";
    case MatchEnd::PlayerDead: return "killed";
    case MatchEnd::LastGroupStanding: return "last group standing";
    case MatchEnd::None: break;
  }
  // None leaves the switch by its break. With no default label, a compiler can warn when a new
  // MatchEnd has no case.
  return "running";
}

namespace {
/// What the ad network and the rating prompt showed since the process started: a Play Again
/// reloads the scene, and with it the ad manager and the player's leader, but not what the
/// player has already seen.
void AddProcessPanels(MatchReport& r) {
  const engine::AdNetwork::Counts& shown = engine::AdNetwork::Get().counts();
  r.interstitialsShown = shown.interstitialsShown;
  r.videosShown = shown.videosShown;
  r.ratingOffered = StarsConroller::shownInProcess > 0;
}
}  // namespace

MatchReport MatchReport::FromScene(float secondsPlayed) {
  MatchReport r;
  r.secondsPlayed = secondsPlayed;
  Kw_GameManager* manager = Kw_GameManager::Instance.Get();
  if (!manager) {
    // The ad and rating counts do not depend on a scene, so a report without a manager still
    // carries them; its end stays an empty string.
    AddProcessPanels(r);
    return r;
  }
  r.ended = manager->matchEnd != MatchEnd::None;
  r.end = MatchEndName(manager->matchEnd);
  const auto ranking = manager->getFinalRakings();
  // With fewer than three groups the list is shorter, not padded.
  for (std::size_t i = 0; i < ranking.size() && i < 3; ++i)
    r.topThree.push_back({ranking[i]->LeaderName, ranking[i]->GroupCount, ranking[i]->KillCount});
  if (manager->matchEnd == MatchEnd::PlayerDead) r.killedBy = Kw_PlayerController::killedBy;
  // Row 0 is read as the player's group; with no rows, size and kills stay 0.
  if (!manager->data.empty()) {
    r.playerSize = manager->data[0]->GroupCount;
    r.playerKills = manager->data[0]->KillCount;
  }
  // An undecided verdict leaves the string empty, which is how Text and Json know to leave the
  // verdict out.
  if (manager->verdict.kind != MatchVerdict::Kind::None) {
    r.verdict = manager->verdict.Title();
    r.place = manager->verdict.place;
    r.newBest = manager->verdict.newBest;
  }
  for (const GroupRef& g : manager->data) r.groupsAlive += g->isDead ? 0 : 1;
  r.people = static_cast<int>(engine::FindObjectsOfType<Kw_Follower>().size());
  AddProcessPanels(r);
  return r;
}

std::string MatchReport::Text() const {
  std::string out = "match: " + end + "\n";
  // A killed match names the killer in place of the top three; Json gives both.
  if (end == "killed") {
    out += "killed by: " + (killedBy.empty() ? std::string("(no name)") : killedBy) + "\n";
  } else {
    for (std::size_t i = 0; i < topThree.size(); ++i) {
      char line[160];
      std::snprintf(line, sizeof line, "%zu. %-10s size %4d  kills %d\n", i + 1, topThree[i].name.c_str(),
                    topThree[i].size, topThree[i].kills);
      out += line;
    }
  }
  char tail[160];
  std::snprintf(tail, sizeof tail, "you: size %d, kills %d; %d groups alive; %d people in the city; %.1f s played\n",
                playerSize, playerKills, groupsAlive, people, secondsPlayed);
  char ads[160];
  std::snprintf(ads, sizeof ads, "ads: %d interstitial, %d rewarded video; rating panel %s\n", interstitialsShown,
                videosShown, ratingOffered ? "offered" : "not offered");
  std::string verdictLine;
  if (!verdict.empty())
    verdictLine = "verdict: " + verdict + "; place " + std::to_string(place) + (newBest ? "; new best" : "") + "\n";
  return out + tail + ads + verdictLine;
}

std::string MatchReport::Json() const {
  nlohmann::json j;
  j["end"] = end;
  j["ended"] = ended;
  j["topThree"] = nlohmann::json::array();
  for (const Line& l : topThree) j["topThree"].push_back({{"name", l.name}, {"size", l.size}, {"kills", l.kills}});
  // The key is there for a killed match only, and may hold an empty name where Text writes "(no
  // name)".
  if (end == "killed") j["killedBy"] = killedBy;
  j["player"] = {{"size", playerSize}, {"kills", playerKills}};
  j["people"] = people;
  j["groupsAlive"] = groupsAlive;
  j["secondsPlayed"] = secondsPlayed;
  j["ads"] = {{"interstitials", interstitialsShown}, {"rewardedVideos", videosShown}, {"ratingOffered", ratingOffered}};
  if (!verdict.empty()) j["verdict"] = {{"title", verdict}, {"place", place}, {"newBest", newBest}};
  return j.dump();
}
