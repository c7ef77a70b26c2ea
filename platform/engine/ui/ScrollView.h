#pragma once
// A scrolling list: the content moves inside the viewport by dragging or by
// the wheel, held so it always covers the viewport (a content smaller than
// the viewport stays at the top, or the left). After a drag it glides on and
// slows down. Put a Mask on the viewport to clip the content.

#include <functional>
#include <vector>

#include "platform/engine/ui/PointerHandler.h"

namespace engine {

class ScrollView : public PointerHandler {
 public:
  Object* content = nullptr;
  Object* viewport = nullptr;  // null: the scroll view's own object
  bool horizontal = false;
  bool vertical = true;
  float scrollSensitivity = 60;   // canvas units per wheel notch
  bool inertia = true;
  float decelerationRate = 0.135f;  // share of the speed left after one second

  // 1 is the top, 0 the bottom (as far as the content reaches).
  float verticalNormalizedPosition() const;
  void SetVerticalNormalizedPosition(float value);
  // 0 is the left, 1 the right.
  float horizontalNormalizedPosition() const;
  void SetHorizontalNormalizedPosition(float value);
  Vec2 velocity() const { return velocity_; }
  void StopMovement() { velocity_ = {}; }

  void AddListener(std::function<void(Vec2)> listener) { listeners_.push_back(std::move(listener)); }

  bool WantsDrag() const override { return true; }
  void OnBeginDrag(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnEndDrag(const PointerEvent& e) override;
  bool OnScroll(const PointerEvent& e) override;
  void LateUpdate() override;

 private:
  struct Bounds {
    Vec2 viewMin, viewMax, contentMin, contentMax;  // in the viewport's frame
  };
  Object* View() const;
  Bounds Measure() const;
  // Moves the content by `delta` viewport units, held in bounds.
  void MoveBy(Vec2 delta);
  Vec2 Clamp(Vec2 anchored) const;
  void Notify();

  bool dragging_ = false;
  Vec2 dragStartContent_;
  Vec2 dragStartPointer_;
  Vec2 velocity_;
  Vec2 lastPosition_;
  bool haveLast_ = false;
  std::vector<std::function<void(Vec2)>> listeners_;
};

}  // namespace engine
