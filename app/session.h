// One run of the game: the seeded engine with its modules, the scenes, and the frame loop that
// feeds scripted input (key presses at given times, the autopilot) headless or in a window.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/autopilot.h"
#include "app/frame_times.h"
#include "app/match_report.h"
#include "app/options.h"
#include "app/replay_file.h"
#include "app/replay_playback.h"
#include "app/replay_recorder.h"
#include "engine/core/engine.h"
#include "engine/platform/window.h"
#include "game/scenes/game_scene.h"

/// How a run decides that it is over.
enum class StopPolicy {
  /// Nobody plays along: the run ends a second after the match ends, or at a cap.
  Headless,
  /// As Headless, but the run ends with the frame in which its last match ends: for a batch,
  /// whose rows are the match's result, not the ads and panels that follow it.
  MatchEnd,
  /// The player closes the window; only the command line's length (--seconds, --frames) or
  /// the last of its screenshots ends the run sooner.
  Windowed,
};

/// The game scene's values a session plays under `options`: `scene`, or without one the
/// settings' crowd in the default scene, with the command line's --leaders and --people on top
/// (--people scales the crowd it is given).
GameSceneDef SessionScene(const Options& options, std::optional<GameSceneDef> scene = std::nullopt);

class Session {
 public:
  /// `scene` overrides the game scene's own values and the settings' crowd (the options'
  /// --leaders and --people go on top).
  explicit Session(const Options& options, std::optional<GameSceneDef> scene = std::nullopt);
  ~Session();

  /// Runs frames until the stop condition of the options under `policy` (Headless or
  /// MatchEnd), calling `afterFrame` (if any) after each; returns the process exit code
  /// (128 + the signal number when SIGINT or SIGTERM ended it).
  int RunHeadless(const std::function<void()>& afterFrame = {}, StopPolicy policy = StopPolicy::Headless);

  /// Opens a window and plays in it until the user closes it (or the options' stop condition);
  /// writes the requested screenshots. Returns the exit code: 1 when no window can open or a
  /// screenshot cannot be written, 128 + the signal number when a signal ended it.
  int RunWindowed();
  /// Why the last run failed or stopped early, for the user; empty when it ran its course.
  const std::string& error() const { return error_; }

  /// Whether the run is over under `policy`, now.
  bool ShouldStop(StopPolicy policy) const;
  /// Matches started in this session (a Play Again starts another).
  int matchesStarted() const { return matches_; }
  /// Seconds since the latest match started (up to its end once it has ended); 0 before any.
  double matchSeconds() const;

  engine::Engine& engine() { return *engine_; }
  /// One simulated frame of `dt` seconds, with the scripted input due by then.
  void Step(float dt);
  /// Plays the autopilot in this style instead of the one its seed gives.
  void SetAutopilotStyle(const AutopilotStyle& style);
  /// The result as the result panel would show it, now.
  MatchReport Report() const;
  /// Records every later frame into `recorder` until the session ends (or StopRecording).
  void StartRecording(std::unique_ptr<ReplayRecorder> recorder);
  /// Closes the recording with its end mark; false when it could not be written in full.
  bool StopRecording();
  /// Plays `replay` (which must outlive the session) instead of any other input; its frames set
  /// each frame's duration and screen, and the run stops when they end. `name` is for log lines.
  void PlayBack(const ReplayData& replay, const std::string& name);
  /// The frame at which a replay's match state first differed from the recorded one; -1 if none.
  long divergedAtFrame() const { return divergedAt_; }
  /// Whether WATCH REPLAY's replay is playing now.
  bool watching() const { return watching_; }
  /// How long the windowed frames took to compute and draw (screenshots and the cap's wait left out).
  const FrameTimes& frameTimes() const { return frameTimes_; }

 private:
  /// What the autopilot plays: as many matches as the options ask.
  AutopilotDef AutopilotPlan() const;
  /// Ends the run for a caught signal; true when one arrived.
  bool Interrupted(int& exitCode);
  /// Ends the run when the game scene holds a city whose navigation mesh failed to bake:
  /// nobody could move in it. True then, with the error set.
  bool CityUnbaked();

  /// Builds the engine, its modules and the first scene under the options.
  void Start();
  /// WATCH REPLAY: closes the recording and plays it from the run's first frame in this session.
  void WatchRecorded();
  /// The watched replay has run out: the player plays on from its last frame.
  void EndWatch();
  /// Feeds the replay's input due before its next frame; false when its frames have run out.
  bool FeedReplayFrame(float& dt);
  void CheckReplayState();
  /// A windowed replay's keys: speed and pause.
  struct ReplayControls;

  const Options& options_;
  std::optional<GameSceneDef> scene_;  // the scene given, else the settings' crowd
  // Declared first so that it goes last: the renderer's GL objects need its context to go.
  std::unique_ptr<engine::Window> window_;
  std::unique_ptr<engine::Engine> engine_;
  struct Modules;
  std::unique_ptr<Modules> modules_;
  double clock_ = 0;  // seconds of simulated real time
  long frames_ = 0;
  double endedAt_ = -1;
  double panelsSeenAt_ = -1;  // when the end's verdict, ads or rating panel were last on screen
  double startedAt_ = -1;
  bool matchRunning_ = false;
  int matches_ = 0;
  int matchesEnded_ = 0;
  std::string error_;
  std::unique_ptr<Autopilot> autopilot_;
  std::vector<bool> pressed_;
  std::vector<bool> shot_;
  FrameTimes frameTimes_;
  std::unique_ptr<ReplayRecorder> recorder_;
  const ReplayData* replay_ = nullptr;
  std::string replayName_;
  std::size_t replayAt_ = 0;
  long divergedAt_ = -1;
  std::unique_ptr<ReplayControls> controls_;
  // What WATCH REPLAY plays, and the data folder it plays in.
  std::unique_ptr<ReplayData> watched_;
  std::unique_ptr<ReplayDataFolder> watchFolder_;
  bool watching_ = false;
};
