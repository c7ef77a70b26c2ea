#pragma once
// Questions and waits about the tweens running on an object. An empty name
// means "any tween".

#include <functional>
#include <string>

#include "platform/engine/core/Task.h"

namespace engine {

class Component;
class Object;

class TweenUtils {
 public:
  // False for a missing object.
  static bool IsTween(const Object* g, const std::string& _name = "");
  // The same for the object of component `t`.
  static bool HasTween(const Component* t, const std::string& _name = "");
  static int GetTweens(const Component* t);
  static int GetTweens(const Object* g);
  // Destroys the tweens named `tween`, or all of them when it is empty.
  static void RemoveTweens(const Component* t, const std::string& tween = "");
  static void RemoveTweens(const Object* g, const std::string& tween = "");

  // Lasts while IsTween(g, _name) holds (ends at once for a missing object).
  static WaitWhile WaitingTween(const Object* g, const std::string& _name = "");
  static WaitWhile WaitingTween(const Component* t, const std::string& _name = "");
  // Starts a frame task on `owner` that waits as WaitingTween and then runs `oncomplete`.
  static TaskHandle ExecuteOnCompleteTween(Component* owner, const Object* g, std::function<void()> oncomplete,
                                           const std::string& _name = "");
};

}  // namespace engine
