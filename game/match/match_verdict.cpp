/*
 * Decide boils the end of a match down to a plain value, and the text functions later work from
 * that value alone, without looking at the match again. Title picks its words by kind, and LogLine
 * reuses it. A default verdict has an empty title and empty details.
 */
#include "game/match/match_verdict.h"

MatchVerdict MatchVerdict::Decide(bool caught, int place, int size, int kills, const std::string& caughtBy,
                                  bool newBest) {
  MatchVerdict v;
  v.kind = caught ? Kind::Caught : place == 1 ? Kind::Win : Kind::Place;
  v.place = place;
  v.size = size;
  v.kills = kills;
  if (caught) v.caughtBy = caughtBy;
  v.newBest = newBest;
  return v;
}

std::string Ordinal(int n) {
  // The tens digit comes first because 11 to 13 take TH whatever their last digit: 112 has tens 1
  // and stays 112TH, while 22 has tens 2 and units 2 and becomes 22ND.
  const int tens = (n / 10) % 10, units = n % 10;
  const char* suffix = "TH";
  if (tens != 1) suffix = units == 1 ? "ST" : units == 2 ? "ND" : units == 3 ? "RD" : "TH";
  return std::to_string(n) + suffix;
}

std::string MatchVerdict::Title() const {
  switch (kind) {
    case Kind::Win: return "YOU WIN!";
    case Kind::Place: return place > 0 ? Ordinal(place) + " PLACE" : "MATCH OVER";
    case Kind::Caught: {
      if (caughtBy.empty()) return "CAUGHT!";
      std::string name;
      // Only a to z change, so the bytes of a multi-byte UTF-8 letter pass through intact.
      for (char c : caughtBy) name.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
      return "CAUGHT BY " + name;
    }
    case Kind::None: break;
  }
  return {};
}

std::string MatchVerdict::Details() const {
  if (kind == Kind::None) return {};
  // Caught, the title names the killer: the place goes first here.
  std::string out = kind == Kind::Caught && place > 0 ? Ordinal(place) + " PLACE   " : std::string();
  out += "SIZE " + std::to_string(size) + "   KILLS " + std::to_string(kills);
  if (newBest) out += "   NEW BEST!";
  return out;
}

std::string MatchVerdict::LogLine() const {
  std::string out = "verdict: " + Title() + " size " + std::to_string(size) + ", kills " + std::to_string(kills);
  if (place > 0) out += ", place " + std::to_string(place);
  if (newBest) out += ", new best";
  return out;
}
