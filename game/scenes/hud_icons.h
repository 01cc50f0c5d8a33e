// The pictures of the game's screens, drawn in code at load: white shapes with a soft dark rim,
// so that a tint gives them any colour and they stay readable over the street.
#pragma once

#include "engine/render/texture.h"

namespace hud_icons {

/// A marker arrow pointing up (tinted with its group's colour).
engine::TextureRef Arrow();
/// A speaker with sound waves, and the same speaker crossed out.
engine::TextureRef SoundOn();
engine::TextureRef SoundOff();
/// A chevron pointing left or right, for the skin arrows.
engine::TextureRef Chevron(bool right);
/// White, opaque at the top and fading to nothing at the bottom (flipped: the other way).
engine::TextureRef Fade(bool flipped);

}  // namespace hud_icons
