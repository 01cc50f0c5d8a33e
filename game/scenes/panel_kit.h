// Building blocks for the game's panels (the HUD's screens, the ad, rating, update and
// promotion panels), in one look: the same colours, rounded plates, rimmed labels and lipped
// buttons. Positions are reference pixels from the anchor; y is up.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace panel_kit {

namespace look {
constexpr engine::Color kWhite{1, 1, 1, 1};
constexpr engine::Color kMuted{0.78f, 0.83f, 0.93f, 1};
constexpr engine::Color kGold{1.00f, 0.82f, 0.20f, 1};
constexpr engine::Color kInk{0.06f, 0.08f, 0.16f, 1};
constexpr engine::Color kChip{0.06f, 0.08f, 0.16f, 0.72f};
constexpr engine::Color kShade{0.02f, 0.03f, 0.10f, 0.94f};
constexpr engine::Color kCard{0.13f, 0.17f, 0.32f, 1};
constexpr engine::Color kPlay{0.16f, 0.78f, 0.36f, 1};
constexpr engine::Color kRestart{1.00f, 0.56f, 0.12f, 1};
constexpr engine::Color kRim{0, 0, 0, 0.72f};
}  // namespace look

constexpr engine::Vector2 kCentre{0.5f, 0.5f};
constexpr engine::Vector2 kTop{0.5f, 1};
constexpr engine::Vector2 kBottom{0.5f, 0};

/// Where a rectangle sits in its parent: one anchor point, the pivot's offset from it, a size.
struct Place {
  engine::Vector2 anchor{0.5f, 0.5f};
  engine::Vector2 pos;
  engine::Vector2 size{100, 100};
  engine::Vector2 pivot{0.5f, 0.5f};
};

inline engine::Object& Node(const std::string& name, engine::Object& parent, const Place& at) {
  engine::Object& o = engine::CreateObject(name, &parent.transform());
  auto& rt = o.AddComponent<engine::RectTransform>();
  rt.SetAnchors(at.anchor, at.anchor);
  rt.pivot = at.pivot;
  rt.anchoredPosition = at.pos;
  rt.sizeDelta = at.size;
  return o;
}

inline engine::Object& FullScreen(const std::string& name, engine::Object& parent) {
  engine::Object& o = engine::CreateObject(name, &parent.transform());
  o.AddComponent<engine::RectTransform>().Stretch();
  return o;
}

/// A canvas of its own over the screens, drawn in `sortingOrder`.
inline engine::Object& OverlayCanvas(const std::string& name, int sortingOrder) {
  engine::Object& canvas = engine::CreateObject(name);
  canvas.AddComponent<engine::Canvas>().sortingOrder = sortingOrder;
  canvas.AddComponent<engine::RectTransform>();
  return canvas;
}

/// The dark shade over the whole screen behind a panel; it takes every tap, so nothing under
/// the panel answers while it shows.
inline engine::Image& Shade(engine::Object& parent, float alpha = look::kShade.a) {
  auto& shade = FullScreen("Backdrop", parent).AddComponent<engine::Image>();
  shade.color = engine::Color{look::kShade.r, look::kShade.g, look::kShade.b, alpha};
  return shade;
}

/// A plate or picture; `touches` false lets taps through to what lies under it.
inline engine::Image& Plate(const std::string& name, engine::Object& parent, const Place& at, engine::Color color,
                            float radius = 0, bool touches = false) {
  auto& image = Node(name, parent, at).AddComponent<engine::Image>();
  image.color = color;
  image.cornerRadius = radius;
  image.raycastTarget = touches;
  return image;
}

struct LabelStyle {
  int fontSize = 32;
  engine::Color color = look::kWhite;
  engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter;
  bool rim = true;
  float rimWidth = 2.5f;
};

inline engine::Text& Label(const std::string& name, engine::Object& parent, const Place& at, const std::string& text,
                           const LabelStyle& style) {
  auto& label = Node(name, parent, at).AddComponent<engine::Text>();
  label.text = text;
  label.fontSize = style.fontSize;
  label.color = style.color;
  label.alignment = style.alignment;
  label.wrap = false;
  label.outlineColor = style.rim ? look::kRim : engine::Color::clear();
  label.outlineWidth = style.rimWidth;
  label.contrastOutline = style.rim;
  return label;
}

/// A rounded button with a caption and a darker lip under its face; `onClick` runs on a tap.
inline engine::Button& TextButton(const std::string& name, engine::Object& parent, const Place& at, engine::Color color,
                                  const std::string& caption, int fontSize, std::function<void()> onClick) {
  constexpr float kLip = 10;
  engine::Object& o = Node(name, parent, at);
  auto& lip = o.AddComponent<engine::Image>();
  lip.color = engine::Color{color.r * 0.62f, color.g * 0.62f, color.b * 0.62f, 1};
  lip.cornerRadius = at.size.y * 0.5f;
  const engine::Vector2 faceSize{at.size.x, at.size.y - kLip};
  engine::Image& face = Plate("Face", o, {kTop, {}, faceSize, {0.5f, 1}}, color, faceSize.y * 0.5f);
  Label("Caption", face.gameObject(), {kCentre, {}, faceSize}, caption,
        {fontSize, look::kWhite, engine::TextAnchor::MiddleCenter, true, 3});
  auto& button = o.AddComponent<engine::Button>();
  button.targetGraphic = face;
  button.onClick.AddListener(std::move(onClick));
  return button;
}

}  // namespace panel_kit
