// One run of the game: the seeded engine with its modules, the scenes, and the frame loop that
// feeds scripted input (key presses at given times, the autopilot) headless or in a window.
#pragma once

#include <functional>
#include <memory>

#include "app/autopilot.h"
#include "app/match_report.h"
#include "app/options.h"
#include "engine/core/engine.h"
#include "engine/render/window.h"
#include "game/scenes/game_scene.h"

class Session {
 public:
  /// `scene` overrides the game scene's own values (the options' --leaders goes on top).
  explicit Session(const Options& options, GameSceneDef scene = {});
  ~Session();

  /// Runs frames until the stop condition of the options, calling `afterFrame` (if any) after
  /// each; returns the process exit code.
  int RunHeadless(const std::function<void()>& afterFrame = {});

  /// Opens a window and plays in it until the user closes it (or the options' stop condition);
  /// writes the requested screenshots. Returns the exit code; 1 when no window can open.
  int RunWindowed();

  engine::Engine& engine() { return *engine_; }
  /// One simulated frame of `dt` seconds, with the scripted input due by then.
  void Step(float dt);
  /// Plays the autopilot in this style instead of the one its seed gives.
  void SetAutopilotStyle(const AutopilotStyle& style);
  /// The result as the result panel would show it, now.
  MatchReport Report() const;

 private:
  bool ShouldStop() const;

  const Options& options_;
  // Declared first so that it goes last: the renderer's GL objects need its context to go.
  std::unique_ptr<engine::Window> window_;
  std::unique_ptr<engine::Engine> engine_;
  struct Modules;
  std::unique_ptr<Modules> modules_;
  double clock_ = 0;   // seconds of simulated real time
  long frames_ = 0;
  double endedAt_ = -1;
  double startedAt_ = -1;
  std::unique_ptr<Autopilot> autopilot_;
  std::vector<bool> pressed_;
  std::vector<bool> shot_;
};
