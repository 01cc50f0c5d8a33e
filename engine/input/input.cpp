#include "engine/input/input.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/core/engine_state.h"

namespace engine {
namespace {

constexpr int kKeys = static_cast<int>(KeyCode::Count);
constexpr int kButtons = 3;

/// A feed call that would have overwritten a phase no reader has seen yet; it is applied at the
/// start of the next frame instead, so a press and release within one frame span two frames.
struct Deferred {
  enum class Kind { Key, Button, TouchDown, TouchMove, TouchUp } kind;
  int id = 0;  // key index, button or finger
  bool down = false;
  Vector2 position;
};

struct InputState {
  std::array<bool, kKeys> held{};
  std::array<bool, kKeys> down{};
  std::array<bool, kKeys> up{};
  std::vector<Touch> touches;
  Vector2 mouse;
  std::array<bool, kButtons> mouseHeld{};
  std::array<bool, kButtons> mouseDown{};
  std::array<bool, kButtons> mouseUp{};
  std::vector<Deferred> deferred;
  InputTap* tap = nullptr;
  bool swallow = false;
};

// The current engine's: nothing held or pressed carries over into a new engine.
InputState& S() { return EngineState::Current().Get<InputState>(); }

int Index(KeyCode k) { return static_cast<int>(k); }
bool ValidButton(int b) { return b >= 0 && b < kButtons; }

Touch* FindTouch(int id) {
  for (Touch& t : S().touches)
    if (t.fingerId == id && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return &t;
  return nullptr;
}

bool Ended(const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }

/// A finger lifted this frame: a new press of it waits for the next frame.
bool EndedThisFrame(int id) {
  for (const Touch& t : S().touches)
    if (t.fingerId == id && Ended(t)) return true;
  return false;
}

bool IsTouch(Deferred::Kind k) {
  return k == Deferred::Kind::TouchDown || k == Deferred::Kind::TouchMove || k == Deferred::Kind::TouchUp;
}

/// Whether an earlier event of the same key, button or finger already waits: order is kept.
bool Waiting(Deferred::Kind kind, int id) {
  for (const Deferred& d : S().deferred)
    if (d.id == id && (d.kind == kind || (IsTouch(d.kind) && IsTouch(kind)))) return true;
  return false;
}

void Defer(const Deferred& d) { S().deferred.push_back(d); }

/// True when the tap keeps the call from the game.
bool Tapped(const InputEvent& e) {
  InputState& s = S();
  if (!s.tap) return false;
  s.tap->OnInput(e);
  return s.swallow;
}

/// Applies a press or release to one held/down/up triple; a change that would hide this
/// frame's opposite edge is deferred.
template <std::size_t N>
void SetHeld(Deferred::Kind kind, int i, bool isDown, std::array<bool, N>& held, std::array<bool, N>& down,
             std::array<bool, N>& up) {
  if (Waiting(kind, i) || (isDown ? up[i] : down[i])) {
    Defer({kind, i, isDown, {}});
    return;
  }
  if (isDown && !held[i]) down[i] = true;
  if (!isDown && held[i]) up[i] = true;
  held[i] = isDown;
}

void FeedKey(KeyCode key, bool down) {
  InputState& s = S();
  SetHeld(Deferred::Kind::Key, Index(key), down, s.held, s.down, s.up);
}

void FeedTouchMove(int id, Vector2 p) {
  if (Waiting(Deferred::Kind::TouchMove, id)) {
    Defer({Deferred::Kind::TouchMove, id, true, p});
    return;
  }
  Touch* t = FindTouch(id);
  if (!t) return;
  t->deltaPosition += p - t->position;
  t->position = p;
  if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
}

void FeedTouchDown(int id, Vector2 p) {
  if (Waiting(Deferred::Kind::TouchDown, id) || EndedThisFrame(id)) {
    Defer({Deferred::Kind::TouchDown, id, true, p});
    return;
  }
  if (FindTouch(id)) {
    FeedTouchMove(id, p);
    return;
  }
  S().touches.push_back({id, p, {}, TouchPhase::Began});
}

void FeedTouchUp(int id, Vector2 p) {
  Touch* t = FindTouch(id);
  // A finger that went down this frame is lifted in the next, so every reader sees Began first.
  if (Waiting(Deferred::Kind::TouchUp, id) || (t && t->phase == TouchPhase::Began)) {
    Defer({Deferred::Kind::TouchUp, id, false, p});
    return;
  }
  if (!t) return;
  t->deltaPosition += p - t->position;
  t->position = p;
  t->phase = TouchPhase::Ended;
}

void FeedButton(int b, bool isDown) {
  if (!ValidButton(b)) return;
  InputState& s = S();
  SetHeld(Deferred::Kind::Button, b, isDown, s.mouseHeld, s.mouseDown, s.mouseUp);
}

void Feed(const InputEvent& e) {
  using K = InputEvent::Kind;
  switch (e.kind) {
    case K::KeyDown:
    case K::KeyUp:
      if (e.id >= 0 && e.id < kKeys) FeedKey(static_cast<KeyCode>(e.id), e.kind == K::KeyDown);
      break;
    case K::Button: FeedButton(e.id, e.down); break;
    case K::TouchDown: FeedTouchDown(e.id, e.position); break;
    case K::TouchMove: FeedTouchMove(e.id, e.position); break;
    case K::TouchUp: FeedTouchUp(e.id, e.position); break;
    case K::Mouse: S().mouse = e.position; break;
  }
}

/// A device's (or a script's) call: seen by the tap, then fed unless the tap keeps it.
void FeedOutside(const InputEvent& e) {
  if (!Tapped(e)) Feed(e);
}

}  // namespace

bool Input::GetKeyDown(KeyCode key) { return S().down[Index(key)]; }
bool Input::GetKey(KeyCode key) { return S().held[Index(key)]; }
bool Input::GetKeyUp(KeyCode key) { return S().up[Index(key)]; }

int Input::touchCount() { return static_cast<int>(S().touches.size()); }
Touch Input::GetTouch(int index) {
  const auto& t = S().touches;
  if (index < 0 || index >= static_cast<int>(t.size())) return {};
  return t[static_cast<std::size_t>(index)];
}

Vector2 Input::mousePosition() { return S().mouse; }
bool Input::GetMouseButton(int b) { return ValidButton(b) && S().mouseHeld[b]; }
bool Input::GetMouseButtonDown(int b) { return ValidButton(b) && S().mouseDown[b]; }
bool Input::GetMouseButtonUp(int b) { return ValidButton(b) && S().mouseUp[b]; }

void Input::PressKey(KeyCode key) { FeedOutside({InputEvent::Kind::KeyDown, Index(key), true, {}}); }
void Input::ReleaseKey(KeyCode key) { FeedOutside({InputEvent::Kind::KeyUp, Index(key), false, {}}); }
void Input::TouchDown(int id, Vector2 p) { FeedOutside({InputEvent::Kind::TouchDown, id, true, p}); }
void Input::TouchMove(int id, Vector2 p) { FeedOutside({InputEvent::Kind::TouchMove, id, true, p}); }
void Input::TouchUp(int id, Vector2 p) { FeedOutside({InputEvent::Kind::TouchUp, id, false, p}); }
void Input::SetMousePosition(Vector2 p) { FeedOutside({InputEvent::Kind::Mouse, 0, false, p}); }
void Input::SetMouseButton(int b, bool isDown) { FeedOutside({InputEvent::Kind::Button, b, isDown, {}}); }

void Input::SetTap(InputTap* tap, bool swallow) {
  S().tap = tap;
  S().swallow = tap && swallow;
}

void Input::Apply(const InputEvent& event) { Feed(event); }

void Input::EndFrame() {
  InputState& s = S();
  s.down.fill(false);
  s.up.fill(false);
  s.mouseDown.fill(false);
  s.mouseUp.fill(false);
  std::erase_if(s.touches, Ended);
  for (Touch& t : s.touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  // Replayed in order through the feeders, which defer again whatever still cannot land.
  if (s.deferred.empty()) return;
  std::vector<Deferred> waiting = std::exchange(s.deferred, {});
  for (const Deferred& d : waiting) {
    switch (d.kind) {
      case Deferred::Kind::Key: FeedKey(static_cast<KeyCode>(d.id), d.down); break;
      case Deferred::Kind::Button: FeedButton(d.id, d.down); break;
      case Deferred::Kind::TouchDown: FeedTouchDown(d.id, d.position); break;
      case Deferred::Kind::TouchMove: FeedTouchMove(d.id, d.position); break;
      case Deferred::Kind::TouchUp: FeedTouchUp(d.id, d.position); break;
    }
  }
}

}  // namespace engine
