#include "app/session.h"

#include "app/backend_setup.h"
#include "app/replay_playback.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <thread>
#include <utility>

#include "app/stop_signal.h"
#include "engine/anim/anim_module.h"
#include "engine/ecs/system.h"
#include "engine/input/input.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/navigation.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/application.h"
#include "engine/platform/audio_source.h"
#include "engine/platform/settings.h"
#include "engine/render/render_module.h"
#include "engine/platform/screen.h"
#include "engine/render/visibility_module.h"
#include "engine/platform/window.h"
#include "engine/services/ads/ad_network.h"
#include "engine/services/backend_module.h"
#include "engine/services/video_ads.h"
#include "engine/services/web_download.h"
#include "engine/ui/gui.h"
#include "engine/ui/ui_draw_module.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_rects.h"
#include "game/camera/kw_marker_layout.h"
#include "game/match/kw_game_manager.h"
#include "game/monetisation/stars_conroller.h"
#include "game/scenes/boot_scene.h"
#include "game/scenes/game_scene.h"
#include "game/screens/watch_replay.h"

namespace {
/// The UI's rectangles with the player's leader among them, on a canvas of its own
/// (kLeaderCanvasName), so the screenshot checker can tell what covers it.
engine::UIRects RectsWithLeader() {
  engine::UIRects rects = engine::CollectUIRects();
  MarkerBox box;
  if (Kw_MarkerLayout::LeaderBox(box)) {
    const float h = static_cast<float>(rects.height);
    rects.rects.push_back({kLeaderCanvasName,
                           "Player Leader",
                           "/",
                           {box.min.x, h - box.max.y, box.max.x - box.min.x, box.max.y - box.min.y}});
  }
  return rects;
}

// A headless run with no stop condition ends this long after the match has ended, so that the
// last log lines of the end are written; a match that never ends stops at the cap. A window
// has a player, who closes it: neither applies there.
constexpr double kLingerAfterEnd = 1.0;
constexpr double kHeadlessCap = 600.0;
// The end's ads and rating panel keep a headless run going while the autopilot answers them,
// but never longer than this after the last match ended: a panel that never goes (or comes
// back each time) must not keep the run alive.
constexpr double kEndPanelsCap = 15.0;
constexpr int kDefaultFps = 30;

/// This process's resident memory in kB, or -1 where the system does not say.
long ResidentKilobytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return -1;
  long pages = 0, resident = -1;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = -1;
  std::fclose(f);
  return resident < 0 ? -1 : resident * (sysconf(_SC_PAGESIZE) / 1024);
}

/// The simulated ad network as the settings describe it, drawing from the run's seed.
engine::AdNetworkDef AdNetworkFromSettings(std::uint64_t seed) {
  const engine::Settings& s = engine::Settings::Get();
  engine::AdNetworkDef def;
  def.fillRate = s.adFillRate;
  def.loadDelaySeconds = s.adLoadDelaySeconds;
  def.failureMessage = s.adFailureMessage;
  def.countdownSeconds = s.adCountdownSeconds;
  def.showFailRate = s.adShowFailRate;
  def.seed = seed;
  return def;
}

/// The second ads service as the settings describe it.
engine::VideoAdsDef VideoAdsFromSettings() {
  const engine::Settings& s = engine::Settings::Get();
  engine::VideoAdsDef def;
  def.fillRate = s.videoAdsFillRate;
  def.skipRate = s.videoAdsSkipRate;
  return def;
}
}  // namespace

// A replay in a window takes its keys from the devices, which the game no longer hears, and
// says on screen that it is one (through the immediate-mode GUI: no object joins the scene).
struct Session::ReplayControls : engine::InputTap, engine::EngineModule {
  int speed = 1;
  bool paused = false;
  void OnBeginGUI() override {
    const float h = std::max(18.0f, static_cast<float>(engine::Screen::height()) / 40.0f);
    engine::GUIStyle style;
    style.fontSize = static_cast<int>(h * 0.8f);
    style.hasTextColor = true;
    style.textColor = engine::Color{1.0f, 0.85f, 0.2f, 1.0f};
    const char* text = paused ? "REPLAY paused" : speed == 4 ? "REPLAY 4x" : speed == 2 ? "REPLAY 2x" : "REPLAY";
    engine::GUI::Label({h * 0.5f, static_cast<float>(engine::Screen::height()) - h * 1.5f, h * 8, h}, text, style);
  }
  void OnInput(const engine::InputEvent& e) override {
    if (e.kind != engine::InputEvent::Kind::KeyDown) return;
    switch (static_cast<engine::KeyCode>(e.id)) {
      case engine::KeyCode::Alpha1: speed = 1; break;
      case engine::KeyCode::Alpha2: speed = 2; break;
      case engine::KeyCode::Alpha4: speed = 4; break;
      case engine::KeyCode::P: paused = !paused; break;
      default: break;
    }
  }
};

// The order is the order of their moments within a frame.
struct Session::Modules {
  explicit Modules(engine::Engine& e) : anim(e), backend(BackendDefFromSettings(engine::Settings::Get())) {}
  engine::InputModule input;
  engine::AdsModule ads;
  engine::UIEventSystem ui;
  engine::PhysicsWorld physics;
  engine::SystemRunner systems;
  engine::Navigation navigation;
  engine::AnimModule anim;
  engine::VisibilityModule visibility;
  engine::RenderModule render;
  engine::UIDrawModule uiDraw;
  engine::BackendModule backend;
  engine::WebModule web;
  engine::VideoAdsModule videoAds;
};

GameSceneDef SessionScene(const Options& options, std::optional<GameSceneDef> given) {
  GameSceneDef scene = given ? *given : WithCrowd({}, engine::Settings::Get().crowd, 0);
  if (options.leaders > 0) scene.leaderCount = options.leaders;
  if (options.people <= 0) return scene;
  const engine::Settings::Crowd own{scene.startingPeople, scene.peopleLimit, scene.peoplePerSpawnTick};
  return WithCrowd(std::move(scene), own, options.people);
}

Session::Session(const Options& options, std::optional<GameSceneDef> scene)
    : options_(options), scene_(std::move(scene)) {
  Start();
}

void Session::Start() {
  engine_ = std::make_unique<engine::Engine>();
  modules_ = std::make_unique<Modules>(*engine_);
  engine::Random::InitState(options_.seed);
  // A headless match makes no sound: it opens no audio device at all, so that it neither
  // waits for an audio thread at exit nor lets a sound driver write to stderr.
  engine::AudioSource::SetOutputEnabled(!options_.headless);
  // Without a window the screen is the size the command line gives (the layout and the
  // autopilot's finger follow it); a window sets its own when it opens.
  if (options_.headless) engine::Screen::SetResolution(options_.windowWidth, options_.windowHeight);
  // A city baked once is read back at the next start: its bake is most of a start's time.
  const std::string data = engine::Application::persistentDataPath();
  engine::NavMesh::SetBakeFolder(data.empty() ? std::string() : data + "/navmesh");
  for (engine::EngineModule* m : std::initializer_list<engine::EngineModule*>{
           &modules_->input, &modules_->ads, &modules_->ui, &modules_->physics, &modules_->systems,
           &modules_->navigation, &modules_->anim, &modules_->visibility, &modules_->render, &modules_->uiDraw,
           &modules_->backend, &modules_->web, &modules_->videoAds})
    engine_->AddModule(*m);
  RegisterGameScenes(*engine_, SessionScene(options_, scene_));
  pressed_.assign(options_.presses.size(), false);
  shot_.assign(options_.screenshots.size(), false);
  if (options_.autoplay)
    autopilot_ = std::make_unique<Autopilot>(AutopilotStyle::FromSeed(options_.seed), AutopilotPlan());
  // Statics outlive scenes but not sessions: the engine built above started them afresh.
  engine::AdNetwork::Get().Reset(AdNetworkFromSettings(options_.seed));
  engine::VideoAds::Configure(VideoAdsFromSettings());
  if (options_.scene.empty() ? !engine_->LoadScene(0) : !engine_->LoadScene(options_.scene))
    throw std::runtime_error("cannot load scene '" + options_.scene + "'");
}

Session::~Session() {
  engine::Input::SetTap(nullptr, false);
  if (controls_) engine_->RemoveModule(*controls_);
  StopRecording();
  WatchReplay::available = false;
}

void Session::StartRecording(std::unique_ptr<ReplayRecorder> recorder) {
  recorder_ = std::move(recorder);
  WatchReplay::available = true;
  engine::Input::SetTap(recorder_.get(), false);
}

bool Session::StopRecording() {
  if (!recorder_) return true;
  if (!watching_) WatchReplay::available = false;
  engine::Input::SetTap(nullptr, false);
  const bool ok = recorder_->Close();
  recorder_.reset();
  return ok;
}

void Session::PlayBack(const ReplayData& replay, const std::string& name) {
  replay_ = &replay;
  replayName_ = name;
  // Every recording showed the button: so does its replay, whose scene must hold the same.
  WatchReplay::available = true;
  replayAt_ = 0;
  divergedAt_ = -1;
  autopilot_.reset();
  controls_ = std::make_unique<ReplayControls>();
  engine::Input::SetTap(controls_.get(), true);
}

bool Session::FeedReplayFrame(float& dt) {
  const std::vector<ReplayOp>& ops = replay_->ops;
  for (; replayAt_ < ops.size(); ++replayAt_) {
    const ReplayOp& op = ops[replayAt_];
    if (op.kind == ReplayOp::Kind::Input) engine::Input::Apply(op.input);
    if (op.kind != ReplayOp::Kind::Frame) continue;
    dt = op.dt;
    engine::Screen::SetResolution(op.width, op.height);
    ++replayAt_;
    return true;
  }
  return false;
}

void Session::CheckReplayState() {
  const std::vector<ReplayOp>& ops = replay_->ops;
  if (replayAt_ >= ops.size() || ops[replayAt_].kind != ReplayOp::Kind::Check) return;
  const std::uint32_t recorded = ops[replayAt_++].check;
  if (divergedAt_ >= 0 || recorded == MatchChecksum()) return;
  divergedAt_ = frames_ + 1;
  engine::Log::Warning("the replay " + replayName_ + " first diverged from its match at frame " +
                       std::to_string(divergedAt_) + " (" + std::to_string(clock_) + " s)");
}

void Session::WatchRecorded() {
  WatchReplay::requested = false;
  if (!recorder_) {
    engine::Log::Warning("this run is not recorded: there is no replay to watch");
    return;
  }
  const std::string path = recorder_->path();
  if (!StopRecording()) return;
  auto replay = std::make_unique<ReplayData>();
  std::string refusal, notice;
  bool differ = false;
  if (!LoadReplay(path, false, *replay, refusal, notice, differ)) {
    engine::Log::Warning(refusal);
    return;
  }
  auto folder = std::make_unique<ReplayDataFolder>(replay->header, false);
  if (!folder->error().empty()) {
    engine::Log::Warning(folder->error());
    return;
  }
  // The run starts again from its first frame, under the seed and stored preferences it began with.
  engine::Input::SetTap(nullptr, false);
  if (controls_) engine_->RemoveModule(*controls_);
  modules_.reset();
  engine_.reset();
  watchFolder_ = std::move(folder);
  watched_ = std::move(replay);
  clock_ = 0;
  frames_ = 0;
  endedAt_ = panelsSeenAt_ = startedAt_ = -1;
  matchRunning_ = false;
  matches_ = matchesEnded_ = 0;
  pressed_.assign(pressed_.size(), true);
  Start();
  PlayBack(*watched_, path);
  watching_ = true;
  if (window_) engine_->AddModule(*controls_);
}

void Session::EndWatch() {
  // The match is where it was when WATCH REPLAY was pressed: the player plays on from there.
  engine::Input::SetTap(nullptr, false);
  if (controls_) engine_->RemoveModule(*controls_);
  replay_ = nullptr;
  watching_ = false;
  watchFolder_.reset();
  const std::string data = engine::Application::persistentDataPath();
  engine::NavMesh::SetBakeFolder(data.empty() ? std::string() : data + "/navmesh");
}

void Session::Step(float dt) {
  if (replay_ && !FeedReplayFrame(dt)) {
    if (watching_) EndWatch();
    return;
  }
  // The autopilot plays the game scene: the boot scene before it has nothing to press.
  const bool booting = engine_->activeSceneName() == kBootSceneName;
  if (autopilot_ && !booting) autopilot_->BeforeFrame(engine::Time::time());
  for (std::size_t i = 0; i < options_.presses.size(); ++i) {
    // Nothing in the boot scene takes a key: one due during the boot wait is held for the menu.
    if (pressed_[i] || options_.presses[i].atSeconds > clock_ || booting) continue;
    pressed_[i] = true;
    engine::Input::PressKey(options_.presses[i].key);
  }
  if (recorder_) recorder_->BeforeFrame(dt);
  engine_->Frame(dt);
  if (recorder_) recorder_->AfterFrame();
  if (replay_) CheckReplayState();
  // A press lasts one frame.
  for (std::size_t i = 0; i < options_.presses.size(); ++i)
    if (pressed_[i]) engine::Input::ReleaseKey(options_.presses[i].key);
  if (autopilot_) engine::Input::ReleaseKey(engine::KeyCode::Space);
  // Each start of a match (a Play Again reloads the scene and starts another) times its own.
  if (Kw_GameManager::isGameStarted && !matchRunning_) {
    startedAt_ = clock_;
    endedAt_ = -1;
    ++matches_;
    // Memory at each start shows whether Play Again leaks.
    if (options_.matches > 1)
      engine::Log::Info("match " + std::to_string(matches_) + " of " + std::to_string(options_.matches) +
                        " started; resident memory " + std::to_string(ResidentKilobytes()) + " kB");
  }
  matchRunning_ = Kw_GameManager::isGameStarted;
  clock_ += dt;
  ++frames_;
  if (endedAt_ < 0 && startedAt_ >= 0 && Kw_GameManager::isGameEnded) {
    endedAt_ = clock_;
    ++matchesEnded_;
  }
  // The autopilot closes the end's ads and answers the rating panel: a headless run lingers
  // after them, so that they are part of the match it reports. The verdict comes before them.
  const Kw_GameManager* manager = Kw_GameManager::Instance.Get();
  const bool verdict = endedAt_ >= 0 && manager && manager->resultPending();
  const bool panels = autopilot_ && endedAt_ >= 0 &&
                      (engine::AdNetwork::Get().queuedShows() > 0 || engine::FindObjectOfType<StarsConroller>());
  if (panels || verdict) panelsSeenAt_ = clock_;
  // A replay holds the recorded press of WATCH REPLAY, which is not to be taken up again.
  if (WatchReplay::requested) {
    if (replay_) WatchReplay::requested = false;
    else WatchRecorded();
  }
}

AutopilotDef Session::AutopilotPlan() const {
  AutopilotDef def;
  def.playAgain = options_.matches - 1;
  def.player = options_.player;
  def.seed = options_.seed;
  return def;
}

bool Session::ShouldStop(StopPolicy policy) const {
  // A replay is over when its frames are: it has nothing else to go on.
  if (replay_ && !watching_) return frames_ >= replay_->frames;
  if (options_.frames) return frames_ >= *options_.frames;
  const bool shotsLeft = std::find(shot_.begin(), shot_.end(), false) != shot_.end();
  if (policy == StopPolicy::Windowed) {
    // A screenshot still to take keeps the window open; the player may close it sooner.
    if (shotsLeft) return false;
    if (options_.seconds) return clock_ >= *options_.seconds - 1e-9;
    return !shot_.empty();
  }
  // A screenshot still to take keeps the run going (up to the cap).
  if (shotsLeft && clock_ < kHeadlessCap) return false;
  if (options_.seconds) return clock_ >= *options_.seconds - 1e-9;
  if (policy == StopPolicy::MatchEnd && endedAt_ >= 0 && matchesEnded_ >= options_.matches) return true;
  if (endedAt_ >= 0 && matchesEnded_ >= options_.matches)
    return clock_ >= std::min(std::max(endedAt_, panelsSeenAt_) + kLingerAfterEnd, endedAt_ + kEndPanelsCap);
  // The cap counts from the latest start, so that many matches in a row can outlast it.
  return clock_ - std::max(startedAt_, 0.0) >= kHeadlessCap;
}

bool Session::Interrupted(int& exitCode) {
  const int signal = StopSignal();
  if (signal == 0) return false;
  error_ = std::string("stopped by ") + StopSignalName(signal);
  exitCode = 128 + signal;
  return true;
}

void Session::SetAutopilotStyle(const AutopilotStyle& style) {
  if (autopilot_) autopilot_ = std::make_unique<Autopilot>(style, AutopilotPlan());
}

double Session::matchSeconds() const {
  if (startedAt_ < 0) return 0;
  return (endedAt_ >= 0 ? endedAt_ : clock_) - startedAt_;
}

MatchReport Session::Report() const {
  const double end = endedAt_ >= 0 ? endedAt_ : clock_;
  return MatchReport::FromScene(startedAt_ >= 0 ? static_cast<float>(end - startedAt_) : 0.0f);
}

bool Session::CityUnbaked() {
  if (engine_->activeSceneName() != kGameSceneName || engine::NavMesh::isBaked()) return false;
  error_ = "the city's navigation mesh could not be baked: no match can be played";
  return true;
}

int Session::RunHeadless(const std::function<void()>& afterFrame, StopPolicy policy) {
  int rc = 0;
  while (!ShouldStop(policy)) {
    if (Interrupted(rc)) return rc;
    const int target = engine::Time::targetFrameRate();
    const int fps = options_.fps ? *options_.fps : (target > 0 ? target : kDefaultFps);
    Step(1.0f / static_cast<float>(fps));
    if (CityUnbaked()) return 1;
    if (afterFrame) afterFrame();
  }
  return 0;
}

int Session::RunWindowed() {
  window_ = std::make_unique<engine::Window>();
  engine::Window& window = *window_;
  engine::WindowDef def;
  def.width = options_.windowWidth;
  def.height = options_.windowHeight;
  if (!window.Open(def)) {
    error_ = "no window could open; try --headless";
    return 1;
  }
  if (replay_) engine_->AddModule(*controls_);
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  int rc = 0;
  while (!ShouldStop(StopPolicy::Windowed)) {
    const auto frameStart = Clock::now();
    if (!window.PollEvents()) break;
    if (Interrupted(rc)) return rc;
    const int target = engine::Time::targetFrameRate();
    const double frame = 1.0 / (target > 0 ? target : 60);
    // A screenshot run steps at the simulated rate so that the pictures are the same each time.
    float dt = static_cast<float>(frame);
    if (options_.screenshots.empty() && !options_.fps) {
      const auto now = Clock::now();
      dt = static_cast<float>(std::chrono::duration<double>(now - last).count());
      last = now;
    } else if (options_.fps) {
      dt = 1.0f / static_cast<float>(*options_.fps);
    }
    if (replay_) {
      // A replay steps by its recorded frames: as many per drawn frame as its speed asks.
      dt = 0;
      for (int i = 0; i < (controls_->paused ? 0 : controls_->speed) && !ShouldStop(StopPolicy::Windowed); ++i) {
        const long before = frames_;
        Step(0);
        if (frames_ == before) break;
        dt += static_cast<float>(engine::Time::unscaledDeltaTime());
      }
      dt /= static_cast<float>(controls_->speed);
      if (controls_->paused) dt = static_cast<float>(frame);
    } else {
      Step(dt);
    }
    if (CityUnbaked()) return 1;
    double busy = std::chrono::duration<double>(Clock::now() - frameStart).count();
    // Every picture due by now is of this frame, however many fall due at once.
    for (std::size_t i = 0; i < options_.screenshots.size(); ++i) {
      if (shot_[i] || options_.screenshots[i].atSeconds > clock_) continue;
      shot_[i] = true;
      if (!window.SaveScreenshot(options_.screenshots[i].path)) {
        error_ = "cannot write the screenshot '" + options_.screenshots[i].path + "'";
        return 1;
      }
      // Beside the picture, where its UI elements lie, for the screenshot checker.
      engine::SaveUIRects(options_.screenshots[i].path + ".rects", RectsWithLeader());
    }
    const auto presentStart = Clock::now();
    window.Present();
    busy += std::chrono::duration<double>(Clock::now() - presentStart).count();
    frameTimes_.Add(busy);
    if (replay_ && options_.screenshots.empty()) {
      // A replay keeps the pace it was played at, times its speed.
      const auto spent = std::chrono::duration<double>(Clock::now() - frameStart).count();
      if (spent < dt) std::this_thread::sleep_for(std::chrono::duration<double>(dt - spent));
    } else if (options_.screenshots.empty()) {
      // Hold the game's frame cap without spinning.
      const auto spent = std::chrono::duration<double>(Clock::now() - last).count();
      if (spent < frame) std::this_thread::sleep_for(std::chrono::duration<double>(frame - spent));
    }
  }
  return 0;
}
