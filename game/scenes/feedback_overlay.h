// The texts, bursts and sound the match feedback plays, on a canvas of their own between the
// badges and the screens, wired to a Kw_MatchFeedback tuned by the "feedback" settings.
#pragma once

class Kw_MatchFeedback;

/// Over the badges (0), under the screens (10).
inline constexpr int kFeedbackSortingOrder = 5;
/// The feedback canvas, by name.
inline constexpr const char* kFeedbackCanvasName = "Feedback Canvas";

Kw_MatchFeedback& BuildFeedbackOverlay(int sortingOrder = kFeedbackSortingOrder);
