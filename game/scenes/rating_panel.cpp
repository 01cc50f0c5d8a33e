/*
 * Assembles the rating panel once and leaves it hidden, handing back the handles through which
 * other code shows it and reaches its buttons. One controller on the panel's root is the hub: each
 * star holds a handle to it and is listed with it, and both buttons call it. The star picture is
 * computed from a signed distance when the panel is built, and all the stars share that one
 * texture.
 */
#include "game/scenes/rating_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "game/monetisation/stars.h"
#include "game/monetisation/stars_conroller.h"
#include "game/scenes/panel_kit.h"

using engine::Color;
using engine::Object;
using engine::TextAnchor;
using namespace panel_kit;

namespace {

/// Signed distance to a five-pointed star of outer radius `r` (inner radius r * rf) centred at
/// the origin, one point up: negative inside.
float StarDistance(float px, float py, float r, float rf) {
  const float k1x = 0.809016994f, k1y = -0.587785252f;
  const float k2x = -k1x, k2y = k1y;
  // Folds the plane onto a single edge of the star: mirror left to right, then reflect across two
  // of its axes whatever lies beyond them. The max with zero leaves points already on the near
  // side where they are.
  px = std::fabs(px);
  float d = std::max(k1x * px + k1y * py, 0.0f);
  px -= 2 * d * k1x;
  py -= 2 * d * k1y;
  d = std::max(k2x * px + k2y * py, 0.0f);
  px -= 2 * d * k2x;
  py -= 2 * d * k2y;
  px = std::fabs(px);
  py -= r;
  // The edge from the tip, now at the origin, to the inner corner, for a radius of 1. That is why
  // h below is clamped to r and not to 1: with r 0.42 and rf 0.45 the edge ends 0.189 from the
  // centre.
  const float bax = rf * -k1y, bay = rf * k1x - 1;
  const float h = std::clamp((px * bax + py * bay) / (bax * bax + bay * bay), 0.0f, r);
  const float len = std::hypot(px - bax * h, py - bay * h);
  return py * bax - px * bay > 0 ? len : -len;
}

/// A white star with a soft dark rim, tinted by the controller.
engine::TextureRef StarPicture() {
  constexpr int kSize = 64;
  constexpr float kRim = 0.05f;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kSize * kSize * 4));
  const float pixel = 1.0f / kSize;
  for (int row = 0; row < kSize; ++row)
    for (int col = 0; col < kSize; ++col) {
      const float x = (col + 0.5f) * pixel - 0.5f, y = 0.5f - (row + 0.5f) * pixel - 0.03f;
      const float dist = StarDistance(x, y, 0.42f, 0.45f);
      // Coverage fades over one pixel across the outline: 1 half a pixel inside, 0.5 on it, 0 half
      // a pixel outside.
      const float outer = std::clamp(0.5f - (dist - kRim) / pixel, 0.0f, 1.0f);
      const float inner = std::clamp(0.5f - dist / pixel, 0.0f, 1.0f);
      // Dividing by outer keeps the grey apart from the alpha, so the edge does not darken twice;
      // the test avoids dividing by zero outside the rim. Pure rim gives 0.22, stored as 56; the
      // face gives 255.
      const float shade = 0.22f + 0.78f * (outer > 0 ? inner / outer : 0.0f);
      std::uint8_t* p = &rgba[static_cast<std::size_t>((row * kSize + col) * 4)];
      p[0] = p[1] = p[2] = static_cast<std::uint8_t>(shade * 255 + 0.5f);
      p[3] = static_cast<std::uint8_t>(outer * 255 + 0.5f);
    }
  return std::make_shared<engine::Texture>(kSize, kSize, std::move(rgba));
}

}  // namespace

RatingPanelRefs BuildRatingPanel(int sortingOrder) {
  RatingPanelRefs refs;
  Object& canvas = OverlayCanvas("Rating Canvas", sortingOrder);

  Object& root = FullScreen("StarWin", canvas);
  refs.starWin = root;
  auto& controller = root.AddComponent<StarsConroller>();
  refs.controller = controller;
  const engine::Handle<StarsConroller> self(controller);
  Shade(root, 0.80f);

  Object& block = Node("Rating", root, {kCentre, {}, {660, 560}});
  Plate("Plate", block, {kCentre, {}, {660, 560}}, look::kCard, 40);
  Label("Title", block, {kCentre, {0, 220}, {620, 70}}, "ENJOYING THRONG?",
        {52, look::kGold, TextAnchor::MiddleCenter, true, 3});
  Label("Subtitle", block, {kCentre, {0, 160}, {620, 36}}, "Slide across the stars to rate it",
        {26, look::kMuted, TextAnchor::MiddleCenter, false});

  const engine::TextureRef picture = StarPicture();
  constexpr float kPitch = 60, kStar = 56;
  for (int i = 0; i < kRatingStars; ++i) {
    // Centres the row on the block: ten stars run from -270 to 270, 596 wide with their own size,
    // inside the plate's 660.
    const float x = (static_cast<float>(i) - (kRatingStars - 1) * 0.5f) * kPitch;
    Object& s = Node("Star " + std::to_string(i + 1), block, {kCentre, {x, 70}, {kStar, kStar}});
    auto& image = s.AddComponent<engine::Image>();
    image.sprite = picture;
    image.color = look::kWhite;
    s.AddComponent<Stars>().manager = self;
    controller.stars.emplace_back(image);
  }

  Object& hint = Node("Tips", block, {kCentre, {0, -40}, {440, 60}});
  hint.AddComponent<engine::CanvasGroup>();
  hint.AddComponent<HintFade>();
  Plate("Plate", hint, {kCentre, {}, {440, 60}}, look::kChip, 30);
  Label("Text", hint, {kCentre, {}, {420, 44}}, "Pick at least one star",
        {28, look::kWhite, TextAnchor::MiddleCenter, true, 2});
  controller.tips = hint;
  hint.SetActive(false);

  // Side by side: a prompt the player cannot decline is no prompt to show.
  refs.notNow = TextButton("Not Now", block, {kCentre, {-155, -190}, {280, 100}}, look::kChip, "NOT NOW", 44, [self] {
    if (self) self->OnNotNow();
  });
  refs.notNow->isDefault = true;  // Return declines, over the result panel's default under it
  refs.submit = TextButton("Submit", block, {kCentre, {155, -190}, {280, 100}}, look::kPlay, "SUBMIT", 52, [self] {
    if (self) self->OnSubmitDown();
  });
  root.SetActive(false);
  return refs;
}
