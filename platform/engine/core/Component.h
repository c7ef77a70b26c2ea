#pragma once
// Behaviour attached to an Object. The engine calls the lifecycle in the usual
// order: Awake when the object is first active, OnEnable/OnDisable as it is
// shown and hidden, Start before the first Update, Update and LateUpdate each
// frame, OnDestroy when the deferred destruction happens.

#include <memory>
#include <vector>

#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Task.h"

namespace engine {

class Object;
class RectTransform;

class Component {
 public:
  Component() = default;
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The base versions only tell the engine that this class has none, so it
  // stops calling them; an override must not call them.
  virtual void Update() { wantsUpdate_ = false; }
  virtual void LateUpdate() { wantsLateUpdate_ = false; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  Object* gameObject() const { return object_; }
  RectTransform& transform() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  bool IsDestroyed() const { return destroyRequested_ || !life_->alive; }

  // Runs the task now up to its first wait; it lives while this component is
  // enabled on an active object.
  TaskHandle StartTask(Task task);
  void StopAllTasks();
  size_t RunningTasks() const;

  template <class T>
  T* GetComponent() const;

  const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }

 private:
  friend class Object;
  friend class Engine;

  Object* object_ = nullptr;
  bool enabled_ = true;
  bool awakened_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
  bool destroyRequested_ = false;
  bool wantsUpdate_ = true;
  bool wantsLateUpdate_ = true;
  size_t updateIndex_ = size_t(-1);
  size_t lateUpdateIndex_ = size_t(-1);
  std::shared_ptr<LifeToken> life_ = std::make_shared<LifeToken>();
  std::vector<std::shared_ptr<TaskState>> tasks_;
  size_t tasksAfterSweep_ = 0;
};

}  // namespace engine

// Object needs Component complete; its templates (and GetComponent above) follow.
#include "platform/engine/core/Object.h"
