#include "app/session.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <thread>
#include "engine/anim/anim_module.h"
#include "engine/ecs/system.h"
#include "engine/input/input.h"
#include "engine/nav/navigation.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_module.h"
#include "engine/render/visibility_module.h"
#include "engine/render/window.h"
#include "engine/ui/ui_draw_module.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_rects.h"
#include "game/match/kw_game_manager.h"
#include "game/scenes/game_scene.h"

namespace {
// A headless run with no stop condition ends this long after the match has ended, so that the
// last log lines of the end are written; a match that never ends stops at the cap.
constexpr double kLingerAfterEnd = 1.0;
constexpr double kHeadlessCap = 600.0;
constexpr int kDefaultFps = 30;
}  // namespace

// The order is the order of their moments within a frame.
struct Session::Modules {
  explicit Modules(engine::Engine& e) : anim(e) {}
  engine::InputModule input;
  engine::UIEventSystem ui;
  engine::PhysicsWorld physics;
  engine::SystemRunner systems;
  engine::Navigation navigation;
  engine::AnimModule anim;
  engine::VisibilityModule visibility;
  engine::RenderModule render;
  engine::UIDrawModule uiDraw;
};

Session::Session(const Options& options, GameSceneDef scene)
    : options_(options), engine_(std::make_unique<engine::Engine>()), modules_(std::make_unique<Modules>(*engine_)) {
  engine::Random::InitState(options_.seed);
  // A headless match makes no sound: keep the audio layer off the sound card (and its driver
  // from writing to stderr). A driver chosen by the user still wins.
  if (options_.headless) setenv("SDL_AUDIODRIVER", "dummy", 0);
  for (engine::EngineModule* m : std::initializer_list<engine::EngineModule*>{
           &modules_->input, &modules_->ui, &modules_->physics, &modules_->systems, &modules_->navigation,
           &modules_->anim, &modules_->visibility, &modules_->render, &modules_->uiDraw})
    engine_->AddModule(*m);
  if (options_.leaders > 0) scene.leaderCount = options_.leaders;
  RegisterGameScenes(*engine_, scene);
  pressed_.assign(options_.presses.size(), false);
  shot_.assign(options_.screenshots.size(), false);
  if (options_.autoplay) autopilot_ = std::make_unique<Autopilot>(AutopilotStyle::FromSeed(options_.seed));
  // Statics outlive scenes but not sessions.
  ResetGameStatics();
  engine::Input::Reset();
  if (options_.scene.empty() ? !engine_->LoadScene(0) : !engine_->LoadScene(options_.scene))
    throw std::runtime_error("cannot load scene '" + options_.scene + "'");
}

Session::~Session() = default;

void Session::Step(float dt) {
  if (autopilot_) autopilot_->BeforeFrame(engine::Time::time());
  for (std::size_t i = 0; i < options_.presses.size(); ++i) {
    if (pressed_[i] || options_.presses[i].atSeconds > clock_) continue;
    pressed_[i] = true;
    engine::Input::PressKey(options_.presses[i].key);
  }
  engine_->Frame(dt);
  // A press lasts one frame.
  for (std::size_t i = 0; i < options_.presses.size(); ++i)
    if (pressed_[i]) engine::Input::ReleaseKey(options_.presses[i].key);
  if (autopilot_) engine::Input::ReleaseKey(engine::KeyCode::Space);
  if (startedAt_ < 0 && Kw_GameManager::isGameStarted) startedAt_ = clock_;
  clock_ += dt;
  ++frames_;
  if (endedAt_ < 0 && Kw_GameManager::isGameEnded) endedAt_ = clock_;
}

bool Session::ShouldStop() const {
  if (options_.frames) return frames_ >= *options_.frames;
  // A screenshot still to take keeps the run going (up to the cap).
  for (std::size_t i = 0; i < shot_.size(); ++i)
    if (!shot_[i] && clock_ < kHeadlessCap) return false;
  if (options_.seconds) return clock_ >= *options_.seconds - 1e-9;
  if (endedAt_ >= 0) return clock_ >= endedAt_ + kLingerAfterEnd;
  return clock_ >= kHeadlessCap;
}

void Session::SetAutopilotStyle(const AutopilotStyle& style) {
  if (autopilot_) autopilot_ = std::make_unique<Autopilot>(style);
}

MatchReport Session::Report() const {
  const double end = endedAt_ >= 0 ? endedAt_ : clock_;
  return MatchReport::FromScene(startedAt_ >= 0 ? static_cast<float>(end - startedAt_) : 0.0f);
}

int Session::RunHeadless(const std::function<void()>& afterFrame) {
  while (!ShouldStop()) {
    const int target = engine::Time::targetFrameRate();
    const int fps = options_.fps ? *options_.fps : (target > 0 ? target : kDefaultFps);
    Step(1.0f / static_cast<float>(fps));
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
  if (!window.Open(def)) return 1;
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  while (!ShouldStop()) {
    if (!window.PollEvents()) break;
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
    Step(dt);
    for (std::size_t i = 0; i < options_.screenshots.size(); ++i) {
      if (shot_[i] || options_.screenshots[i].atSeconds > clock_) continue;
      shot_[i] = true;
      window.RequestScreenshot(options_.screenshots[i].path);
      // Beside the picture, where its UI elements lie, for the screenshot checker.
      engine::SaveUIRects(options_.screenshots[i].path + ".rects", engine::CollectUIRects());
    }
    window.Present();
    if (options_.screenshots.empty()) {
      // Hold the game's frame cap without spinning.
      const auto spent = std::chrono::duration<double>(Clock::now() - last).count();
      if (spent < frame) std::this_thread::sleep_for(std::chrono::duration<double>(frame - spent));
    }
    const bool allShot = !options_.screenshots.empty() &&
                         std::all_of(shot_.begin(), shot_.end(), [](bool b) { return b; });
    if (allShot && !options_.seconds && !options_.frames) break;
  }
  return 0;
}
