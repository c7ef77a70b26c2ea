/*
 * Moving the content comes down to writing its anchoredPosition after Clamp has corrected it, with
 * Measure supplying both rects in the viewport's frame. A drag places the content relative to
 * where it stood at the start, while the wheel and the glide go through MoveBy in steps.
 * LateUpdate reads the speed off the positions a drag produced and spends it once the drag ends.
 * Listeners get both normalized positions, worked out afresh from Measure.
 */
#include "platform/engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/core/Object.h"
#include "platform/engine/core/Time.h"

namespace engine {

Object* ScrollView::View() const { return viewport ? viewport : gameObject(); }

// Needs content to be set; callers check that first.
ScrollView::Bounds ScrollView::Measure() const {
  Bounds b;
  const RectTransform& view = View()->rectTransform();
  b.viewMin = view.rectMin();
  b.viewMax = view.rectMax();
  const RectTransform& c = content->rectTransform();
  Affine2 toView = view.LocalToWorld().Inverse() * c.LocalToWorld();
  Vec2 p0 = toView.Apply(c.rectMin()), p1 = toView.Apply(c.rectMax());
  b.contentMin = {std::min(p0.x, p1.x), std::min(p0.y, p1.y)};
  b.contentMax = {std::max(p0.x, p1.x), std::max(p0.y, p1.y)};
  return b;
}

Vec2 ScrollView::Clamp(Vec2 anchored) const {
  if (!content) return anchored;
  RectTransform& c = content->rectTransform();
  Vec2 saved = c.anchoredPosition;
  // The trial position is written to the transform just long enough to measure it, then put back,
  // so nothing moves until the caller stores the result.
  c.anchoredPosition = anchored;
  Bounds b = Measure();
  c.anchoredPosition = saved;
  Vec2 fix{};
  // Horizontal: the left edges meet when the content is narrower.
  float cw = b.contentMax.x - b.contentMin.x, vw = b.viewMax.x - b.viewMin.x;
  if (cw <= vw) fix.x = b.viewMin.x - b.contentMin.x;
  else if (b.contentMin.x > b.viewMin.x) fix.x = b.viewMin.x - b.contentMin.x;
  else if (b.contentMax.x < b.viewMax.x) fix.x = b.viewMax.x - b.contentMax.x;
  // Vertical: the top edges meet when the content is shorter.
  float ch = b.contentMax.y - b.contentMin.y, vh = b.viewMax.y - b.viewMin.y;
  // With the view at 0..100 and taller content at -250..50, the top falls short by 50, so fix.y is
  // 50 and the content ends at -200..100.
  if (ch <= vh) fix.y = b.viewMax.y - b.contentMax.y;
  else if (b.contentMax.y < b.viewMax.y) fix.y = b.viewMax.y - b.contentMax.y;
  else if (b.contentMin.y > b.viewMin.y) fix.y = b.viewMin.y - b.contentMin.y;
  return anchored + fix;
}

void ScrollView::MoveBy(Vec2 delta) {
  if (!content) return;
  if (!horizontal) delta.x = 0;
  if (!vertical) delta.y = 0;
  RectTransform& c = content->rectTransform();
  Vec2 before = c.anchoredPosition;
  c.anchoredPosition = Clamp(before + delta);
  if (!(c.anchoredPosition == before)) Notify();
}

void ScrollView::Notify() {
  Vec2 pos{horizontalNormalizedPosition(), verticalNormalizedPosition()};
  auto listeners = listeners_;
  for (auto& l : listeners)
    if (l) l(pos);
}

void ScrollView::OnBeginDrag(const PointerEvent& e) {
  if (!content) return;
  dragging_ = true;
  velocity_ = {};
  dragStartContent_ = content->rectTransform().anchoredPosition;
  // Starting from the press point makes the first OnDrag include the travel that came before the
  // drag began.
  dragStartPointer_ = e.pressPosition;
}

void ScrollView::OnDrag(const PointerEvent& e) {
  if (!dragging_ || !content) return;
  // Pointer travel in the content's parent frame.
  Object* parent = content->parent();
  Affine2 inv = parent ? parent->rectTransform().LocalToWorld().Inverse() : Affine2{};
  Vec2 travel = inv.ApplyVector(e.position - dragStartPointer_);
  if (!horizontal) travel.x = 0;
  if (!vertical) travel.y = 0;
  RectTransform& c = content->rectTransform();
  Vec2 before = c.anchoredPosition;
  // Measured from the start, not summed per event: after a pull past the edge, the pointer must
  // come back by the excess before the content moves.
  c.anchoredPosition = Clamp(dragStartContent_ + travel);
  if (!(c.anchoredPosition == before)) Notify();
}

void ScrollView::OnEndDrag(const PointerEvent&) { dragging_ = false; }

bool ScrollView::OnScroll(const PointerEvent& e) {
  if (!content) return false;
  // Wheel up shows what is above: the content moves down.
  Vec2 delta{e.scrollDelta.x * scrollSensitivity, -e.scrollDelta.y * scrollSensitivity};
  if (!horizontal) delta.x = 0;
  if (!vertical) delta.y = 0;
  // A sideways wheel over a vertical-only list is left for the parents.
  if (!horizontal && vertical && delta.y == 0 && e.scrollDelta.x != 0) return false;
  velocity_ = {};
  MoveBy(delta);
  return true;
}

void ScrollView::LateUpdate() {
  if (!content) return;
  float dt = Time::unscaledDeltaTime();
  Vec2 pos = content->rectTransform().anchoredPosition;
  if (dragging_) {
    // The speed the finger gave it, smoothed over frames.
    if (haveLast_ && dt > 0) velocity_ = Lerp(velocity_, (pos - lastPosition_) * (1 / dt), std::min(1.f, dt * 10));
  } else if (inertia && dt > 0 && (std::abs(velocity_.x) > 1 || std::abs(velocity_.y) > 1)) {
    // Raising the rate to dt keeps the slowdown independent of frame rate: at 0.135, a speed of
    // 1000 falls to 135 after one second.
    velocity_ = velocity_ * std::pow(decelerationRate, dt);
    Vec2 before = pos;
    MoveBy(velocity_ * dt);
    pos = content->rectTransform().anchoredPosition;
    // Less than half the wanted step means Clamp held the content back; dropping only that axis's
    // speed lets the other glide on.
    Vec2 moved = pos - before, wanted = velocity_ * dt;
    // Stopped by an edge.
    if (std::abs(moved.x) < std::abs(wanted.x) * 0.5f) velocity_.x = 0;
    if (std::abs(moved.y) < std::abs(wanted.y) * 0.5f) velocity_.y = 0;
  } else {
    velocity_ = {};
  }
  // Stored after every branch, so a new drag compares with the last frame's position, not one left
  // from an earlier drag.
  lastPosition_ = pos;
  haveLast_ = true;
}

float ScrollView::verticalNormalizedPosition() const {
  if (!content) return 1;
  Bounds b = Measure();
  float range = (b.contentMax.y - b.contentMin.y) - (b.viewMax.y - b.viewMin.y);
  if (range <= 0) return 1;
  // Content 300 high in a view 100 high has a range of 200; its bottom lying 200 below the view's
  // gives 1, the top.
  return std::clamp((b.viewMin.y - b.contentMin.y) / range, 0.f, 1.f);
}

void ScrollView::SetVerticalNormalizedPosition(float value) {
  if (!content) return;
  Bounds b = Measure();
  float range = (b.contentMax.y - b.contentMin.y) - (b.viewMax.y - b.viewMin.y);
  if (range <= 0) return;
  float wantMin = b.viewMin.y - std::clamp(value, 0.f, 1.f) * range;
  RectTransform& c = content->rectTransform();
  c.anchoredPosition = Clamp(c.anchoredPosition + Vec2{0, wantMin - b.contentMin.y});
  velocity_ = {};
  // Unlike MoveBy, this notifies even when the position stays the same, though not when there is
  // nothing to scroll.
  Notify();
}

float ScrollView::horizontalNormalizedPosition() const {
  if (!content) return 0;
  Bounds b = Measure();
  float range = (b.contentMax.x - b.contentMin.x) - (b.viewMax.x - b.viewMin.x);
  if (range <= 0) return 0;
  return std::clamp((b.viewMin.x - b.contentMin.x) / range, 0.f, 1.f);
}

void ScrollView::SetHorizontalNormalizedPosition(float value) {
  if (!content) return;
  Bounds b = Measure();
  float range = (b.contentMax.x - b.contentMin.x) - (b.viewMax.x - b.viewMin.x);
  if (range <= 0) return;
  // At value 0.25 and a range of 200, the content's left edge goes 50 to the left of the view's.
  float wantMin = b.viewMin.x - std::clamp(value, 0.f, 1.f) * range;
  RectTransform& c = content->rectTransform();
  c.anchoredPosition = Clamp(c.anchoredPosition + Vec2{wantMin - b.contentMin.x, 0});
  velocity_ = {};
  Notify();
}

}  // namespace engine
