#pragma once
// The order in which screen elements are drawn and hit: canvas layers by
// sortingOrder (stable in root order; roots without a Canvas count as order
// 0), then each tree depth first, parents under their children, siblings in
// order. Hidden objects and everything under them are skipped.

#include <functional>
#include <optional>
#include <vector>

#include "platform/engine/core/Math.h"
#include "platform/engine/core/Ref.h"

namespace engine {

class Object;
class RectTransform;

struct CanvasRect {
  Vec2 min, max;
  bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  bool Empty() const { return max.x <= min.x || max.y <= min.y; }
  CanvasRect Intersect(const CanvasRect& o) const;
};

class UiTree {
 public:
  using Visitor = std::function<void(Object& object, const std::optional<CanvasRect>& clip)>;

  static std::vector<Object*> OrderedRoots();
  // Every shown object in draw order, with the clip its masks put on it.
  static void Walk(const Visitor& visit);
  static void Walk(Object& root, const Visitor& visit);
  // The objects one SetActive away from showing: each hidden child of a shown
  // object, with what Walk would visit under it were it shown, in draw order;
  // those named to HiddenChanged first, newest first (the clip of the masks
  // above them left out).
  static void WalkHidden(const Visitor& visit);
  // Told by whoever fills a hidden panel ahead of showing it, so that what
  // draws the screen looks at the hidden objects again soon (it otherwise
  // does so only now and then). The count of such notes so far.
  static void HiddenChanged() { ++hiddenChanges_; }
  // The same, naming the hidden object filled: it is looked at before the
  // others until it shows or goes (the last kHiddenFirst named).
  static constexpr size_t kHiddenFirst = 4;
  static void HiddenChanged(Object& filled);
  static long hiddenChanges() { return hiddenChanges_; }
  // The upright bounding box of the rect on the canvas.
  static CanvasRect Bounds(const RectTransform& rect);

 private:
  inline static long hiddenChanges_ = 0;
  inline static std::vector<Ref<Object>> hiddenFirst_;
};

}  // namespace engine
