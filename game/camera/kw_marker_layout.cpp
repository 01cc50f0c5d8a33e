/*
 * Bridges scene objects and the screen-space solver: each GUI pass turns display panels, the world
 * box around the leader and the placed markers into pixel boxes, lets `MarkerLayout::Resolve`
 * choose new centres, then writes the shifts back to the marker transforms. Marker positions are
 * read fresh each pass, so the markers must have placed their parts earlier in the same frame. Two
 * things survive between passes: where each edge marker ended up, which steadies the next
 * solution, and the leader's own box, which `LeaderBox` hands to other code.
 */
#include "game/camera/kw_marker_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/quaternion.h"
#include "engine/core/static_reset.h"
#include "engine/core/transform.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_layout.h"

using engine::Vector2;
using engine::Vector3;

// Takes the minimum and maximum over all four corners, starting from the first, so corner order
// doesn't matter and a rotated panel gets its enclosing upright box.
MarkerBox Kw_MarkerLayout::BoxOf(const engine::RectTransform& rect) {
  Vector3 c[4];
  rect.GetWorldCorners(c);
  MarkerBox box{{c[0].x, c[0].y}, {c[0].x, c[0].y}};
  for (const Vector3& p : c) {
    box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y)};
    box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y)};
  }
  return box;
}

namespace {
struct Leader {
  MarkerBox box;
  bool shown = false;
};
Leader& LastLeader() {
  static Leader leader;
  return leader;
}
engine::StaticReset staticsReset{[] { LastLeader() = {}; }};
}  // namespace

// `out` may be partly filled when this returns false, so callers must check the result before
// using it.
bool Kw_MarkerLayout::ScreenBoxOf(Vector3 feet, float half, float height, MarkerBox& out) {
  const engine::Camera* camera = engine::Camera::main();
  if (!camera) return false;
  bool first = true;
  for (int corner = 0; corner < 8; ++corner) {
    // The three bits of `corner` pick the x, y and z side: corner 5 (binary 101) is +half, 0,
    // +half.
    const Vector3 p = feet + Vector3{corner & 1 ? half : -half, corner & 2 ? height : 0, corner & 4 ? half : -half};
    const Vector3 s = camera->WorldToScreenPoint(p);
    if (s.z <= camera->nearClipPlane) return false;
    const Vector2 q{s.x, s.y};
    if (first) out = {q, q};
    out.min = {std::min(out.min.x, q.x), std::min(out.min.y, q.y)};
    out.max = {std::max(out.max.x, q.x), std::max(out.max.y, q.y)};
    first = false;
  }
  return true;
}

bool Kw_MarkerLayout::LeaderBox(MarkerBox& out) {
  if (!LastLeader().shown) return false;
  out = LastLeader().box;
  return true;
}

void Kw_MarkerLayout::OnGUI() {
  const engine::Canvas* canvas = GetComponent<engine::Canvas>();
  // Leaving here keeps the leader's box and the edge history from the last full pass.
  if (canvas && !canvas->isActiveAndEnabled()) return;  // markers hidden: nothing to read
  const float scale = canvas ? canvas->scaleFactor() : 1.0f;
  const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
  const Vector2 centre{w / 2, h / 2};

  // A panel shown this frame has not been laid out yet.
  bool unsized = false;
  for (const auto& panel : panels)
    if (panel && panel->gameObject().activeInHierarchy() && panel->rectSize() == Vector2{}) unsized = true;
  if (unsized) engine::UILayout::Update();
  // Room for every marker and panel at once, whichever of them show this frame.
  panelBoxes_.reserve(panels.size() + 1);
  items_.reserve(markers.size());
  placed_.reserve(markers.size());
  slots_.reserve(markers.size());
  layout_.Reserve(markers.size(), panels.size() + 1);
  panelBoxes_.clear();
  for (const auto& panel : panels)
    if (panel && panel->gameObject().activeInHierarchy()) panelBoxes_.push_back(BoxOf(*panel));
  // The leader and its nearest members count as one more panel.
  LastLeader().shown = false;
  if (const engine::Transform* leader = keepClear.Get()) {
    const Vector3 feet = leader->position();
    MarkerBox box;
    // The narrow box is the one published through `LeaderBox`; the wider one below only keeps
    // markers away.
    LastLeader().shown = ScreenBoxOf(feet, keepClearHalfWidth, keepClearHeight, LastLeader().box);
    if (ScreenBoxOf(feet, keepClearRadius, keepClearHeight, box)) panelBoxes_.push_back(box);
  }

  items_.clear();
  placed_.clear();
  slots_.clear();
  // History is indexed by slot in `markers`, not by item, because skipped markers shift the item
  // indices.
  last_.resize(markers.size());
  for (std::size_t slot = 0; slot < markers.size(); ++slot) {
    Kw_LocationIndicator* marker = markers[slot].Get();
    if (!marker || !marker->isActiveAndEnabled() || !marker->UiStational || !marker->hasPlaced()) {
      // Forgets the edge position, so a marker that returns later isn't drawn toward an outdated
      // place.
      last_[slot].onEdge = false;
      continue;
    }
    MarkerItem item;
    const Vector3 p = marker->UiStational->position();
    item.position = {p.x, p.y};
    // Reference pixels become screen pixels: 66 at canvas scale 2 and box scale 0.5 gives 66.
    item.half = markerHalfSize * (scale * marker->boxScale);
    item.onEdge = !marker->isOnScreen;
    const Vector2 b = centre * marker->offScreenPositionOffset;
    // On a screen 1000 wide with offset 0.9, the frame runs from x = 50 to 950.
    item.frame = {centre - b, centre + b};
    item.hasPrevious = item.onEdge && last_[slot].onEdge;
    item.previous = last_[slot].placed;
    items_.push_back(item);
    placed_.push_back(marker);
    slots_.push_back(slot);
  }
  layout_.Resolve(items_, panelBoxes_, {{0, 0}, {w, h}});

  for (std::size_t i = 0; i < items_.size(); ++i) {
    const MarkerItem& item = items_[i];
    // Stored for unmoved markers too, before the skip below, so next frame's history is complete.
    last_[slots_[i]] = {item.placed, item.onEdge};
    if (!item.moved) continue;
    Kw_LocationIndicator& marker = *placed_[i];
    const Vector3 delta{item.placed.x - item.position.x, item.placed.y - item.position.y, 0};
    marker.UiStational->SetPosition(marker.UiStational->position() + delta);
    if (!marker.UiRotational) continue;
    engine::Transform& arrow = *marker.UiRotational;
    arrow.SetPosition(arrow.position() + delta);
    // Still pointing at the leader, from where the marker now is.
    const Vector3 aim = marker.aimPoint();
    const Vector3 from = arrow.position();
    // `atan2` measures from the right while the arrow is drawn pointing up, hence the minus 90: an
    // aim directly to the right gives 0 - 90 = -90, a clockwise quarter turn.
    const float degrees = std::atan2(aim.y - from.y, aim.x - from.x) * 57.29578f - 90.0f;
    arrow.SetRotation(engine::Quaternion::Euler(0, 0, degrees));
  }
}
