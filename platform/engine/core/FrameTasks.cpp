/*
 * Turns delays, polling and repetition into coroutines run by a component. Each public starter
 * checks CanRun, returns an empty handle when the component is missing or inactive, and otherwise
 * hands a private coroutine to StartTask. The coroutines take their options by value, so callbacks
 * and refs live in the coroutine itself across waits.
 */
#include "platform/engine/core/FrameTasks.h"

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Time.h"

namespace engine {
namespace {

bool CanRun(Component* me) { return me && me->gameObject() && me->isActiveAndEnabled(); }

Task RunIn(float time, Action action, bool useRealtime) {
  if (useRealtime)
    co_await WaitForSecondsRealtime(time);
  else
    co_await WaitForSeconds(time);
  action();
}

Task RunAtEndOfFrame(Action action) {
  co_await EndOfFrame();
  action();
}

Task RunUntil(UntilOptions o) {
  const float start = Time::timeSinceLevelLoad();
  for (;;) {
    // Tested ahead of the time limit, so a condition that holds on the same frame as the timeout
    // counts as completed.
    if (o.check && o.check()) {
      if (o.onComplete) o.onComplete();
      if (o.onFinish) o.onFinish();
      co_return;
    }
    if (o.maxTimer > 0 && Time::timeSinceLevelLoad() > start + o.maxTimer) {
      if (o.onMaxTime) o.onMaxTime();
      if (o.onFinish) o.onFinish();
      co_return;
    }
    co_await EndOfFrame();
  }
}

Task RunEach(EachOptions o) {
  if (o.onEnter) o.onEnter();
  long counter = 0;
  if (o.delay > 0)
    co_await WaitForSecondsRealtime(o.delay);
  else
    co_await WaitForSeconds(0);
  for (;;) {
    // Tested before each update, the first included, so onUpdate may never run.
    if (o.exitCondition && o.exitCondition()) {
      if (o.onExitCondition) o.onExitCondition();
      if (o.onExit) o.onExit();
      co_return;
    }
    if (o.onUpdate) o.onUpdate();
    if (o.maxTime > 0) {
      // Time is estimated from the update count: with maxTime 1 and step 0.5 the counter must
      // exceed 2, so the fourth update is the last. Without a step the current frame's delta is
      // used, and a delta of 0 skips the test.
      float per = o.step > 0 ? o.step : Time::deltaTime();
      // The counter holds the updates before this one, so the update that
      // reaches the limit has already run.
      if (per > 0 && double(counter) > double(o.maxTime) / per) {
        if (o.onExitMaxTime) o.onExitMaxTime();
        if (o.onExit) o.onExit();
        co_return;
      }
    }
    counter++;
    if (o.step <= 0)
      co_await NextFrame();
    else if (o.useRealtime)
      co_await WaitForSecondsRealtime(o.step);
    else
      co_await WaitForSeconds(o.step);
  }
}

Task RunSetActiveIn(float time, bool on, Ref<Object> target) {
  co_await WaitForSeconds(time);
  if (target) target->SetActive(on);
}

Task RunSetActiveChilds(std::vector<Ref<Object>> children, float deltaTime, bool on) {
  for (auto& child : children) {
    // A child destroyed meanwhile is skipped, but its wait remains.
    if (child) child->SetActive(on);
    co_await WaitForSeconds(deltaTime);
  }
}

}  // namespace

TaskHandle ExecuteIn(Component* me, float time, Action action, bool useRealtime) {
  if (!action || !CanRun(me)) return {};
  // Bypasses StartTask, so there is no task to stop and the handle is empty.
  if (time == 0) {
    action();
    return {};
  }
  return me->StartTask(RunIn(time, std::move(action), useRealtime));
}

TaskHandle ExecuteNextFrame(Component* me, Action action) {
  if (!action || !CanRun(me)) return {};
  return me->StartTask(RunAtEndOfFrame(std::move(action)));
}

TaskHandle ExecuteUntil(Component* me, UntilOptions options) {
  if (!CanRun(me)) return {};
  return me->StartTask(RunUntil(std::move(options)));
}

TaskHandle ExecuteEach(Component* me, EachOptions options) {
  if (!CanRun(me)) return {};
  return me->StartTask(RunEach(std::move(options)));
}

TaskHandle SetActiveIn(Component* me, float time, bool on, Object* target) {
  if (!CanRun(me) || !target) return {};
  return me->StartTask(RunSetActiveIn(time, on, Ref<Object>(target)));
}

TaskHandle SetActiveChildsIn(Component* me, Object* parent, float deltaTime, bool on) {
  if (!CanRun(me) || !parent) return {};
  // A snapshot: children added to the parent later are not touched.
  std::vector<Ref<Object>> children(parent->children().begin(), parent->children().end());
  return me->StartTask(RunSetActiveChilds(std::move(children), deltaTime, on));
}

}  // namespace engine
