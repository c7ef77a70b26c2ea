#pragma once
// A value between minValue and maxValue set by pressing or dragging along
// the slider's rect. The fill (anchored to the start) and the handle follow
// the value.

#include <functional>
#include <vector>

#include "platform/engine/ui/PointerHandler.h"

namespace engine {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public PointerHandler {
 public:
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  SliderDirection direction = SliderDirection::LeftToRight;
  Object* fillRect = nullptr;
  Object* handleRect = nullptr;

  float value() const { return value_; }
  // 0..1 along the direction.
  float normalizedValue() const;
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  void SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * t); }
  void AddListener(std::function<void(float)> listener) { listeners_.push_back(std::move(listener)); }
  void RemoveAllListeners() { listeners_.clear(); }

  bool WantsDrag() const override { return true; }
  void OnPointerDown(const PointerEvent& e) override { SetFromPointer(e.position); }
  void OnDrag(const PointerEvent& e) override { SetFromPointer(e.position); }
  void Awake() override { UpdateVisuals(); }

 private:
  void Set(float v, bool notify);
  void SetFromPointer(Vec2 canvasPoint);
  void UpdateVisuals();

  float value_ = 0;
  std::vector<std::function<void(float)>> listeners_;
};

}  // namespace engine
