#pragma once
// Runs every tween once per frame, before the components' Update. Made on
// first use and kept across screen loads. Tweens run whether or not their
// object is shown; a tween whose object is destroyed is dropped silently.
// Tweens advance in the order they were started, so when two drive the same
// value at once the newer one has the last word each frame.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/core/Singleton.h"
#include "platform/engine/tween/TweenState.h"

namespace engine {

class TweenEngine : public SingletonPersistanceAuto<TweenEngine> {
 public:
  std::shared_ptr<TweenState> Add(std::shared_ptr<TweenState> tween);

  // An empty name matches every tween of the object.
  int Count(const Object* target, std::string_view name = {}) const;
  int Cancel(const Object* target, std::string_view name = {});
  int ActiveCount() const;

  // Advances every tween by this frame's time (the engine calls it).
  void Advance(float deltaTime, float unscaledDeltaTime);

 protected:
  void AwakeSingleton() override;
  void OnDestroy() override;

 private:
  std::vector<std::shared_ptr<TweenState>> tweens_;
  int hook_ = 0;
};

}  // namespace engine
