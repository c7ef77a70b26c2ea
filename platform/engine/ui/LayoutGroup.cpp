/*
 * Measures and places the children of layout groups. Rebuild first fits the group to its content
 * if asked, then lets Arrange size and place the children through Place, then rebuilds the groups
 * on those children. Measuring runs the other way, from the children up, through PreferredSizeOf
 * and PreferredSize. Arrange and PreferredSize both start from LayoutChildren, so they agree on
 * who takes part.
 */
#include "platform/engine/ui/LayoutGroup.h"

#include <algorithm>

#include "platform/engine/core/Object.h"
#include "platform/engine/ui/LayoutElement.h"

namespace engine {

bool LayoutGroup::TakesPart(const Object& child) {
  if (!child.activeSelf() || child.IsDestroyed()) return false;
  const LayoutElement* e = child.GetComponent<LayoutElement>();
  return !(e && e->enabled() && e->ignoreLayout);
}

// Later sources override earlier ones: the current rect, then a nested group's own measure, then
// the LayoutElement. A minimum only raises the size and is ignored once a preferred size is set; 0
// counts as set, negative does not.
Vec2 LayoutGroup::PreferredSizeOf(const Object& child) {
  Vec2 size = child.rectTransform().size();
  if (const LayoutGroup* g = child.GetComponent<LayoutGroup>(); g && g->enabled()) size = g->PreferredSize();
  if (const LayoutElement* e = child.GetComponent<LayoutElement>(); e && e->enabled()) {
    if (e->preferredWidth >= 0) size.x = e->preferredWidth;
    else if (e->minWidth >= 0) size.x = std::max(size.x, e->minWidth);
    if (e->preferredHeight >= 0) size.y = e->preferredHeight;
    else if (e->minHeight >= 0) size.y = std::max(size.y, e->minHeight);
  }
  return size;
}

std::vector<Object*> LayoutGroup::LayoutChildren() const {
  std::vector<Object*> out;
  for (Object* c : gameObject()->children())
    if (TakesPart(*c)) out.push_back(c);
  return out;
}

Vec2 LayoutGroup::InnerSize() const {
  Vec2 s = transform().size();
  return {s.x - padding.left - padding.right, s.y - padding.top - padding.bottom};
}

void LayoutGroup::Place(Object& child, float x, float y, float w, float h) const {
  RectTransform& rt = child.rectTransform();
  rt.anchorMin = rt.anchorMax = {0, 1};
  rt.sizeDelta = {w, h};
  // Layout y runs down from the top left while anchored y runs up, hence the minus. With x 10, y
  // 20, size 100 by 50 and a centred pivot, the result is (60, -45).
  rt.anchoredPosition = {x + rt.pivot.x * w, -(y + (1 - rt.pivot.y) * h)};
}

void LayoutGroup::Rebuild() {
  if (fitWidth || fitHeight) {
    Vec2 want = PreferredSize();
    RectTransform& rt = transform();
    // For a rect 780 wide with sizeDelta -20 this is 800; wanting 300 then sets sizeDelta to -500,
    // which makes the rect 300 wide.
    Vec2 parentPart = rt.size() - rt.sizeDelta;  // what the anchors stretch
    if (fitWidth) rt.sizeDelta.x = want.x - parentPart.x;
    if (fitHeight) rt.sizeDelta.y = want.y - parentPart.y;
  }
  // Must come before the nested rebuilds, which lay out inside the sizes set here.
  Arrange();
  for (Object* c : LayoutChildren())
    for (LayoutGroup* g : c->GetComponents<LayoutGroup>())
      if (g->enabled()) g->Rebuild();
}

void LayoutGroup::LateUpdate() {
  // Nested groups are laid out by the topmost one.
  for (Object* p = gameObject()->parent(); p; p = p->parent())
    if (LayoutGroup* g = p->GetComponent<LayoutGroup>(); g && g->isActiveAndEnabled()) return;
  Rebuild();
}

// The size a child takes: its preferred size on the axes the group controls, its own on the others.
Vec2 LinearLayoutGroup::SizeOf(const Object& child) const {
  // Arrange and PreferredSize both measure through here, so a fitted group matches what it places.
  Vec2 pref = PreferredSizeOf(child), own = child.rectTransform().size();
  return {childControlWidth ? pref.x : own.x, childControlHeight ? pref.y : own.y};
}

Vec2 LinearLayoutGroup::PreferredSize() const {
  auto children = LayoutChildren();
  float along = 0, across = 0;
  for (size_t i = 0; i < children.size(); ++i) {
    Vec2 s = SizeOf(*children[i]);
    along += axis_ == 0 ? s.x : s.y;
    across = std::max(across, axis_ == 0 ? s.y : s.x);
    if (i > 0) along += spacing;
  }
  if (axis_ == 0) return {along + padding.left + padding.right, across + padding.top + padding.bottom};
  return {across + padding.left + padding.right, along + padding.top + padding.bottom};
}

void LinearLayoutGroup::Arrange() {
  auto children = LayoutChildren();
  // Reverses positions only; the order in the tree, and so the drawing order, stays.
  if (reverseArrangement) std::reverse(children.begin(), children.end());
  Vec2 inner = InnerSize();
  bool controlAlong = axis_ == 0 ? childControlWidth : childControlHeight;
  bool controlAcross = axis_ == 0 ? childControlHeight : childControlWidth;
  bool expandAlong = axis_ == 0 ? childForceExpandWidth : childForceExpandHeight;
  bool expandAcross = axis_ == 0 ? childForceExpandHeight : childForceExpandWidth;
  float available = axis_ == 0 ? inner.x : inner.y;
  float availableAcross = axis_ == 0 ? inner.y : inner.x;

  std::vector<Vec2> sizes;
  float total = 0, flexibleTotal = 0;
  std::vector<float> flex;
  for (Object* c : children) {
    Vec2 s = SizeOf(*c);
    float f = 0;
    if (const LayoutElement* e = c->GetComponent<LayoutElement>(); e && e->enabled())
      f = axis_ == 0 ? e->flexibleWidth : e->flexibleHeight;
    // An unset flexible size is -1 and must not count as a negative share.
    if (f < 0) f = 0;
    // Forced expansion gives children without a share of their own a weight of 1.
    if (controlAlong && expandAlong && f == 0) f = 1;
    flex.push_back(controlAlong ? f : 0);
    flexibleTotal += flex.back();
    sizes.push_back(s);
    total += axis_ == 0 ? s.x : s.y;
  }
  if (!children.empty()) total += spacing * float(children.size() - 1);
  // Never negative: children that do not fit run past the end instead of shrinking.
  float spare = std::max(0.f, available - total);
  // Spare room goes to flexible children; without them it aligns the row.
  if (flexibleTotal > 0) {
    // Shares by weight: 90 spare with weights 1 and 2 adds 30 and 60.
    for (size_t i = 0; i < sizes.size(); ++i) (axis_ == 0 ? sizes[i].x : sizes[i].y) += spare * flex[i] / flexibleTotal;
    spare = 0;
  }
  // Row and column from 0 to 2 become factors 0, 0.5 and 1; value 4 centres on both axes.
  int row = int(childAlignment) / 3, col = int(childAlignment) % 3;
  float alignAlong = axis_ == 0 ? float(col) / 2 : float(row) / 2;
  float alignAcross = axis_ == 0 ? float(row) / 2 : float(col) / 2;
  // Without control, expansion spreads the children out over the spare room.
  float gap = spacing;
  if (!controlAlong && expandAlong && children.size() > 1) {
    // Three children with spacing 10 and 60 spare get gaps of 40, which fills the row exactly.
    gap += spare / float(children.size() - 1);
    spare = 0;
  } else if (!controlAlong && expandAlong && children.size() == 1) {
    // A lone child has no gap to widen, so it stays at the start whatever the alignment.
    spare = 0;
  }
  float pos = spare * alignAlong;
  for (size_t i = 0; i < children.size(); ++i) {
    Vec2 s = sizes[i];
    // A reference into `s`, so stretching it below also changes the size handed to Place.
    float& across = axis_ == 0 ? s.y : s.x;
    if (controlAcross && expandAcross) across = availableAcross;
    float offsetAcross = (availableAcross - across) * alignAcross;
    float along = axis_ == 0 ? s.x : s.y;
    if (axis_ == 0) Place(*children[i], padding.left + pos, padding.top + offsetAcross, s.x, s.y);
    else Place(*children[i], padding.left + offsetAcross, padding.top + pos, s.x, s.y);
    pos += along + gap;
  }
}

}  // namespace engine
