/*
 * Keeps the object tree and the life cycle of the components on it. A change of activity works in
 * two steps: SetHierarchyFlag updates the cached flag over the subtree, then OnHierarchyActivation
 * walks it and triggers Awake, OnEnable or OnDisable. SetActive, SetParent and RunDestruction
 * share that path. Destroy only marks and queues; RunDestruction, called later by the engine or at
 * once by DestroyImmediate, runs the callbacks and has the engine delete the objects.
 */
#include "platform/engine/core/Object.h"

#include <algorithm>

#include "platform/engine/core/Check.h"
#include "platform/engine/core/Engine.h"

namespace engine {

Object::Object(std::string name) : name_(std::move(name)) {}

Object::~Object() {
  // The tokens are shared, so their holders can still read them after this memory is gone.
  for (auto& c : components_) c->life_->alive = false;
  life_->alive = false;
}

Object* Object::Create(std::string name, Object* parent) {
  Engine& engine = Engine::Current();
  Object* object = engine.Adopt(std::unique_ptr<Object>(new Object(std::move(name))));
  if (parent) {
    object->parent_ = parent;
    object->activeInHierarchy_ = parent->activeInHierarchy_;
    parent->children_.push_back(object);
  } else {
    object->scene_ = engine.scenes().targetScene();
    object->scene_->AddRoot(object);
  }
  return object;
}

// Marks the whole subtree at once, so a later Destroy on a child or component inside it is ignored
// and not queued again.
void Object::MarkDestroyed() {
  destroyRequested_ = true;
  for (auto& c : components_) c->destroyRequested_ = true;
  for (Object* child : children_) child->MarkDestroyed();
}

void Object::Destroy(Object* object) {
  if (!object || object->destroyRequested_ || !object->life_->alive) return;
  object->MarkDestroyed();
  Engine::Current().QueueDestroy(object);
}

void Object::Destroy(Component* component) {
  if (!component || component->destroyRequested_ || !component->life_->alive) return;
  component->destroyRequested_ = true;
  Engine::Current().QueueDestroy(component);
}

void Object::DestroyImmediate(Object* object) {
  // Tests only the token, so an object already queued by Destroy can still be destroyed now.
  if (!object || !object->life_->alive) return;
  object->MarkDestroyed();
  object->RunDestruction();
}

void Object::RunDestruction() {
  if (!life_->alive) return;
  if (activeInHierarchy_) {
    // Hide first so every OnDisable runs before any OnDestroy.
    activeSelf_ = false;
    SetHierarchyFlag(false);
    OnHierarchyActivation(false);
  }
  // Gathered after the OnDisable calls, which may change the tree.
  std::vector<Object*> subtree;
  Visit([&](const Object& o) {
    subtree.push_back(const_cast<Object*>(&o));
    return true;
  });
  // These OnDestroy calls come before the first Release below, so callbacks can still reach the
  // rest of the subtree.
  for (Object* o : subtree) {
    for (auto& c : o->components_) {
      c->destroyRequested_ = true;
      c->StopAllTasks();
      if (c->awakened_ && c->life_->alive) c->OnDestroy();
    }
  }
  DetachFromParent();
  Engine& engine = Engine::Current();
  // Reversed pre-order deletes descendants before their ancestors.
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    Object* o = *it;
    for (auto& c : o->components_) engine.UnregisterBehaviour(c.get());
    o->children_.clear();
    engine.Release(o);
  }
}

void Object::SetHierarchyFlag(bool active) {
  activeInHierarchy_ = active;
  // A child switched off by itself is already inactive, as is everything below it, so its branch
  // is left alone.
  for (Object* child : children_)
    if (child->activeSelf_) child->SetHierarchyFlag(active);
}

void Object::SetActive(bool active) {
  if (active == activeSelf_ || !life_->alive) return;
  bool was = activeInHierarchy_;
  activeSelf_ = active;
  // Under an inactive parent only activeSelf_ changes; callbacks wait until the parent is shown.
  bool now = active && (!parent_ || parent_->activeInHierarchy_);
  if (was != now) {
    SetHierarchyFlag(now);
    OnHierarchyActivation(now);
  }
}

void Object::OnHierarchyActivation(bool active) {
  // Copies: callbacks may add or remove components and children.
  std::vector<Component*> components;
  for (auto& c : components_) components.push_back(c.get());
  Ref<Object> self(this);
  for (Component* c : components) {
    if (!self || activeInHierarchy() != active) return;  // a callback changed it again
    if (active)
      ActivateComponent(c);
    else
      DeactivateComponent(c);
  }
  // A child that a callback moved elsewhere was already handled by SetParent, hence the parent
  // test below.
  std::vector<Ref<Object>> children(children_.begin(), children_.end());
  for (auto& child : children)
    if (child && child->activeSelf_ && child->parent_ == this) child->OnHierarchyActivation(active);
}

void Object::ActivateComponent(Component* c) {
  if (c->destroyRequested_) return;
  Ref<Component> ref(c);
  if (!c->awakened_) {
    // Set before the call, so Awake runs once even if it toggles the object.
    c->awakened_ = true;
    Engine::Current().RegisterBehaviour(c);
    c->Awake();
    // Awake may have destroyed the component or hidden its object; OnEnable must not follow then.
    if (!ref || c->destroyRequested_ || !activeInHierarchy()) return;
  }
  if (c->enabled_ && !c->enabledCalled_) {
    c->enabledCalled_ = true;
    if (!c->started_) Engine::Current().QueueStart(c);
    c->OnEnable();
  }
}

void Object::DeactivateComponent(Component* c) {
  // OnDisable answers only an earlier OnEnable; a component that was never enabled is left alone.
  if (!c->enabledCalled_) return;
  c->enabledCalled_ = false;
  c->StopAllTasks();
  c->OnDisable();
}

void Object::Attach(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->object_ = this;
  components_.push_back(std::move(component));
  // A component added to an object being destroyed is marked too and does not wake.
  if (destroyRequested_) {
    c->destroyRequested_ = true;
    return;
  }
  if (activeInHierarchy()) ActivateComponent(c);
}

void Object::DetachFromParent() {
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
  } else if (scene_) {
    scene_->RemoveRoot(this);
    scene_ = nullptr;
  }
}

void Object::SetParent(Object* parent, int index) {
  for (Object* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  bool was = activeInHierarchy_;
  // Read before detaching, since a root loses its scene_ there; an object moved to the top level
  // stays in this scene.
  Scene* oldScene = scene();
  DetachFromParent();
  if (parent) {
    // The object is already detached, so the index counts the other siblings: in [A, B, C], moving
    // A to index 1 gives [B, A, C].
    auto& siblings = parent->children_;
    if (index < 0 || index >= int(siblings.size()))
      siblings.push_back(this);
    else
      siblings.insert(siblings.begin() + index, this);
    parent_ = parent;
  } else {
    scene_ = oldScene ? oldScene : Engine::Current().scenes().targetScene();
    scene_->AddRoot(this, index);
  }
  bool now = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
  if (was != now) {
    SetHierarchyFlag(now);
    OnHierarchyActivation(now);
  }
}

void Object::SetParentKeepingWorld(Object* parent, int index) {
  Vec3 world = rect_.position();
  SetParent(parent, index);
  rect_.SetPosition(world);
}

Object* Object::GetChild(int index) const {
  if (index < 0 || index >= int(children_.size())) return nullptr;
  return children_[index];
}

int Object::GetSiblingIndex() const {
  // An object with neither parent nor scene searches its own children_, where it cannot be, so the
  // result is 0.
  const auto& list = parent_ ? parent_->children_ : (scene_ ? scene_->roots_ : children_);
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? 0 : int(it - list.begin());
}

void Object::SetSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : scene_->roots_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // SetAsLastSibling passes a huge index and relies on this clamp.
  index = std::clamp(index, 0, int(list.size()));
  list.insert(list.begin() + index, this);
}

Object* Object::root() {
  Object* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

Scene* Object::scene() const {
  const Object* o = this;
  while (o->parent_) o = o->parent_;
  return o->scene_;
}

void Object::DontDestroyOnLoad() {
  // The whole tree moves, because only roots carry a scene_.
  Object* r = root();
  Scene* persistent = Engine::Current().scenes().persistentScene();
  if (r->scene_ == persistent) return;
  if (r->scene_) r->scene_->RemoveRoot(r);
  r->scene_ = persistent;
  persistent->AddRoot(r);
}

Object* Object::Find(std::string_view path) const {
  const Object* at = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Empty parts are skipped, so "Panel//Title" works like "Panel/Title", and an empty path gives
    // this object.
    if (part.empty()) continue;
    const Object* next = nullptr;
    // Only the first child of that name is followed; a later namesake is not tried.
    for (Object* child : at->children_)
      if (child->name_ == part) {
        next = child;
        break;
      }
    if (!next) return nullptr;
    at = next;
  }
  return const_cast<Object*>(at);
}

void Object::Visit(const std::function<bool(const Object&)>& visit) const {
  if (!visit(*this)) return;
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->Visit(visit);
}

std::vector<Object*> AllRootObjects() { return Engine::Current().scenes().AllRoots(); }

Object* FindByPath(std::string_view path) {
  const size_t slash = path.find('/');
  const std::string_view rootName = path.substr(0, slash);
  // Unlike Find, goes on to the next root of the same name when one lacks the rest of the path.
  for (Object* root : AllRootObjects()) {
    if (root->name() != rootName || root->IsDestroyed()) continue;
    if (slash == std::string_view::npos) return root;
    if (Object* found = root->Find(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

}  // namespace engine
