/*
 * Answers questions about an object's tweens by asking the tween engine, and builds waits that ask
 * again until none match. The Component overloads go through ObjectOf to the Object ones. Each
 * query checks HasInstance first, so asking never creates the engine.
 */
#include "platform/engine/tween/TweenUtils.h"

#include "platform/engine/core/Object.h"
#include "platform/engine/tween/TweenEngine.h"

namespace engine {
namespace {

const Object* ObjectOf(const Component* t) { return t ? t->gameObject() : nullptr; }

// Parameters are taken by value because the coroutine outlives the call that started it. The
// callback also runs when the tweens were cancelled or the object is gone, since IsTween is false
// then too.
Task WaitThenRun(Ref<Object> g, std::string name, std::function<void()> oncomplete) {
  std::function<bool()> tweening = [g, name] { return TweenUtils::IsTween(g.get(), name); };
  co_await WaitWhile(tweening);
  if (oncomplete) oncomplete();
}

}  // namespace

bool TweenUtils::IsTween(const Object* g, const std::string& _name) {
  if (!g || !TweenEngine::HasInstance()) return false;
  return TweenEngine::instance()->Count(g, _name) > 0;
}

bool TweenUtils::HasTween(const Component* t, const std::string& _name) { return IsTween(ObjectOf(t), _name); }

int TweenUtils::GetTweens(const Object* g) {
  if (!g || !TweenEngine::HasInstance()) return 0;
  return TweenEngine::instance()->Count(g);
}

int TweenUtils::GetTweens(const Component* t) { return GetTweens(ObjectOf(t)); }

void TweenUtils::RemoveTweens(const Object* g, const std::string& tween) {
  if (g && TweenEngine::HasInstance()) TweenEngine::instance()->Cancel(g, tween);
}

void TweenUtils::RemoveTweens(const Component* t, const std::string& tween) { RemoveTweens(ObjectOf(t), tween); }

WaitWhile TweenUtils::WaitingTween(const Object* g, const std::string& _name) {
  // The wait may outlast the object; through the Ref a destroyed one reads as null, which ends the
  // wait.
  Ref<Object> ref(const_cast<Object*>(g));
  std::function<bool()> tweening = [ref, _name] { return IsTween(ref.get(), _name); };
  return WaitWhile(std::move(tweening));
}

WaitWhile TweenUtils::WaitingTween(const Component* t, const std::string& _name) {
  return WaitingTween(ObjectOf(t), _name);
}

TaskHandle TweenUtils::ExecuteOnCompleteTween(Component* owner, const Object* g, std::function<void()> oncomplete,
                                              const std::string& _name) {
  // Without an owner no task starts and `oncomplete` never runs.
  if (!owner) return {};
  return owner->StartTask(WaitThenRun(Ref<Object>(const_cast<Object*>(g)), _name, std::move(oncomplete)));
}

}  // namespace engine
