#pragma once
// Small ready-made animations for screen objects.

namespace engine {

class Object;

class AnimUtils {
 public:
  static constexpr const char* kFocusGo = "AnimfocusGo";
  static constexpr const char* kFocusBack = "AnimfocusBack";

  // A short pulse that draws the eye: the object grows by `amount` of its
  // scale and comes back to the scale it had, within `time` real seconds.
  // Ignored while a pulse is already under way on the object.
  static void Focus(Object* go, float amount, float time);
};

}  // namespace engine
