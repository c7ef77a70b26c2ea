#pragma once
// The three ways managers and panels are found:
//   Singleton<T>                 found in the loaded screens on first use;
//   SingletonPersistance<T>      registers at creation, survives screen loads,
//                                and a later copy destroys itself;
//   SingletonPersistanceAuto<T>  as above, and made on first use when absent.
// T derives from the base (class Foo : public Singleton<Foo>). Bases own
// Awake; T puts its own set-up in AwakeSingleton, which a copy never runs.

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/TypeName.h"

namespace engine {

template <class T>
class Singleton : public Component {
 public:
  static T* instance() {
    if (!instance_) instance_ = Ref<T>(FindObjectOfType<T>());
    return instance_.get();
  }
  static bool HasInstance() { return bool(instance_); }

 protected:
  virtual void AwakeSingleton() {}
  void Awake() override { AwakeSingleton(); }
  void OnDestroy() override {
    if (instance_.get() == static_cast<T*>(this)) instance_ = nullptr;
  }
  static void Register(T* t) { instance_ = Ref<T>(t); }

  inline static Ref<T> instance_;
};

template <class T>
class SingletonPersistance : public Singleton<T> {
 protected:
  void Awake() override {
    T* self = static_cast<T*>(this);
    if (T* existing = Singleton<T>::instance_.get(); existing && existing != self) {
      duplicate_ = true;
      this->gameObject()->SetActive(false);  // nothing else of ours runs
      Object::Destroy(this->gameObject());
      return;
    }
    Singleton<T>::Register(self);
    this->gameObject()->DontDestroyOnLoad();
    this->AwakeSingleton();
  }
  bool IsDuplicate() const { return duplicate_; }

 private:
  bool duplicate_ = false;
};

template <class T>
class SingletonPersistanceAuto : public Component {
 public:
  static T* instance() {
    if (instance_) return instance_.get();
    if (T* found = FindObjectOfType<T>()) {
      instance_ = Ref<T>(found);
      return found;
    }
    Object* object = Object::Create(TypeName<T>());
    return object->AddComponent<T>();  // registers itself in Awake
  }
  static bool HasInstance() { return bool(instance_); }

 protected:
  virtual void AwakeSingleton() {}
  void Awake() override {
    T* self = static_cast<T*>(this);
    bool other = instance_ && instance_.get() != self;
    if (!other)
      for (T* t : FindObjectsOfType<T>(true))
        if (t != self) other = true;
    if (other) {
      duplicate_ = true;
      this->gameObject()->SetActive(false);
      Object::Destroy(this->gameObject());
      return;
    }
    instance_ = Ref<T>(self);
    this->gameObject()->DontDestroyOnLoad();
    AwakeSingleton();
  }
  void OnDestroy() override {
    if (instance_.get() == static_cast<T*>(this)) instance_ = nullptr;
  }
  bool IsDuplicate() const { return duplicate_; }

  inline static Ref<T> instance_;

 private:
  bool duplicate_ = false;
};

}  // namespace engine
