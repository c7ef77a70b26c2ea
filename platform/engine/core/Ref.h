#pragma once
// A weak handle to an object or component: reads null once the target has been
// destroyed, so callbacks and tasks can hold on to screen elements safely.

#include <memory>

namespace engine {

struct LifeToken {
  bool alive = true;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : target_(target), life_(target ? target->lifeToken() : nullptr) {}
  template <class U>
  Ref(const Ref<U>& other) : target_(other.get()), life_(other.get() ? other.token() : nullptr) {}

  T* get() const { return life_ && life_->alive ? target_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  // Held, but its target is gone.
  bool IsDestroyed() const { return life_ && !life_->alive; }
  const std::shared_ptr<LifeToken>& token() const { return life_; }
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  T* target_ = nullptr;
  std::shared_ptr<LifeToken> life_;
};

}  // namespace engine
