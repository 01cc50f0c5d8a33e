// Where the blocks of the screens sit on a canvas of any shape, from a tall 9:19.5 phone to a
// 16:9 landscape window. Each block is designed at one size (its children are placed inside
// it); the layout only moves blocks and scales them down where room is short, so no block
// ever meets another. The menu keeps a stage free for the player's figure, which the menu's
// camera frames at a fixed share of the screen's height.
#pragma once

#include <array>
#include <cstddef>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/vector.h"
#include "engine/ui/rect_transform.h"

namespace engine {
class Canvas;
}

enum class HudBlock : int {
  MenuScore,
  MenuSound,
  MenuHeader,
  MenuStage,
  MenuLeft,
  MenuRight,
  MenuLook,
  MenuPlay,
  MenuPrivacy,
  MenuDifficulty,
  GameRanking,
  GameTime,
  GameKills,
  TimeOutHeading,
  TimeOutTable,
  TimeOutRestart,
  KilledHeading,
  KilledVerdict,
  KilledRestart,
  Verdict,
  MenuPalette,
  Count
};
inline constexpr std::size_t kHudBlockCount = static_cast<std::size_t>(HudBlock::Count);

/// Where the menu's camera puts the player's figure, as shares of the screen's height: its feet
/// `feet` above the bottom edge, its head (crown included) `height` above the feet.
struct MenuFraming {
  static constexpr float feet = 0.40f;
  static constexpr float height = 0.20f;
};

struct HudSlot {
  engine::Vector2 centre;  // canvas pixels from the bottom-left corner
  float scale = 1;
  engine::Vector2 size;  // unscaled
};

struct HudLayout {
  std::array<HudSlot, kHudBlockCount> slots;
  const HudSlot& operator[](HudBlock b) const { return slots[static_cast<std::size_t>(b)]; }
  HudSlot& operator[](HudBlock b) { return slots[static_cast<std::size_t>(b)]; }
};

/// The size a block is designed at (the stage's depends on the canvas).
engine::Vector2 HudBlockSize(HudBlock block, engine::Vector2 canvas = {720, 1280});
/// Every block's place on a canvas of `canvas` reference pixels.
HudLayout LayOutHud(engine::Vector2 canvas);

/// Keeps the blocks where LayOutHud puts them for the canvas's current shape: on creation and
/// whenever the window's size changes.
class HudLayouter : public engine::Component {
 public:
  engine::Handle<engine::Canvas> canvas;
  std::array<engine::Handle<engine::RectTransform>, kHudBlockCount> blocks;

  /// Places every block now.
  void Apply();

 protected:
  void Update() override;

 private:
  engine::Vector2 applied_{-1, -1};
};
