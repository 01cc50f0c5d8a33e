#include "game/samples/show_fps.h"

#include <charconv>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/time.h"

std::string showFPS::Label(float smoothDeltaTime) {
  if (!(smoothDeltaTime > 0) || !std::isfinite(smoothDeltaTime)) return {};
  // Shortest form that reads back as the same float, as a general number format writes it.
  char digits[32];
  const auto end = std::to_chars(digits, digits + sizeof digits, 1.0f / smoothDeltaTime).ptr;
  return "FPS: " + std::string(digits, end);
}

void showFPS::Start() { m_text = gameObject().GetComponent<engine::Text>(); }

void showFPS::Update() {
  engine::Text* text = m_text.Get();
  if (!text) return;
  // Before the first measured frame the label keeps what it had.
  if (std::string label = Label(engine::Time::smoothDeltaTime()); !label.empty()) text->text = std::move(label);
}
