#pragma once
// A screen object: name, tag, active flag, place in the tree, a RectTransform
// and components. Objects are owned by the engine; parents and children are
// plain links. Destroy is deferred to the end of the frame; use Ref<Object>
// to hold an object that may go away.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/RectTransform.h"
#include "platform/engine/core/Ref.h"

namespace engine {

class Component;
class Scene;

class Object {
 public:
  // A root object goes to the active screen (the one being built, during a load).
  static Object* Create(std::string name, Object* parent = nullptr);
  // Deferred to the end of the frame; children go with their parent.
  static void Destroy(Object* object);
  static void Destroy(Component* component);
  // At once; not from inside the object's own callbacks.
  static void DestroyImmediate(Object* object);

  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  Object* parent() const { return parent_; }
  // Keeps the local placement (the usual choice for screen elements).
  void SetParent(Object* parent, int index = -1);
  // Keeps the canvas position instead (a card moving from a hand to the table).
  void SetParentKeepingWorld(Object* parent, int index = -1);
  const std::vector<Object*>& children() const { return children_; }
  int childCount() const { return int(children_.size()); }
  Object* GetChild(int index) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
  Object* root();
  // Descendant by slash-separated path of names ("Panel/Title"), or null.
  Object* Find(std::string_view path) const;

  RectTransform& rectTransform() { return rect_; }
  const RectTransform& rectTransform() const { return rect_; }

  Scene* scene() const;
  void DontDestroyOnLoad();
  bool IsDestroyed() const { return destroyRequested_ || !life_->alive; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    Attach(std::move(component));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetOrAddComponent() {
    if (T* t = GetComponent<T>()) return t;
    return AddComponent<T>();
  }
  // This object and its descendants, depth first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    Visit([&](const Object& o) {
      if (found) return false;
      if (!includeInactive && !o.activeInHierarchy()) return false;
      found = o.GetComponent<T>();
      return !found;
    });
    return found;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    Visit([&](const Object& o) {
      if (!includeInactive && !o.activeInHierarchy()) return false;
      for (T* t : o.GetComponents<T>()) out.push_back(t);
      return true;
    });
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Object* o = this; o; o = o->parent_)
      if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Depth-first pre-order walk; return false from `visit` to skip an object's children.
  void Visit(const std::function<bool(const Object&)>& visit) const;

  const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }

 private:
  friend class Engine;
  friend class Scene;
  friend class SceneManager;
  friend class Component;

  explicit Object(std::string name);
  void Attach(std::unique_ptr<Component> component);
  void OnHierarchyActivation(bool active);
  void SetHierarchyFlag(bool active);
  void ActivateComponent(Component* c);
  void DeactivateComponent(Component* c);
  void DetachFromParent();
  void MarkDestroyed();
  void RunDestruction();

  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;  // cached: read for every component every frame
  bool destroyRequested_ = false;
  Object* parent_ = nullptr;
  Scene* scene_ = nullptr;  // for roots; children take their root's
  std::vector<Object*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  RectTransform rect_{this};
  std::shared_ptr<LifeToken> life_ = std::make_shared<LifeToken>();
};

// First component of type T on an object of the loaded screens (persistent
// objects included), in tree order.
template <class T>
T* FindObjectOfType(bool includeInactive = false);
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false);

// Every root object of the loaded screens, persistent ones last.
std::vector<Object*> AllRootObjects();
// "Root/child/grandchild" among the loaded screens: the first root of that
// name that holds the rest of the path.
Object* FindByPath(std::string_view path);

template <class T>
T* FindObjectOfType(bool includeInactive) {
  for (Object* root : AllRootObjects())
    if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
  std::vector<T*> out;
  for (Object* root : AllRootObjects())
    for (T* t : root->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
  return out;
}

template <class T>
T* Component::GetComponent() const {
  return object_ ? object_->GetComponent<T>() : nullptr;
}

}  // namespace engine
