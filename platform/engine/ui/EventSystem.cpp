/*
 * Turns raw pointer, wheel, key and text calls into callbacks on buttons and pointer handlers.
 * PointerDown finds the object through Raycast and ClickTarget and records the press and a drag
 * candidate under the pointer's id; PointerMove reads that record to drag, or only hovers when
 * there is none; PointerUp erases it and decides whether a click happened. Objects are kept as Ref
 * and fetched again with get(), because a handler may destroy them between two steps. Key edges
 * and text gather in per-frame state, which EndFrame empties through an engine hook.
 */
#include "platform/engine/ui/EventSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/PointerHandler.h"
#include "platform/engine/ui/UiTree.h"

namespace engine {
namespace {

// A Button decides alone, even when a PointerHandler sits on the same object. Null counts as not
// usable.
bool IsUsable(Object* o) {
  if (!o) return false;
  if (Button* b = o->GetComponent<Button>()) return b->IsInteractable();
  if (PointerHandler* h = o->GetComponent<PointerHandler>()) return h->IsInteractable();
  return false;
}

float Length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

}  // namespace

void EventSystem::AwakeSingleton() {
  // The hook holds a Ref, not `this`, so a call after the system is gone finds null and does
  // nothing.
  Ref<EventSystem> self(this);
  endFrameHook_ = Engine::Current().AddFrameHook(FramePhase::EndOfFrame, [self] {
    if (EventSystem* e = self.get()) e->EndFrame();
  });
}

void EventSystem::OnDestroy() {
  if (endFrameHook_) Engine::Current().RemoveFrameHook(endFrameHook_);
  endFrameHook_ = 0;
  SingletonPersistanceAuto<EventSystem>::OnDestroy();
}

// Clears only the edges and the text; held_ and pointerHeld_ last until the matching release.
void EventSystem::EndFrame() {
  downThisFrame_.clear();
  upThisFrame_.clear();
  pointerDownThisFrame_ = pointerUpThisFrame_ = false;
  textThisFrame_.clear();
}

// Each later match overwrites `top`, so the last object visited wins. That is the topmost one as
// long as UiTree::Walk visits in drawing order.
Object* EventSystem::Raycast(Vec2 point) const {
  Object* top = nullptr;
  UiTree::Walk([&](Object& o, const std::optional<CanvasRect>& clip) {
    if (clip && !clip->Contains(point)) return;
    for (Graphic* g : o.GetComponents<Graphic>()) {
      if (g->enabled() && g->raycastTarget && o.rectTransform().Contains(point)) {
        top = &o;
        // Leaves the callback for this object only; the walk goes on to what is drawn over it.
        return;
      }
    }
  });
  return top;
}

Object* EventSystem::ClickTarget(Object* hit) {
  for (Object* o = hit; o; o = o->parent()) {
    // Taken without asking whether it is interactable, so a disabled button still stops the
    // search. A disabled PointerHandler, by contrast, is passed over.
    if (o->GetComponent<Button>()) return o;
    if (PointerHandler* h = o->GetComponent<PointerHandler>(); h && h->enabled()) return o;
  }
  return nullptr;
}

// Searched apart from the click target, so a press on a button inside a draggable parent can click
// the one or drag the other.
PointerHandler* EventSystem::DragTarget(Object* hit) {
  for (Object* o = hit; o; o = o->parent())
    for (PointerHandler* h : o->GetComponents<PointerHandler>())
      if (h->WantsDrag() && h->IsInteractable()) return h;
  return nullptr;
}

void EventSystem::SetSelected(PointerHandler* handler) {
  if (selected_.get() == handler) return;
  if (PointerHandler* old = selected_.get()) {
    // Cleared before the callback, so code run by OnDeselect already sees no selection and a
    // nested SetSelected(nullptr) returns at once.
    selected_ = nullptr;
    old->OnDeselect();
  }
  selected_ = Ref<PointerHandler>(handler);
  if (handler) handler->OnSelect();
}

// Compares click targets, not raw hits, so moving between two children of one button raises
// neither exit nor enter. The exit goes out before the enter.
void EventSystem::UpdateHover(Vec2 point) {
  Object* now = ClickTarget(Raycast(point));
  if (now == hovered_.get()) return;
  PointerEvent e;
  e.position = point;
  if (Object* old = hovered_.get())
    if (PointerHandler* h = old->GetComponent<PointerHandler>()) h->OnPointerExit(e);
  hovered_ = Ref<Object>(now);
  if (now)
    if (PointerHandler* h = now->GetComponent<PointerHandler>()) h->OnPointerEnter(e);
}

void EventSystem::PointerLeft() {
  PointerEvent e;
  if (Object* old = hovered_.get())
    if (PointerHandler* h = old->GetComponent<PointerHandler>()) h->OnPointerExit(e);
  hovered_ = nullptr;
}

void EventSystem::PointerDown(Vec2 point, int pointerId) {
  PointerState& p = pointers_[pointerId];
  // Starts from a blank record, so nothing is left of an earlier press with this id that got no
  // release.
  p = PointerState{};
  p.down = true;
  p.position = p.pressPosition = point;
  pointerPosition_ = point;
  pointerHeld_ = pointerDownThisFrame_ = true;
  UpdateHover(point);

  // Looked up after UpdateHover, whose enter and exit handlers may have changed the tree.
  Object* hit = Raycast(point);
  Object* target = ClickTarget(hit);
  PointerHandler* handler = target ? target->GetComponent<PointerHandler>() : nullptr;
  // A click anywhere else ends the keyboard focus.
  SetSelected(handler && handler->WantsKeyboard() && handler->IsInteractable() ? handler : nullptr);
  // An unusable target leaves pressTarget empty: no OnPointerDown for it now and no click on
  // release.
  if (IsUsable(target)) p.pressTarget = Ref<Object>(target);
  p.dragCandidate = Ref<PointerHandler>(DragTarget(hit));

  PointerEvent e;
  e.pointerId = pointerId;
  e.position = e.pressPosition = point;
  e.pressedObject = p.pressTarget.get();
  if (handler && p.pressTarget) handler->OnPointerDown(e);
  if (PointerHandler* d = p.dragCandidate.get(); d && d != handler) d->OnPointerDown(e);
}

// A pointer that is not down only hovers. A pressed one also hovers, then starts or continues its
// drag.
void EventSystem::PointerMove(Vec2 point, int pointerId) {
  pointerPosition_ = point;
  auto it = pointers_.find(pointerId);
  if (it == pointers_.end() || !it->second.down) {
    UpdateHover(point);
    return;
  }
  PointerState& p = it->second;
  PointerEvent e;
  e.pointerId = pointerId;
  e.position = point;
  // Must be taken before p.position is overwritten below.
  e.delta = point - p.position;
  e.pressPosition = p.pressPosition;
  p.position = point;
  UpdateHover(point);
  if (!p.dragging) {
    PointerHandler* candidate = p.dragCandidate.get();
    // Distance is measured from the press point, not from the last move. With a threshold of 10, a
    // press at (100, 100) moved to (106, 108) has travelled exactly 10 and starts the drag with
    // delta (6, 8).
    if (!candidate || Length(point - p.pressPosition) < dragThreshold) return;
    p.dragging = p.dragCandidate;
    // Dragging takes the press over: the button it started on gets no click.
    if (p.pressTarget.get() != candidate->gameObject()) p.pressTarget = nullptr;
    e.dragging = true;
    e.delta = point - p.pressPosition;
    candidate->OnBeginDrag(e);
  }
  // The move that begins a drag also falls through to OnDrag with the same delta since the press,
  // so the distance covered below the threshold is not lost.
  e.dragging = true;
  if (PointerHandler* d = p.dragging.get()) d->OnDrag(e);
}

void EventSystem::PointerUp(Vec2 point, int pointerId) {
  auto it = pointers_.find(pointerId);
  pointerPosition_ = point;
  pointerHeld_ = false;
  pointerUpThisFrame_ = true;
  if (it == pointers_.end() || !it->second.down) return;
  // A release at a new point counts as a move first, so the drag sees its end point, and a jump
  // past the threshold becomes a drag instead of a click.
  if (Length(point - it->second.position) > 0) PointerMove(point, pointerId);
  // The record is copied and erased before the release callbacks, so they already find this
  // pointer up in StateOf.
  PointerState p = it->second;
  pointers_.erase(it);

  PointerEvent e;
  e.pointerId = pointerId;
  e.position = point;
  e.pressPosition = p.pressPosition;
  e.pressedObject = p.pressTarget.get();
  if (PointerHandler* d = p.dragging.get()) {
    e.dragging = true;
    d->OnEndDrag(e);
  }
  Object* target = p.pressTarget.get();
  if (target) {
    PointerHandler* handler = target->GetComponent<PointerHandler>();
    if (handler) handler->OnPointerUp(e);
    // A click needs no drag, the same target still under the point and a target still usable. All
    // are checked after OnPointerUp, which may have changed any of them. A Button on the object
    // takes the click in place of the handler's OnPointerClick.
    if (!p.dragging && ClickTarget(Raycast(point)) == target && IsUsable(target)) {
      if (Button* b = target->GetComponent<Button>()) b->Press();
      else if (handler) handler->OnPointerClick(e);
    }
  }
  // A lifted finger hovers over nothing.
  if (pointerId != 0) PointerLeft();
}

// Climbs from the hit object until an OnScroll returns true; a handler that returns false lets the
// wheel pass on to its parents.
void EventSystem::Scroll(Vec2 point, Vec2 delta) {
  PointerEvent e;
  e.position = point;
  e.scrollDelta = delta;
  for (Object* o = Raycast(point); o; o = o->parent())
    for (PointerHandler* h : o->GetComponents<PointerHandler>())
      if (h->IsInteractable() && h->OnScroll(e)) return;
}

void EventSystem::KeyDown(Key key) {
  // Recorded before any routing, so polling sees the key even when Escape is consumed below.
  held_.insert(key);
  downThisFrame_.insert(key);
  if (key == Key::Escape) {
    if (selected_) {
      SetSelected(nullptr);
      return;
    }
    // Dialogs first, then newest first: the panel opened last closes first.
    std::vector<std::pair<int, std::function<bool()>>> listeners;
    // Works on a copy, since a listener may add or remove listeners. Ids grow with age, so walking
    // backwards gives newest first, and the stable sort keeps that within a priority: ids 1, 2, 3
    // with priorities 0, 100, 0 are asked as 2, 3, 1.
    for (auto it = backListeners_.rbegin(); it != backListeners_.rend(); ++it) listeners.push_back(it->second);
    std::stable_sort(listeners.begin(), listeners.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& [priority, l] : listeners)
      if (l && l()) return;
    return;
  }
  if (PointerHandler* s = selected_.get()) s->OnKeyDown(key);
}

void EventSystem::KeyUp(Key key) {
  held_.erase(key);
  upThisFrame_.insert(key);
}

// Gathered for polling whether or not anything has the focus; several calls in a frame add up.
void EventSystem::TextInput(std::string_view utf8) {
  textThisFrame_ += utf8;
  if (PointerHandler* s = selected_.get()) s->OnTextInput(utf8);
}

Object* EventSystem::Click(Vec2 point) {
  Object* target = ClickTarget(Raycast(point));
  // Judged before the gesture, because the click itself may disable or destroy the target.
  bool usable = IsUsable(target);
  PointerDown(point, 0);
  PointerUp(point, 0);
  return usable ? target : nullptr;
}

Object* EventSystem::ClickObject(Object* target) {
  if (!target) return nullptr;
  RectTransform& r = target->rectTransform();
  // The middle of the local rect, not the pivot, carried into canvas space.
  Vec2 centre = r.LocalToWorld().Apply((r.rectMin() + r.rectMax()) * 0.5f);
  return Click(centre);
}

void EventSystem::Drag(Vec2 from, Vec2 to, int steps) {
  PointerDown(from, 0);
  if (steps < 1) steps = 1;
  // Starts at 1 because the press already covers `from`, and ends exactly on `to`. From x 0 to 80
  // in 8 steps, the moves land on 10, 20 and so on up to 80.
  for (int i = 1; i <= steps; ++i) PointerMove(Lerp(from, to, float(i) / float(steps)), 0);
  PointerUp(to, 0);
}

void EventSystem::TypeText(std::string_view utf8) { TextInput(utf8); }

void EventSystem::PressKey(Key key) {
  KeyDown(key);
  KeyUp(key);
}

// Disabled outranks pressed, and pressed outranks highlighted. A button stays pressed while the
// pointer is off it, until release or until another object's drag takes the press.
SelectionState EventSystem::StateOf(const Button& button) const {
  if (!button.IsInteractable()) return SelectionState::Disabled;
  const Object* o = button.gameObject();
  for (auto& [id, p] : pointers_)
    if (p.down && p.pressTarget.get() == o) return SelectionState::Pressed;
  return hovered_.get() == o ? SelectionState::Highlighted : SelectionState::Normal;
}

SelectionState EventSystem::StateOf(const PointerHandler& handler) const {
  if (!handler.IsInteractable()) return SelectionState::Disabled;
  const Object* o = handler.gameObject();
  for (auto& [id, p] : pointers_)
    if (p.down && p.pressTarget.get() == o) return SelectionState::Pressed;
  return hovered_.get() == o ? SelectionState::Highlighted : SelectionState::Normal;
}

int EventSystem::AddBackListener(std::function<bool()> listener, int priority) {
  int id = nextBackListener_++;
  backListeners_[id] = {priority, std::move(listener)};
  return id;
}

void EventSystem::RemoveBackListener(int id) { backListeners_.erase(id); }

}  // namespace engine
