/*
 * Queries and changes an object's direct children, its place among siblings and its position,
 * mostly as free functions over Object. Those that take a single object accept null and answer
 * with an empty list, null, false or no action, while the list converters need non-null elements.
 * Loops over children go through GetChildren, so null handling sits in one place.
 */
#include "platform/engine/core/TransformExtensions.h"

#include <cmath>

#include "platform/engine/core/Object.h"

namespace engine {

// Returns a separate vector, so callers can loop over it while their calls alter the child list.
std::vector<Object*> GetChildren(Object* o) { return o ? o->children() : std::vector<Object*>{}; }

// Matches by substring and case, and an empty string matches each child.
std::vector<Object*> FindChildren(Object* o, const std::string& containsName) {
  std::vector<Object*> out;
  for (Object* c : GetChildren(o))
    if (c->name().find(containsName) != std::string::npos) out.push_back(c);
  return out;
}

std::vector<Object*> GetActiveChildren(Object* o) {
  std::vector<Object*> out;
  for (Object* c : GetChildren(o))
    if (c->activeSelf()) out.push_back(c);
  return out;
}

void SetActiveChild(Object* o, const std::string& childPath, bool active) {
  if (Object* c = o ? o->Find(childPath) : nullptr) c->SetActive(active);
}

void SetActiveChildren(Object* o, bool active) {
  for (Object* c : GetChildren(o)) c->SetActive(active);
}

// A path that finds nothing counts as not active; an empty list gives true, even for a null
// object.
bool IsAllChildrenActive(Object* o, const std::vector<std::string>& childPaths) {
  for (auto& path : childPaths) {
    Object* c = o ? o->Find(path) : nullptr;
    if (!c || !c->activeSelf()) return false;
  }
  return true;
}

bool IsAllChildrenDeactived(Object* o, const std::vector<std::string>& childPaths) {
  for (auto& path : childPaths) {
    Object* c = o ? o->Find(path) : nullptr;
    // A missing child fails here too, so this is not the negation of IsAllChildrenActive: both are
    // false for an unknown path.
    if (!c || c->activeSelf()) return false;
  }
  return true;
}

Object* GetFirstChild(Object* o) { return o && o->childCount() > 0 ? o->GetChild(0) : nullptr; }

Object* GetLastChild(Object* o, int offset) {
  if (!o || o->childCount() == 0) return nullptr;
  // The offset counts back from the end: with 5 children, offset 1 gives index 3.
  return o->GetChild(o->childCount() - 1 - offset);
}

bool IsLastChild(Object* o) {
  if (!o || !o->parent()) return false;
  return o->GetSiblingIndex() == o->parent()->childCount() - 1;
}

std::string GetPath(Object* o, const std::string& untilParent) {
  if (!o) return "";
  std::string path = o->name();
  for (Object* p = o->parent(); p; p = p->parent()) {
    // For Card under Hand under Table, untilParent "Table" stops here with "Hand/Card". If no
    // ancestor matches, the path runs up to the root.
    if (!untilParent.empty() && p->name() == untilParent) break;
    path = p->name() + "/" + path;
  }
  return path;
}

void SetPositionWithoutModifyingChildren(Object* o, Vec3 position) {
  if (!o) return;
  std::vector<Object*> children = o->children();
  std::vector<Vec3> kept;
  // All positions are read before the parent moves, since moving it carries the children along.
  for (Object* c : children) kept.push_back(c->rectTransform().position());
  o->rectTransform().SetPosition(position);
  for (size_t i = 0; i < children.size(); ++i) children[i]->rectTransform().SetPosition(kept[i]);
}

std::vector<Vec3> ToPositionList(const std::vector<Object*>& list, Vec3 offset) {
  std::vector<Vec3> out;
  for (Object* o : list) out.push_back(o->rectTransform().position() + offset);
  return out;
}

std::vector<Vec3> GetChildrenPosition(Object* o) { return ToPositionList(GetChildren(o)); }

std::vector<Vec3> ToRotationArray(const std::vector<Object*>& list) {
  std::vector<Vec3> out;
  for (Object* o : list) out.push_back(o->rectTransform().localEulerAngles);
  return out;
}

std::vector<std::string> ToNameArray(const std::vector<Object*>& list) {
  std::vector<std::string> out;
  for (Object* o : list) out.push_back(o->name());
  return out;
}

void LookAtLerp(Object* o, Vec3 point, float lerp) {
  if (!o) return;
  Vec3 from = o->rectTransform().position();
  // The 90 degrees are taken off because an object at zero rotation faces up, along +y.
  float target = std::atan2(point.y - from.y, point.x - from.x) * 180.f / 3.14159265f - 90.f;
  float& z = o->rectTransform().localEulerAngles.z;
  // The remainder picks the shorter way round: from 350 to 10 the difference is -340, which
  // becomes 20, so a lerp of 0.5 turns z to 360.
  float diff = std::remainder(target - z, 360.f);
  z += diff * lerp;
}

}  // namespace engine
