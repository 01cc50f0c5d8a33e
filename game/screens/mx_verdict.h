// The verdict of a match's end, shown alone over the stopped match for a moment before the ads
// and the result panel: YOU WIN!, 3RD PLACE or CAUGHT BY ONYX, with the crowd's size, its kills
// and NEW BEST when the best was beaten.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"
#include "game/match/match_verdict.h"

class Mx_Verdict : public engine::Component {
 public:
  engine::Handle<engine::Text> title;
  engine::Handle<engine::Text> details;
  /// The title's font size where it fits; a longer title ("CAUGHT BY VIOLET") gets a smaller one.
  static constexpr int kTitleFontSize = 100;
  /// The details' and the progress line's font sizes where they fit.
  static constexpr int kDetailsFontSize = 36;
  static constexpr int kProgressFontSize = 26;

  /// Writes `verdict` into the labels.
  void Fill(const MatchVerdict& verdict) { Write(verdict, title, details); }
  /// Writes `verdict` into a title and a details label (the result panels' too); a verdict of
  /// no end leaves them as they are.
  static void Write(const MatchVerdict& verdict, const engine::Handle<engine::Text>& title,
                    const engine::Handle<engine::Text>& details);
  /// Writes how far the player's next title is into `label`.
  static void WriteProgress(const engine::Handle<engine::Text>& label);

  /// The title's colour for `verdict`: gold for a win, the kill colour when caught, else white.
  static engine::Color TitleColor(const MatchVerdict& verdict);
};
