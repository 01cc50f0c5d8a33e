#include "engine/input/input.h"

#include <algorithm>
#include <array>

namespace engine {
namespace {

constexpr int kKeys = static_cast<int>(KeyCode::Count);
constexpr int kButtons = 3;

struct InputState {
  std::array<bool, kKeys> held{};
  std::array<bool, kKeys> down{};
  std::array<bool, kKeys> up{};
  std::vector<Touch> touches;
  Vector2 mouse;
  std::array<bool, kButtons> mouseHeld{};
  std::array<bool, kButtons> mouseDown{};
  std::array<bool, kButtons> mouseUp{};
};

InputState& S() {
  static InputState s;
  return s;
}

int Index(KeyCode k) { return static_cast<int>(k); }
bool ValidButton(int b) { return b >= 0 && b < kButtons; }

Touch* FindTouch(int id) {
  for (Touch& t : S().touches)
    if (t.fingerId == id && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return &t;
  return nullptr;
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

void Input::PressKey(KeyCode key) {
  if (!S().held[Index(key)]) S().down[Index(key)] = true;
  S().held[Index(key)] = true;
}

void Input::ReleaseKey(KeyCode key) {
  if (S().held[Index(key)]) S().up[Index(key)] = true;
  S().held[Index(key)] = false;
}

void Input::TouchDown(int id, Vector2 p) {
  if (FindTouch(id)) {
    TouchMove(id, p);
    return;
  }
  S().touches.push_back({id, p, {}, TouchPhase::Began});
}

void Input::TouchMove(int id, Vector2 p) {
  Touch* t = FindTouch(id);
  if (!t) return;
  t->deltaPosition += p - t->position;
  t->position = p;
  if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
}

void Input::TouchUp(int id, Vector2 p) {
  Touch* t = FindTouch(id);
  if (!t) return;
  t->deltaPosition += p - t->position;
  t->position = p;
  t->phase = TouchPhase::Ended;
}

void Input::SetMousePosition(Vector2 p) { S().mouse = p; }

void Input::SetMouseButton(int b, bool isDown) {
  if (!ValidButton(b)) return;
  InputState& s = S();
  if (isDown && !s.mouseHeld[b]) s.mouseDown[b] = true;
  if (!isDown && s.mouseHeld[b]) s.mouseUp[b] = true;
  s.mouseHeld[b] = isDown;
}

void Input::EndFrame() {
  InputState& s = S();
  s.down.fill(false);
  s.up.fill(false);
  s.mouseDown.fill(false);
  s.mouseUp.fill(false);
  std::erase_if(s.touches, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  for (Touch& t : s.touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
}

void Input::Reset() { S() = InputState{}; }

}  // namespace engine
