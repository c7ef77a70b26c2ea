/*
 * Walks the object tree to destroy children or to collect descendants by tag or by level; a null
 * object gives an empty result or no action.
 */
#include "platform/engine/core/ComponentExtensions.h"

namespace engine {

void DestroyChildren(Object* o, bool immediate, bool detachAll) {
  if (!o) return;
  // A copy, since destroying a child may change the list being walked; entries already gone are
  // skipped below.
  std::vector<Ref<Object>> children(o->children().begin(), o->children().end());
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (!*it) continue;
    if (immediate)
      Object::DestroyImmediate(it->get());
    else
      Object::Destroy(it->get());
  }
  // A child that has moved to another parent meanwhile stays there.
  if (detachAll)
    for (auto& child : children)
      if (child && child->parent() == o) child->SetParent(nullptr);
}

std::vector<Object*> GetChildrenByTag(Object* o, const std::string& tag) {
  std::vector<Object*> out;
  if (!o) return out;
  o->Visit([&](const Object& x) {
    // Inactive objects are passed over, whatever their tag.
    if (!x.activeInHierarchy()) return false;
    if (x.CompareTag(tag)) out.push_back(const_cast<Object*>(&x));
    return true;
  });
  return out;
}

Object* GetChildByTag(Object* o, const std::string& tag) {
  auto all = GetChildrenByTag(o, tag);
  return all.empty() ? nullptr : all.front();
}

std::vector<Object*> GetChildrenBFS(Object* o, const std::function<bool(Object*)>& include) {
  std::vector<Object*> out;
  if (!o) return out;
  std::deque<Object*> queue(o->children().begin(), o->children().end());
  while (!queue.empty()) {
    Object* next = queue.front();
    queue.pop_front();
    // A rejected object is left out of the result, but its children are still visited.
    if (!include || include(next)) out.push_back(next);
    for (Object* child : next->children()) queue.push_back(child);
  }
  return out;
}

}  // namespace engine
