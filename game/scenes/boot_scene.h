// The boot scene, first in build order: the boot manager (with the promotion feed reader on its
// object) and the boot screen (the game's title and a bar that fills over the boot wait); after
// the wait it loads the game scene.
#pragma once

#include <string>

/// The name the boot scene is registered under.
inline constexpr const char* kBootSceneName = "Boot";

struct BootSceneDef {
  /// The scene loaded after the boot wait.
  std::string nextScene = "Game";
  /// Whether the feed's portrait pictures are read (else its landscape ones).
  bool portrait = true;
  /// Draws the boot manager's debug button panel.
  bool debugPanel = false;
};

/// Builds the boot scene into the current engine; the wait, channel and ads id come from the
/// settings.
void BuildBootScene(const BootSceneDef& def = {});
