/*
 * Keeps root pointers in order: an index below zero or past the end appends, and removing an
 * absent object does nothing.
 */
#include "platform/engine/core/Scene.h"

#include <algorithm>

namespace engine {

void Scene::AddRoot(Object* o, int index) {
  if (index < 0 || index >= int(roots_.size()))
    roots_.push_back(o);
  else
    roots_.insert(roots_.begin() + index, o);
}

void Scene::RemoveRoot(Object* o) {
  auto it = std::find(roots_.begin(), roots_.end(), o);
  if (it != roots_.end()) roots_.erase(it);
}

}  // namespace engine
