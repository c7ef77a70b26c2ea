#pragma once
// Lookups and spawning of child components, with the messages game code
// expects for bad indexes and missing classes.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/TypeName.h"

namespace engine {

// The T on the i-th direct child, or null (with a log line) for a bad index.
template <class T>
T* GetComponentChild(Component* c, int i) {
  if (!c) return nullptr;
  Object* o = c->gameObject();
  if (i >= o->childCount()) {
    Debug::Log("___index out of bounds not allowed");
    return nullptr;
  }
  if (i < 0) {
    Debug::Log("___negative index not allowed");
    return nullptr;
  }
  return o->GetChild(i)->GetComponent<T>();
}

template <class T>
T* GetComponentChild(Object* o, int i) {
  if (!o) return nullptr;
  if (i >= o->childCount()) {
    Debug::LogError("index out of bounds not allowed");
    return nullptr;
  }
  if (i < 0) {
    Debug::LogError("nagative index not allowed");
    return nullptr;
  }
  return o->GetChild(i)->GetComponent<T>();
}

// Every T in the object and below whose object is named `name`; from a
// component an empty name matches everything.
template <class T>
std::vector<T*> GetComponentsInChildrenByName(Object* parent, const std::string& name, bool includeInactive,
                                              bool emptyMatchesAll = false) {
  std::vector<T*> out;
  if (!parent) return out;
  for (T* t : parent->GetComponentsInChildren<T>(includeInactive))
    if ((emptyMatchesAll && name.empty()) || t->gameObject()->name() == name) out.push_back(t);
  return out;
}

template <class T>
std::vector<T*> GetComponentsInChildByName(Component* component, const std::string& name,
                                           bool includeInactive = false) {
  if (!component) return {};
  return GetComponentsInChildrenByName<T>(component->gameObject(), name, includeInactive, true);
}

template <class T>
T* GetComponentInChildByName(Component* component, const std::string& name, bool includeInactive = false) {
  auto all = GetComponentsInChildByName<T>(component, name, includeInactive);
  return all.empty() ? nullptr : all.front();
}

template <class T>
T* GetComponentInChildrenByName(Object* parent, const std::string& name, bool includeInactive = false) {
  auto all = GetComponentsInChildrenByName<T>(parent, name, includeInactive);
  return all.empty() ? nullptr : all.front();
}

template <class T>
T* GetComponentInChildByPath(Object* from, const std::string& path) {
  Object* o = from ? from->Find(path) : nullptr;
  return o ? o->GetComponent<T>() : nullptr;
}

// The T of each direct child that has one, in child order.
template <class T>
std::vector<T*> GetComponentsInChildrenOnly(Object* o) {
  std::vector<T*> out;
  if (!o) return out;
  for (Object* child : o->children())
    if (T* t = child->GetComponent<T>()) out.push_back(t);
  return out;
}

template <class T>
T* GetComponentInChildrenOnly(Object* o) {
  auto all = GetComponentsInChildrenOnly<T>(o);
  return all.empty() ? nullptr : all.front();
}

template <class T>
T* GetOrAddComponent(Object* me) {
  return me ? me->GetOrAddComponent<T>() : nullptr;
}

// A new child object named `name` (after T when empty) carrying a new T.
template <class T>
T* SpawnChildComponent(Object* parent, const std::string& name = "", bool firstChild = false) {
  Object* o = Object::Create(name.empty() ? TypeName<T>() : name, parent);
  if (firstChild) o->SetAsFirstSibling();
  return o->AddComponent<T>();
}

template <class T>
T* GetOrSpawnChildComponent(Object* parent, bool includeInactive, const std::string& name) {
  if (T* t = GetComponentInChildrenByName<T>(parent, name, includeInactive)) return t;
  return SpawnChildComponent<T>(parent, name);
}

// Destroys the children from the last to the first, then detaches them.
void DestroyChildren(Object* o, bool immediate = false, bool detachAll = true);

Object* GetChildByTag(Object* o, const std::string& tag);
std::vector<Object*> GetChildrenByTag(Object* o, const std::string& tag);
// Every descendant, level by level, kept when `include` is missing or accepts it.
std::vector<Object*> GetChildrenBFS(Object* o, const std::function<bool(Object*)>& include = nullptr);

template <class T>
void DestroyComponents(Object* o) {
  if (!o) return;
  for (T* t : o->GetComponents<T>()) Object::Destroy(t);
}

}  // namespace engine
