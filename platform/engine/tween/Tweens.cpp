/*
 * Builds the tweens that change an object's position, scale, rotation, colour or alpha, or feed a
 * number to a callback. Each function gives Make a getter for the start value and a setter for the
 * blended one; Make wraps them as `begin` and `apply` and registers the state with the tween
 * engine. Start values are read when the tween begins, after any delay, not when it is created.
 */
#include "platform/engine/tween/Tweens.h"

#include <memory>
#include <vector>

#include "platform/engine/core/Object.h"
#include "platform/engine/tween/TweenEngine.h"
#include "platform/engine/ui/Graphic.h"

namespace engine {
namespace {

// Builds a tween whose start value is read by `from()` when it begins and whose
// value is written by `set(lerp(start, to, eased))`.
template <class V, class Get, class Set>
Tween Make(Object* target, V to, float time, Get get, Set set) {
  auto state = std::make_shared<TweenState>();
  state->target = Ref<Object>(target);
  state->duration = time;
  // Held by shared pointer because `begin` writes it and `apply` reads it, and each lambda has its
  // own captures.
  auto start = std::make_shared<V>();
  Ref<Object> ref(target);
  state->begin = [ref, start, get] {
    if (Object* o = ref.get()) *start = get(*o);
  };
  state->apply = [ref, start, to, set](float k) {
    if (Object* o = ref.get()) set(*o, Lerp(*start, to, k));
  };
  // With no target the state is never registered, so it dies on return and the handle's setters do
  // nothing. Otherwise the engine's list keeps it alive.
  if (!target) state->finished = true;
  else TweenEngine::instance()->Add(state);
  return Tween(state);
}

}  // namespace

Tween Tweens::Move(Object* target, Vec3 to, float time) {
  return Make(
      target, to, time, [](Object& o) { return o.rectTransform().position(); },
      [](Object& o, Vec3 v) { o.rectTransform().SetPosition(v); });
}

Tween Tweens::MoveLocal(Object* target, Vec2 to, float time) {
  return Make(
      target, to, time, [](Object& o) { return o.rectTransform().anchoredPosition; },
      [](Object& o, Vec2 v) { o.rectTransform().anchoredPosition = v; });
}

Tween Tweens::Scale(Object* target, Vec3 to, float time) {
  return Make(
      target, to, time, [](Object& o) { return o.rectTransform().localScale; },
      [](Object& o, Vec3 v) { o.rectTransform().localScale = v; });
}

Tween Tweens::Scale(Object* target, Vec3 from, Vec3 to, float time) {
  return Make(
      target, to, time,
      [from](Object& o) {
        // Written at the beginning of the tween, so during a delay the object keeps the scale it
        // has.
        o.rectTransform().localScale = from;
        return from;
      },
      [](Object& o, Vec3 v) { o.rectTransform().localScale = v; });
}

Tween Tweens::Rotate(Object* target, float toDegrees, float time) {
  // The angle is blended as a plain number, without seeking the shorter way: from 350 to 10 it
  // turns back through 180.
  return Make(
      target, toDegrees, time, [](Object& o) { return o.rectTransform().localEulerAngles.z; },
      [](Object& o, float z) { o.rectTransform().localEulerAngles.z = z; });
}

Tween Tweens::ColorTo(Object* target, Color to, float time) {
  return Make(
      target, to, time,
      [](Object& o) {
        Graphic* g = o.GetComponent<Graphic>();
        // Without a Graphic the colour is only a placeholder: the setter writes nothing, yet the
        // tween runs its full time and completes.
        return g ? g->color : Color::White();
      },
      [](Object& o, Color c) {
        if (Graphic* g = o.GetComponent<Graphic>()) g->color = c;
      });
}

Tween Tweens::Alpha(Object* target, float to, float time) {
  // Each graphic keeps its own start alpha; the tween runs a shared 0..1.
  struct Fade {
    Ref<Graphic> graphic;
    float from;
  };
  auto fades = std::make_shared<std::vector<Fade>>();
  return Make(
      target, 1.f, time,
      [fades](Object& o) {
        // The graphics are collected once, at the start; ones added to the object later are not
        // faded, and ones destroyed meanwhile are skipped by the setter.
        fades->clear();
        for (Graphic* g : o.GetComponentsInChildren<Graphic>(true)) fades->push_back({Ref<Graphic>(g), g->color.a});
        return 0.f;
      },
      [fades, to](Object&, float k) {
        // Fading to 0, graphics that began at 0.8 and 0.4 stand at 0.4 and 0.2 when k is 0.5.
        for (auto& f : *fades)
          if (Graphic* g = f.graphic.get()) g->color.a = Lerp(f.from, to, k);
      });
}

// The target is not changed; it only ties the tween to an object, so updates stop when that object
// is destroyed. With a back or elastic ease, onUpdate can receive values outside from..to.
Tween Tweens::Value(Object* target, float from, float to, float time, std::function<void(float)> onUpdate) {
  return Make(
      target, to, time, [from](Object&) { return from; },
      [onUpdate](Object&, float v) {
        if (onUpdate) onUpdate(v);
      });
}

bool Tweens::IsTweening(const Object* target) {
  return target && TweenEngine::HasInstance() && TweenEngine::instance()->Count(target) > 0;
}

int Tweens::Cancel(const Object* target, std::string_view name) {
  if (!target || !TweenEngine::HasInstance()) return 0;
  return TweenEngine::instance()->Cancel(target, name);
}

}  // namespace engine
