#pragma once
// One event of the popup fades: listeners added and removed by id, each
// called with the popup's backdrop.

#include <functional>
#include <map>

namespace engine {
class Object;
}

namespace truco {

// Listeners of one fade event, each given the backdrop.
class FadeEvent {
 public:
  using Listener = std::function<void(engine::Object*)>;
  int Add(Listener listener) {
    listeners_[next_] = std::move(listener);
    return next_++;
  }
  void Remove(int id) { listeners_.erase(id); }
  void Invoke(engine::Object* background) const;

 private:
  std::map<int, Listener> listeners_;
  int next_ = 1;
};

}  // namespace truco
