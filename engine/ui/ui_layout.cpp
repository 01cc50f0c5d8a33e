/*
 * Walks each enabled canvas from its root downwards, turning anchors, offsets and pivots into
 * local positions, and appends what it passes to one flat list. Update rebuilds that list from
 * nothing, with canvases sorted first, and LayoutTree fills it parent before child. Raycast reads
 * the same list backwards, so its answer is as fresh as the last Update.
 */
#include "engine/ui/ui_layout.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/platform/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {
// The one element list behind elements() and Raycast. It holds raw pointers, so an entry is usable
// only while its object and components live.
std::vector<UIElement>& Elements() {
  static std::vector<UIElement> e;
  return e;
}
std::vector<Canvas*>& SortedCanvases() {
  static std::vector<Canvas*> c;
  return c;
}

// The first canvas group, rect transform and graphic of an object, found in one walk over its
// components: every element of every canvas is laid out each frame.
struct UIParts {
  const CanvasGroup* group = nullptr;
  RectTransform* rect = nullptr;
  Graphic* graphic = nullptr;
};

UIParts FindParts(const Object& node) {
  UIParts parts;
  for (const auto& c : node.components()) {
    // The marks tell the component's kind, so the static_casts below need no dynamic_cast. The
    // null checks keep the first match when an object has several.
    const unsigned char marks = c->kindMarks();
    if (marks == 0) continue;
    if (!parts.group && (marks & CanvasGroup::kKindMark)) parts.group = static_cast<const CanvasGroup*>(c.get());
    if (!parts.rect && (marks & RectTransform::kKindMark)) parts.rect = static_cast<RectTransform*>(c.get());
    if (!parts.graphic && (marks & Graphic::kKindMark)) parts.graphic = static_cast<Graphic*>(c.get());
  }
  return parts;
}

}  // namespace

const std::vector<UIElement>& UILayout::elements() { return Elements(); }

// An object without a rect transform is not listed, but hands its parent's size and pivot on to
// its children unchanged.
void UILayout::LayoutTree(Object& node, Vector2 parentSize, Vector2 parentPivot, float alpha, bool blocks,
                          bool interactable) {
  // Leaving here skips the whole subtree.
  if (!node.activeInHierarchy()) return;
  const UIParts parts = FindParts(node);
  if (const CanvasGroup* g = parts.group; g && g->isActiveAndEnabled()) {
    // Drops what the groups above have gathered, before this group's own values are applied.
    if (g->ignoreParentGroups) {
      alpha = 1;
      blocks = interactable = true;
    }
    // Opacity multiplies down the tree: a group at 0.5 inside another at 0.5 gives 0.25. The two
    // flags can only be turned off on the way down, unless a group ignores its parents.
    alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
    blocks = blocks && g->blocksRaycasts;
    interactable = interactable && g->interactable;
  }
  RectTransform* rt = parts.rect;
  Vector2 size = parentSize, pivot = parentPivot;
  if (rt) {
    // With anchors 0 and 1 in a parent 800 wide, a sizeDelta of -20 gives 780; with equal anchors
    // the size is sizeDelta itself.
    size = {parentSize.x * (rt->anchorMax.x - rt->anchorMin.x) + rt->sizeDelta.x,
            parentSize.y * (rt->anchorMax.y - rt->anchorMin.y) + rt->sizeDelta.y};
    // The anchor point, relative to the parent's pivot.
    const Vector2 ref{-parentPivot.x * parentSize.x +
                          parentSize.x * (rt->anchorMin.x + (rt->anchorMax.x - rt->anchorMin.x) * rt->pivot.x),
                      -parentPivot.y * parentSize.y +
                          parentSize.y * (rt->anchorMin.y + (rt->anchorMax.y - rt->anchorMin.y) * rt->pivot.y)};
    Transform& t = node.transform();
    const Vector3 local = t.localPosition();
    // The game moved the Transform itself: its place becomes the offset. Before the first
    // layout, a moved Transform counts when the offset was left at zero.
    const bool moved = rt->laidOut_ ? (local.x != rt->lastWritten_.x || local.y != rt->lastWritten_.y)
                                    : (rt->anchoredPosition == Vector2{} && (local.x != 0 || local.y != 0));
    // The inverse of the sum below, so a moved object stays where the game put it: local x 300
    // with the anchor point at 400 becomes an offset of -100.
    if (moved) rt->anchoredPosition = {local.x - ref.x, local.y - ref.y};
    const Vector3 placed{ref.x + rt->anchoredPosition.x, ref.y + rt->anchoredPosition.y, local.z};
    t.SetLocalPosition(placed);
    // The next pass compares against this value. Without it, the layout's own write would look
    // like a move by the game.
    rt->lastWritten_ = placed;
    rt->laidOut_ = true;
    rt->size_ = size;
    pivot = rt->pivot;
    Elements().push_back({&node, rt, parts.graphic, alpha, blocks, interactable});
  }
  // Children follow their parent in the list, and later siblings follow earlier ones, so they lie
  // in front.
  for (Transform* child : node.transform().children())
    LayoutTree(child->gameObject(), size, pivot, alpha, blocks, interactable);
}

void UILayout::Update() {
  Elements().clear();
  auto& canvases = SortedCanvases();
  canvases.clear();
  for (Canvas* c : Canvas::All())
    if (c->isActiveAndEnabled()) canvases.push_back(c);
  // Stable, by insertion: a few canvases, and std::stable_sort would take a buffer each frame.
  for (std::size_t i = 1; i < canvases.size(); ++i) {
    Canvas* c = canvases[i];
    std::size_t j = i;
    // The strict comparison leaves canvases of equal order in the sequence Canvas::All() gave
    // them.
    for (; j > 0 && c->sortingOrder < canvases[j - 1]->sortingOrder; --j) canvases[j] = canvases[j - 1];
    canvases[j] = c;
  }
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  for (Canvas* c : canvases) {
    // Layout works in canvas units: a screen 1920 pixels wide at factor 2 is laid out as 960.
    const float s = c->scaleFactor();
    Object& root = c->gameObject();
    Transform& t = root.transform();
    c->Place();
    const Vector2 size{w / s, h / s};
    // The root takes its size from the screen, not from anchors, so its fields are filled here and
    // LayoutTree starts at its children.
    if (RectTransform* rt = root.GetComponent<RectTransform>()) {
      rt->pivot = {0.5f, 0.5f};
      rt->size_ = size;
      rt->lastWritten_ = t.localPosition();
      rt->laidOut_ = true;
      Elements().push_back({&root, rt, root.GetComponent<Graphic>(), 1.0f, true, true});
    }
    for (Transform* child : t.children()) LayoutTree(child->gameObject(), size, {0.5f, 0.5f}, 1.0f, true, true);
  }
}

// Alpha is not consulted, so a fully transparent graphic can still be hit. A skipped element lets
// the point through to those behind it.
Object* UILayout::Raycast(Vector2 p) {
  const auto& e = Elements();
  for (auto it = e.rbegin(); it != e.rend(); ++it) {
    if (!it->graphic || !it->blocksRaycasts || !it->graphic->raycastTarget || !it->graphic->isActiveAndEnabled())
      continue;
    if (it->rect->ContainsScreenPoint(p)) return it->object;
  }
  return nullptr;
}

}  // namespace engine
