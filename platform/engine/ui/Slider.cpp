/*
 * Presses, drags and setters all end in Set, which bounds the value, moves the visuals and then
 * tells listeners. A pointer position becomes a 0..1 share of the rect along the direction, and
 * UpdateVisuals turns the value back into anchors the opposite way.
 */
#include "platform/engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/core/Object.h"

namespace engine {

float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0;
  return std::clamp((value_ - minValue) / (maxValue - minValue), 0.f, 1.f);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
  // std::clamp needs its bounds in order, and minValue may be the larger one.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  bool changed = v != value_;
  value_ = v;
  // Done even for an unchanged value, since a new minValue or maxValue still shifts the fill and
  // handle.
  UpdateVisuals();
  if (!changed || !notify) return;
  // A copy keeps the running callback alive if it calls RemoveAllListeners.
  auto listeners = listeners_;
  for (auto& l : listeners)
    if (l) l(v);
}

void Slider::SetFromPointer(Vec2 canvasPoint) {
  if (!IsInteractable()) return;
  RectTransform& rt = transform();
  Vec2 local = rt.LocalToWorld().Inverse().Apply(canvasPoint);
  Vec2 lo = rt.rectMin(), hi = rt.rectMax();
  bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
  float t = horizontal ? (local.x - lo.x) / std::max(1e-3f, hi.x - lo.x) : (local.y - lo.y) / std::max(1e-3f, hi.y - lo.y);
  t = std::clamp(t, 0.f, 1.f);
  // On a rect from -100 to 100, local x 50 gives 0.75, or 0.25 for RightToLeft.
  if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) t = 1 - t;
  SetNormalizedValue(t);
}

void Slider::UpdateVisuals() {
  float t = normalizedValue();
  bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
  bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  if (fillRect) {
    RectTransform& f = fillRect->rectTransform();
    Vec2 mn{0, 0}, mx{1, 1};
    // Only one anchor edge moves: at t 0.25 the fill spans 0..0.25, or 0.75..1 when reversed.
    float& a = horizontal ? (reversed ? mn.x : mx.x) : (reversed ? mn.y : mx.y);
    a = reversed ? 1 - t : t;
    f.SetAnchors(mn, mx);
  }
  if (handleRect) {
    RectTransform& h = handleRect->rectTransform();
    float p = reversed ? 1 - t : t;
    Vec2 mn = horizontal ? Vec2{p, 0} : Vec2{0, p};
    Vec2 mx = horizontal ? Vec2{p, 1} : Vec2{1, p};
    h.SetAnchors(mn, mx);
  }
}

}  // namespace engine
