#pragma once
// Starting tweens on screen objects. Each returns a handle for chaining
// settings (name, easing, delay, real time, completion). The start value is
// read when the tween begins (after its delay), the target is where it ends.

#include <functional>

#include "platform/engine/core/Math.h"
#include "platform/engine/tween/Tween.h"

namespace engine {

class Object;

class Tweens {
 public:
  // Canvas position of the pivot.
  static Tween Move(Object* target, Vec3 to, float time);
  // anchoredPosition, in the parent's frame.
  static Tween MoveLocal(Object* target, Vec2 to, float time);
  static Tween Scale(Object* target, Vec3 to, float time);
  // Scale from an explicit start (the start value is applied at once when the tween begins).
  static Tween Scale(Object* target, Vec3 from, Vec3 to, float time);
  // Rotation about z, degrees; goes the way the numbers say (0 to 360 is a full turn).
  static Tween Rotate(Object* target, float toDegrees, float time);
  // Tint of the object's Graphic (Image or Text).
  static Tween ColorTo(Object* target, Color to, float time);
  // Alpha of every Graphic on the object and below it.
  static Tween Alpha(Object* target, float to, float time);
  // A plain number, handed to `onUpdate` each frame.
  static Tween Value(Object* target, float from, float to, float time, std::function<void(float)> onUpdate);

  static bool IsTweening(const Object* target);
  // Removes the object's tweens (with that name, or all); returns how many.
  static int Cancel(const Object* target, std::string_view name = {});
};

}  // namespace engine
