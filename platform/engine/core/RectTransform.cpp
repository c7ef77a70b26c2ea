/*
 * Works out size, position and matrices on demand from the anchors, the pivot and the chain of
 * parents. Nothing is cached, so a changed field shows in the next call, at the price of walking
 * up the parents again. Canvas-space results chain the local matrices up to the root; SetPosition
 * and Contains go the other way, through the inverse.
 */
#include "platform/engine/core/RectTransform.h"

#include <cmath>

#include "platform/engine/core/Object.h"

namespace engine {

Vec2 RectTransform::ParentSize() const {
  Object* parent = owner_->parent();
  if (!parent) return {kCanvasWidth, kCanvasHeight};
  return parent->rectTransform().size();
}

Vec2 RectTransform::ParentPivot() const {
  Object* parent = owner_->parent();
  // The canvas frame has its origin at the bottom left.
  return parent ? parent->rectTransform().pivot : Vec2{0, 0};
}

Vec2 RectTransform::size() const {
  Vec2 p = ParentSize();
  // With anchors 0 and 1 in a parent 1920 wide, a sizeDelta of -20 gives 1900; with equal anchors
  // sizeDelta is the size itself.
  return {sizeDelta.x + (anchorMax.x - anchorMin.x) * p.x, sizeDelta.y + (anchorMax.y - anchorMin.y) * p.y};
}

Vec2 RectTransform::AnchorReference() const {
  Vec2 p = ParentSize();
  // The parent's lower left corner seen from its pivot: -100 for a width of 200 and a pivot of
  // 0.5.
  Vec2 parentMin = ParentPivot() * p * -1.f;
  // Between stretched anchors the pivot picks the reference point; with equal anchors it has no
  // effect.
  Vec2 anchor{Lerp(anchorMin.x, anchorMax.x, pivot.x), Lerp(anchorMin.y, anchorMax.y, pivot.y)};
  return parentMin + anchor * p;
}

Vec3 RectTransform::localPosition() const {
  Vec2 p = AnchorReference() + anchoredPosition;
  return {p.x, p.y, 0};
}

void RectTransform::SetLocalPosition(Vec3 p) { anchoredPosition = p.xy() - AnchorReference(); }

Affine2 RectTransform::LocalMatrix() const {
  // Applied right to left: scaling and turning happen about the pivot, and only then is it moved
  // into place.
  return Affine2::Translate(localPosition().xy()) * Affine2::RotateDegrees(localEulerAngles.z) *
         Affine2::Scale({localScale.x, localScale.y});
}

Affine2 RectTransform::LocalToWorld() const {
  Affine2 m = LocalMatrix();
  for (Object* p = owner_->parent(); p; p = p->parent()) m = p->rectTransform().LocalMatrix() * m;
  return m;
}

Vec3 RectTransform::position() const {
  Vec2 p = LocalToWorld().Apply({0, 0});
  return {p.x, p.y, 0};
}

void RectTransform::SetPosition(Vec3 p) {
  Object* parent = owner_->parent();
  // A root's local frame is the canvas itself, so its point needs no conversion.
  Vec2 local = parent ? parent->rectTransform().LocalToWorld().Inverse().Apply(p.xy()) : p.xy();
  SetLocalPosition({local.x, local.y, 0});
}

float RectTransform::worldRotation() const {
  float r = localEulerAngles.z;
  for (Object* p = owner_->parent(); p; p = p->parent()) r += p->rectTransform().localEulerAngles.z;
  return r;
}

Vec2 RectTransform::lossyScale() const {
  Affine2 m = LocalToWorld();
  // Lengths of the transformed axes, so a mirrored scale of -1 reads as 1.
  return {std::sqrt(m.a * m.a + m.b * m.b), std::sqrt(m.c * m.c + m.d * m.d)};
}

Vec2 RectTransform::rectMin() const { return pivot * size() * -1.f; }
Vec2 RectTransform::rectMax() const { return rectMin() + size(); }

bool RectTransform::Contains(Vec2 canvasPoint) const {
  // In the local frame a turned or scaled rect is a plain box. Points on its edges count as
  // inside.
  Vec2 local = LocalToWorld().Inverse().Apply(canvasPoint);
  Vec2 lo = rectMin(), hi = rectMax();
  return local.x >= lo.x && local.x <= hi.x && local.y >= lo.y && local.y <= hi.y;
}

}  // namespace engine
