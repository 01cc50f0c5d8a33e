/*
 * Turns a MatchVerdict into label text, colour and font size. The functions are static and take
 * their labels as arguments, so Mx_TimeOut writes its own labels through the same code as the
 * verdict panel's Fill.
 */
#include "game/screens/mx_verdict.h"

#include "game/match/best_score.h"
#include "game/match/player_progress.h"
#include "game/screens/label_fit.h"

engine::Color Mx_Verdict::TitleColor(const MatchVerdict& verdict) {
  switch (verdict.kind) {
    case MatchVerdict::Kind::Win: return {1.00f, 0.82f, 0.20f, 1};
    case MatchVerdict::Kind::Caught: return {1.00f, 0.55f, 0.50f, 1};
    default: break;
  }
  return {1, 1, 1, 1};
}

void Mx_Verdict::Write(const MatchVerdict& verdict, const engine::Handle<engine::Text>& title,
                       const engine::Handle<engine::Text>& details) {
  if (verdict.kind == MatchVerdict::Kind::None) return;
  if (title) {
    title->text = verdict.Title();
    title->color = TitleColor(verdict);
    // Fitted after the text is set, and from the full size rather than the label's current one, so
    // a short title after a long one can grow back.
    title->fontSize = FittingFontSize(*title, kTitleFontSize);
  }
  if (details) {
    details->text = verdict.Details();
    details->fontSize = FittingFontSize(*details, kDetailsFontSize);
  }
}

void Mx_Verdict::WriteProgress(const engine::Handle<engine::Text>& label) {
  if (!label) return;
  label->text = PlayerProgress::NextTitleLine(BestScore::Get());
  label->fontSize = FittingFontSize(*label, kProgressFontSize);
}
