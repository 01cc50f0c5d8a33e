/*
 * Turns each frame's touches into pointer events on UI elements, and the Return key into a press
 * of the default button. OnBeginFrame updates the layout first, so that raycasts meet current
 * rectangles, then takes each touch through hover, press, drag and release. What a finger is doing
 * is kept in its Pointer record from touch down to lift. HandlerFor picks the object that receives
 * an event by climbing from the element hit, and Execute calls the handlers on it.
 */
#include "engine/ui/ui_event_system.h"

#include <algorithm>
#include <array>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/gui.h"
#include "engine/ui/pointer_event_data.h"
#include "engine/ui/ui_layout.h"

namespace engine {
namespace {

/// The first object from `start` upward with an enabled component implementing I.
template <class I>
Object* HandlerFor(Object* start) {
  // Inactive objects are passed over but the climb goes on to their parents; a null start, as when
  // nothing was hit, returns null.
  for (Object* o = start; o; o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr) {
    if (!o->activeInHierarchy()) continue;
    for (const auto& c : o->components())
      if (c->isActiveAndEnabled() && dynamic_cast<I*>(c.get())) return o;
  }
  return nullptr;
}

/// Whether a tap on the button's middle would reach it: a panel over it (an ad, a dialog)
/// keeps the Return key off it as well.
bool Uncovered(const Button& b) {
  const Vector3 p = b.transform().position();
  // A laid-out element's world position is already in screen pixels, so it can be raycast as it
  // is. A hit on the button's own label still counts, because the search climbs from there to the
  // button.
  return HandlerFor<IPointerClickHandler>(UILayout::Raycast({p.x, p.y})) == &b.gameObject();
}

/// Runs `fn` on every enabled component of `o` implementing I. Returns whether any ran.
/// The handlers are gathered first: a call may add or remove components. They fit in a small
/// array on the stack; an object with more spills into the heap.
template <class I, class Fn>
bool Execute(Object* o, Fn&& fn) {
  if (!o || !o->activeInHierarchy()) return false;
  constexpr std::size_t kInline = 8;
  std::array<Handle<Component>, kInline> inlineTargets;
  std::vector<Handle<Component>> moreTargets;
  std::size_t count = 0;
  for (const auto& c : o->components()) {
    if (!dynamic_cast<I*>(c.get())) continue;
    if (count < kInline) inlineTargets[count] = Handle<Component>(c.get());
    else moreTargets.emplace_back(c.get());
    ++count;
  }
  bool ran = false;
  for (std::size_t i = 0; i < count; ++i) {
    // The first eight targets are in the array; the ninth, i = 8, is moreTargets[0].
    const Handle<Component>& h = i < kInline ? inlineTargets[i] : moreTargets[i - kInline];
    // Checked just before the call, because an earlier handler may have destroyed or disabled this
    // component.
    if (Component* c = h.Get(); c && c->isActiveAndEnabled()) {
      fn(*dynamic_cast<I*>(c));
      ran = true;
    }
  }
  return ran;
}

}  // namespace

UIEventSystem::Pointer& UIEventSystem::Find(int id) {
  for (Pointer& p : pointers_)
    if (p.id == id) return p;
  Pointer& p = pointers_.emplace_back();
  p.id = id;
  return p;
}

void UIEventSystem::OnBeginGUI() { GUI::BeginFrame(); }

void UIEventSystem::OnBeginFrame() {
  UILayout::Update();
  if (Input::GetKeyDown(KeyCode::Return)) {
    Engine::Current().FindObjectsOfType(buttons_);
    for (Button* b : buttons_)
      if (b->isDefault && b->isActiveAndEnabled() && Uncovered(*b)) {
        b->Press();
        // Only the first match is pressed. Leaving at once also avoids reading further pointers in
        // buttons_ after listeners have run.
        break;
      }
  }
  const int n = Input::touchCount();
  for (int i = 0; i < n; ++i) {
    const Touch t = Input::GetTouch(i);
    Pointer& p = Find(t.fingerId);
    PointerEventData e;
    e.pointerId = t.fingerId;
    e.position = t.position;
    e.delta = t.deltaPosition;

    // Copies the pointer's state into the event. It is called again after each change, so handlers
    // see the current press and drag targets.
    auto fill = [&] {
      e.pressPosition = p.pressPosition;
      e.dragging = p.dragging;
      e.pointerPress = p.press.Get();
      e.pointerDrag = p.drag.Get();
    };
    auto hoverTo = [&](Object* hit) {
      e.pointerEnter = hit;
      p.overUI = hit != nullptr;
      Object* now = HandlerFor<IPointerEnterHandler>(hit);
      Object* was = p.hover.Get();
      // Handler objects are compared, not the elements hit, so moving between two children of one
      // handler sends no exit or enter.
      if (now == was) return;
      fill();
      if (was) Execute<IPointerExitHandler>(was, [&](IPointerExitHandler& h) { h.OnPointerExit(e); });
      if (now) Execute<IPointerEnterHandler>(now, [&](IPointerEnterHandler& h) { h.OnPointerEnter(e); });
      p.hover = now;
    };

    if (t.phase == TouchPhase::Began) {
      Object* hit = UILayout::Raycast(t.position);
      hoverTo(hit);
      p.pressPosition = t.position;
      p.dragging = false;
      p.eligibleForClick = true;
      Object* down = HandlerFor<IPointerDownHandler>(hit);
      // An element that handles only clicks still becomes the press target; without this fallback
      // it could never be clicked.
      Object* press = down ? down : HandlerFor<IPointerClickHandler>(hit);
      p.press = press;
      // Looked up apart from the press target, so a finger can press a button and drag a parent
      // that holds it.
      p.drag = HandlerFor<IDragHandler>(hit);
      fill();
      if (down) Execute<IPointerDownHandler>(down, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
      continue;
    }

    if (t.phase == TouchPhase::Moved) {
      hoverTo(UILayout::Raycast(t.position));
      Object* drag = p.drag.Get();
      // Distance is measured from where the finger went down, not from the last move: (100,100) to
      // (103,104) is 5 pixels, a drag only if the threshold is 5 or less.
      if (drag && !p.dragging && Vector2::Distance(t.position, p.pressPosition) >= pixelDragThreshold) {
        p.dragging = true;
        fill();
        Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
        // A drag that starts on something other than what was pressed takes the press over.
        if (Object* press = p.press.Get(); press && press != drag) {
          Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
          // The press has had its up event; clearing it prevents a second one when the finger
          // lifts.
          p.press.Reset();
        }
        // Once a drag has begun, lifting the finger never clicks, even over the element first
        // pressed.
        p.eligibleForClick = false;
      }
      // The handle is read again because OnBeginDrag may have destroyed the target.
      if (p.dragging && (drag = p.drag.Get())) {
        fill();
        Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(e); });
      }
      continue;
    }

    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
      Object* hit = UILayout::Raycast(t.position);
      e.pointerEnter = hit;
      fill();
      Object* press = p.press.Get();
      if (press) Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
      // A click needs a real lift, no drag, and a hit that leads back to the pressed object. A
      // cancelled touch still gets the up, end-drag and exit events, so handlers can reset
      // themselves.
      if (press && t.phase == TouchPhase::Ended && p.eligibleForClick && HandlerFor<IPointerClickHandler>(hit) == press)
        Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
      if (p.dragging)
        if (Object* drag = p.drag.Get()) Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(e); });
      // A lifted finger hovers over nothing.
      if (Object* hover = p.hover.Get())
        Execute<IPointerExitHandler>(hover, [&](IPointerExitHandler& h) { h.OnPointerExit(e); });
      const int id = t.fingerId;
      // Removing the record ends the use of p; the next touch with this id starts with no hover,
      // press or drag.
      std::erase_if(pointers_, [id](const Pointer& q) { return q.id == id; });
    }
  }
}

}  // namespace engine
