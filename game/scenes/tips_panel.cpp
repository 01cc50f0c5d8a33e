/*
 * Builds the dialog and hands its parts to the _TipsAD component on the root, which is created
 * first so that its fields can be filled as the card is laid out. A generated gradient occupies
 * the picture slot until another texture replaces it. OkPlacement then follows the Close button
 * frame by frame. The root is switched off last, once everything is wired.
 */
#include "game/scenes/tips_panel.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/raw_image.h"
#include "game/monetisation/tips_ad.h"
#include "game/scenes/panel_kit.h"

using engine::Color;
using engine::Object;
using engine::TextAnchor;
using namespace panel_kit;

namespace {

/// What the card shows until the backend's picture arrives: a soft diagonal of the card's blues.
engine::TextureRef WaitingPicture() {
  constexpr int kW = 64, kH = 36;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kW * kH * 4));
  for (int row = 0; row < kH; ++row)
    for (int col = 0; col < kW; ++col) {
      // Runs from 0 at the first pixel to about 0.98 at the last, taking the colour from (51, 76,
      // 140) to (88, 138, 215). No channel can pass 255, so no clamp is needed.
      const float t = (static_cast<float>(col) / kW + static_cast<float>(row) / kH) * 0.5f;
      std::uint8_t* p = &rgba[static_cast<std::size_t>((row * kW + col) * 4)];
      p[0] = static_cast<std::uint8_t>((0.20f + 0.15f * t) * 255);
      p[1] = static_cast<std::uint8_t>((0.30f + 0.25f * t) * 255);
      p[2] = static_cast<std::uint8_t>((0.55f + 0.30f * t) * 255);
      p[3] = 255;
    }
  return std::make_shared<engine::Texture>(kW, kH, std::move(rgba));
}

/// Keeps OK beside Close, or in the middle when a forced update hides Close.
class OkPlacement : public engine::Component {
 public:
  engine::Handle<engine::Object> close;
  float besideX = 0;

 protected:
  void LateUpdate() override {
    auto* rt = gameObject().GetComponent<engine::RectTransform>();
    // Polling Close's own active flag means whoever hides it need not tell this component. Only x
    // is written, and an empty handle counts as hidden.
    if (rt) rt->anchoredPosition.x = close && close->activeSelf() ? besideX : 0;
  }
};

}  // namespace

TipsPanelRefs BuildTipsPanel(int sortingOrder) {
  TipsPanelRefs refs;
  Object& canvas = OverlayCanvas("Tips Canvas", sortingOrder);

  Object& root = FullScreen("TipsAD", canvas);
  refs.root = root;
  auto& tips = root.AddComponent<_TipsAD>();
  refs.tips = tips;
  Shade(root, 0.80f);

  Object& card = Node("Card", root, {kCentre, {}, {660, 720}});
  tips.image = Plate("Plate", card, {kCentre, {}, {660, 720}}, look::kCard, 40);
  tips.title =
      Label("Title", card, {kCentre, {0, 290}, {620, 70}}, "", {40, look::kGold, TextAnchor::MiddleCenter, true, 3});
  auto& picture = Node("Picture", card, {kCentre, {0, 40}, {600, 338}}).AddComponent<engine::RawImage>();
  picture.texture = WaitingPicture();
  tips.targetImage = picture;

  tips.btn_OK = TextButton("OK", card, {kCentre, {-150, -270}, {260, 100}}, look::kPlay, "UPDATE", 44, [] {});
  tips.btn_Close = TextButton("Close", card, {kCentre, {150, -270}, {260, 100}}, look::kRestart, "LATER", 44, [] {});
  auto& placement = tips.btn_OK->gameObject().AddComponent<OkPlacement>();
  placement.close = tips.btn_Close->gameObject();
  // Must match the x given to OK above, or the button would jump at the first LateUpdate.
  placement.besideX = -150;
  root.SetActive(false);
  return refs;
}
