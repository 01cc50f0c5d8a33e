// Plays the match headless as a finger would: it starts the match, then holds a finger on the
// drag pad and moves it toward neutral people and smaller groups, away from larger groups.
// It reads the scene to decide but steers only through touches.
#pragma once

#include "engine/core/vector.h"

struct AutopilotDef {
  /// Where the finger goes down, in pixels from the bottom-left of a 720x1280 screen.
  engine::Vector2 fingerStart{360, 420};
  /// How far the finger moves from its start for a full heading (about 0.5 inch at 96 dpi).
  float reachPixels = 48;
  /// Seconds between two decisions, like a player's reaction time.
  float decisionInterval = 0.25f;
  /// People farther than this are not worth a look (metres).
  float sightRadius = 28;
  /// Larger groups nearer than this are run from (metres).
  float dangerRadius = 9;
  /// When the match starts (seconds after the scene loads).
  float startAfter = 0.5f;
};

class Autopilot {
 public:
  explicit Autopilot(const AutopilotDef& def = {}) : def_(def) {}

  /// Called before each frame with the seconds since the scene loaded.
  void BeforeFrame(double sceneTime);

 private:
  engine::Vector3 ChooseHeading() const;

  AutopilotDef def_;
  bool started_ = false;
  bool fingerDown_ = false;
  double nextDecision_ = 0;
};
