// Plays the match headless as a finger would: it closes the promotion page when it opens, taps
// Play on the menu (or presses Space where there is no menu), then holds a finger on the drag
// pad and moves it toward neutral people and smaller groups, away from larger groups. Asked for
// more matches, it taps PLAY AGAIN on the result panel and starts the next from the menu.
// It reads the scene to decide but steers and taps only through touches. Two plainer players
// share its hands, as yardsticks for balance: one that never steers and one that steers at random.
#pragma once

#include <cstdint>
#include <vector>

#include "app/player_kind.h"
#include "engine/core/vector.h"

namespace engine {
class Component;
}
class Kw_Follower;
class Kw_Leader;

struct AutopilotDef {
  PlayerKind player = PlayerKind::Autopilot;
  /// Seeds the random player's own stream (the run's seed): the match's stream is never drawn from.
  std::uint64_t seed = 1;
  /// Mean seconds the random player holds a heading; each hold is drawn from half to one and a half times it.
  float randomHoldSeconds = 1;
  /// Where the finger goes down, as fractions of the screen's width and height from its
  /// bottom-left corner, so that it lands on the drag pad in a window of any size.
  engine::Vector2 fingerStart{0.5f, 0.328125f};  // (360, 420) on a 720x1280 phone
  /// How far the finger moves from where its drag began for a full heading (0.5 inch at 96 dpi).
  float reachPixels = 48;
  /// The first move, just past the interface's drag threshold, that starts the drag.
  float openingPixels = 14;
  /// Seconds between two decisions, like a player's reaction time.
  float decisionInterval = 0.25f;
  /// People farther than this are not worth a look (metres).
  float sightRadius = 28;
  /// Larger groups nearer than this are run from (metres).
  float dangerRadius = 9;
  /// When the match starts (seconds after the scene loads).
  float startAfter = 0.5f;
  /// Matches played again after the first, each by a tap on the result panel's PLAY AGAIN.
  int playAgain = 0;
  /// How long the result panel is read before PLAY AGAIN is tapped (seconds after the end).
  float readResultsFor = 1.0f;
  /// The stars given when the rating panel is offered: below the rating that opens the store,
  /// so that a run never starts a browser.
  int rating = 5;
  /// How long the rating panel is read before the finger slides across its stars (seconds).
  float readRatingFor = 1.5f;
};

/// How a particular player plays: drawn from the match's seed, so that some matches are played
/// boldly and some carefully, and the autopilot wins some and loses others.
struct AutopilotStyle {
  /// Weight of running from larger groups; below 0 the player is drawn to them instead, as a
  /// careless one who cannot tell the groups apart.
  float caution = 1;
  /// Weight of going after neutral people and members of smaller groups.
  float appetite = 1;
  /// Weight of chasing empty computer leaders, which the player's leader kills by touch.
  float hunting = 1;

  static AutopilotStyle FromSeed(std::uint64_t seed);
};

class Autopilot {
 public:
  explicit Autopilot(const AutopilotStyle& style, const AutopilotDef& def = {});

  /// Called before each frame with the seconds since the scene loaded.
  void BeforeFrame(double sceneTime);

 private:
  engine::Vector3 ChooseHeading() const;
  /// The random player's heading: the one it holds, or a new one when its hold is over.
  engine::Vector3 RandomHeading(double sceneTime);
  /// fingerStart in pixels of the screen as it is now.
  engine::Vector2 FingerStart() const;
  /// Taps the middle of a button; the finger lifts on the next frame.
  void Tap(const engine::Component& button);
  /// Taps the close button of the promotion page when it is open, as a player would before
  /// anything under it; true when it did.
  bool ClosePromotionPage();
  /// Closes a shown ad and answers the rating panel as a player would; true while either is
  /// on screen.
  bool HandleEndPanels(double sceneTime);

  AutopilotDef def_;
  AutopilotStyle style_;
  bool started_ = false;
  bool tapping_ = false;
  engine::Vector2 tapAt_;
  bool fingerDown_ = false;
  engine::Vector2 fingerAt_;
  bool dragging_ = false;
  engine::Vector2 dragOrigin_;
  double nextDecision_ = 0;
  int playAgainLeft_ = 0;
  double endedAt_ = -1;       // scene time the match was seen ended, -1 while it runs
  int ratingStep_ = 0;        // where the finger is in sliding across the stars
  bool closeSeen_ = false;    // the ad's close button was there at the last look
  double ratingSeenAt_ = -1;  // scene time the rating panel was first seen, -1 while it is not
  std::uint64_t randomState_ = 0;
  engine::Vector3 randomHeading_;
  double nextTurn_ = 0;  // scene time the random player picks its next heading
  // The scene as read at each decision (buffers kept from one to the next).
  mutable std::vector<Kw_Follower*> people_;
  mutable std::vector<Kw_Leader*> leaders_;
};
