/*
 * Both walks go depth first and hand the visitor an object before its children, along with the
 * clip built up from the masks above. Walk stops at hidden objects; WalkHidden passes silently
 * through shown ones and starts visiting where it meets a hidden one. A short list of recently
 * named hidden objects lets WalkHidden take those first. That list and the change count are
 * static, shared by all callers.
 */
#include "platform/engine/ui/UiTree.h"

#include <algorithm>

#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Mask.h"

namespace engine {
namespace {

std::optional<CanvasRect> InnerClip(Object& o, const std::optional<CanvasRect>& clip) {
  if (Mask* mask = o.GetComponent<Mask>(); mask && mask->enabled()) {
    CanvasRect own = UiTree::Bounds(o.rectTransform());
    return clip ? clip->Intersect(own) : own;
  }
  return clip;
}

void WalkObject(Object& o, const std::optional<CanvasRect>& clip, const UiTree::Visitor& visit) {
  if (!o.activeSelf() || o.IsDestroyed()) return;
  visit(o, clip);
  // The object itself was visited with the outer clip; its own mask binds only what is under it.
  std::optional<CanvasRect> inner = InnerClip(o, clip);
  // A visitor may reorder or add children: walk a copy.
  std::vector<Object*> children = o.children();
  for (Object* child : children) WalkObject(*child, inner, visit);
}

// Down the shown objects; at a hidden one, its subtree as if it were shown.
void WalkHiddenUnder(Object& o, const std::optional<CanvasRect>& clip, const UiTree::Visitor& visit) {
  if (o.IsDestroyed()) return;
  if (!o.activeSelf()) {
    // A hidden root has no shown parent, so it and its subtree are passed over.
    if (o.parent()) {
      visit(o, clip);
      std::optional<CanvasRect> inner = InnerClip(o, clip);
      std::vector<Object*> children = o.children();
      for (Object* child : children) WalkObject(*child, inner, visit);
    }
    return;
  }
  std::optional<CanvasRect> inner = InnerClip(o, clip);
  std::vector<Object*> children = o.children();
  for (Object* child : children) WalkHiddenUnder(*child, inner, visit);
}

}  // namespace

CanvasRect CanvasRect::Intersect(const CanvasRect& o) const {
  // Rects that don't overlap give min above max, for example x 20..10 from 0..10 and 20..30, which
  // Empty reports as true.
  return {{std::max(min.x, o.min.x), std::max(min.y, o.min.y)}, {std::min(max.x, o.max.x), std::min(max.y, o.max.y)}};
}

std::vector<Object*> UiTree::OrderedRoots() {
  std::vector<Object*> roots = AllRootObjects();
  auto order = [](Object* o) {
    Canvas* c = o->GetComponent<Canvas>();
    return c ? c->sortingOrder : 0;
  };
  std::stable_sort(roots.begin(), roots.end(), [&](Object* a, Object* b) { return order(a) < order(b); });
  return roots;
}

void UiTree::Walk(const Visitor& visit) {
  for (Object* root : OrderedRoots()) WalkObject(*root, std::nullopt, visit);
}

void UiTree::Walk(Object& root, const Visitor& visit) { WalkObject(root, std::nullopt, visit); }

void UiTree::HiddenChanged(Object& filled) {
  ++hiddenChanges_;
  // Naming an object again moves it to the newest end: A, B, C, D, then B and E leaves C, D, B, E.
  std::erase_if(hiddenFirst_, [&](const Ref<Object>& o) { return !o || o.get() == &filled; });
  hiddenFirst_.emplace_back(&filled);
  if (hiddenFirst_.size() > kHiddenFirst) hiddenFirst_.erase(hiddenFirst_.begin());
}

void UiTree::WalkHidden(const Visitor& visit) {
  // Shown or gone, a named object is no longer first.
  std::erase_if(hiddenFirst_, [](const Ref<Object>& o) { return !o || o->IsDestroyed() || o->activeInHierarchy(); });
  // A copy, because a visitor may call HiddenChanged. Objects visited from it can come up again in
  // the full walk below, that time with the clip from above.
  const std::vector<Ref<Object>> first = hiddenFirst_;
  for (auto it = first.rbegin(); it != first.rend(); ++it)
    if (Object* o = it->get(); o && o->parent() && o->parent()->activeInHierarchy())
      WalkHiddenUnder(*o, std::nullopt, visit);
  for (Object* root : OrderedRoots()) WalkHiddenUnder(*root, std::nullopt, visit);
}

CanvasRect UiTree::Bounds(const RectTransform& rect) {
  Affine2 m = rect.LocalToWorld();
  Vec2 lo = rect.rectMin(), hi = rect.rectMax();
  // All four corners count: a square turned 45 degrees has two opposite corners in line, which
  // alone would give a box of no width.
  Vec2 corners[4] = {m.Apply(lo), m.Apply({hi.x, lo.y}), m.Apply(hi), m.Apply({lo.x, hi.y})};
  CanvasRect r{corners[0], corners[0]};
  for (Vec2 c : corners) {
    r.min = {std::min(r.min.x, c.x), std::min(r.min.y, c.y)};
    r.max = {std::max(r.max.x, c.x), std::max(r.max.y, c.y)};
  }
  return r;
}

}  // namespace engine
