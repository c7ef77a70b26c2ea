#pragma once
// Placement of an object on the canvas. Canvas space is 1920x1080 reference
// units, origin at the bottom left, y up. Root objects are placed against the
// whole canvas, so anchors work for them as for any child.

#include "platform/engine/core/Math.h"

namespace engine {

class Object;

inline constexpr float kCanvasWidth = 1920;
inline constexpr float kCanvasHeight = 1080;

class RectTransform {
 public:
  explicit RectTransform(Object* owner) : owner_(owner) {}

  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{};
  Vec2 sizeDelta{100, 100};
  Vec3 localScale{1, 1, 1};
  Vec3 localEulerAngles{};

  Object* gameObject() const { return owner_; }

  // Size of this rect after anchors stretch it inside the parent.
  Vec2 size() const;
  // Position of the pivot in the parent's frame, whose origin is the parent's pivot.
  Vec3 localPosition() const;
  void SetLocalPosition(Vec3 p);
  // Position of the pivot in canvas space.
  Vec3 position() const;
  void SetPosition(Vec3 p);
  // World rotation about z, in degrees, and world scale (ignoring skew).
  float worldRotation() const;
  Vec2 lossyScale() const;

  // Maps this rect's local frame (origin at the pivot) to canvas space.
  Affine2 LocalToWorld() const;
  // Corners in local frame: min and max.
  Vec2 rectMin() const;
  Vec2 rectMax() const;
  // Whether a canvas-space point lies inside this rect.
  bool Contains(Vec2 canvasPoint) const;

  void SetAnchors(Vec2 min, Vec2 max) {
    anchorMin = min;
    anchorMax = max;
  }
  // Fills the parent completely.
  void Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
  }

 private:
  Vec2 ParentSize() const;
  Vec2 ParentPivot() const;
  Vec2 AnchorReference() const;
  Affine2 LocalMatrix() const;

  Object* owner_;
};

}  // namespace engine
